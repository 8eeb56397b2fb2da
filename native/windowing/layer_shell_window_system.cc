#include "native/windowing/layer_shell_window_system.h"

#include <gtk-layer-shell.h>
#include <gtk/gtk.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "native/placement/flags.h"
#include "native/windowing/layer_shell_layout.h"

namespace kova {

namespace {

size_t idx(WindowLabel w) { return static_cast<size_t>(w); }

// The outputs in GDK's logical coordinates (points), the first as the primary: Wayland has
// no primary output, and GDK lists them in the order the compositor announced them.
struct Output {
  GdkMonitor* monitor = nullptr;
  GdkRectangle rect{};
};
struct Outputs {
  std::vector<Output> list;
  int scale = 1;  // pixels per point on the first output

  int ox() const { return list.empty() ? 0 : list[0].rect.x; }
  int oy() const { return list.empty() ? 0 : list[0].rect.y; }
  int primary_h() const { return list.empty() ? 0 : list[0].rect.height; }

  ScreenPts to_pts(const GdkRectangle& r) const {
    return {double(r.x - ox()), double(primary_h() - (r.y - oy()) - r.height), double(r.width),
            double(r.height)};
  }
  MonitorInfo monitor(const Output& o) const {
    MonitorInfo m;
    if (const char* model = gdk_monitor_get_model(o.monitor)) m.name = model;
    m.x = (o.rect.x - ox()) * scale;
    m.y = (o.rect.y - oy()) * scale;
    m.w = static_cast<uint32_t>(std::max(o.rect.width, 0) * scale);
    m.h = static_cast<uint32_t>(std::max(o.rect.height, 0) * scale);
    m.work_area = {m.x, m.y, m.w, m.h};
    m.scale_factor = scale;
    return m;
  }
  // The output a frame overlaps most (the first on a tie or none).
  size_t holding(const ScreenPts& f) const {
    size_t best = 0;
    double best_area = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const ScreenPts o = to_pts(list[i].rect);
      const double w = std::min(f.x + f.w, o.x + o.w) - std::max(f.x, o.x);
      const double h = std::min(f.y + f.h, o.y + o.h) - std::max(f.y, o.y);
      if (w > 0 && h > 0 && w * h > best_area) {
        best = i;
        best_area = w * h;
      }
    }
    return best;
  }
};

Outputs read_outputs() {
  Outputs out;
  GdkDisplay* d = gdk_display_get_default();
  const int n = d ? gdk_display_get_n_monitors(d) : 0;
  for (int i = 0; i < n; ++i) {
    Output o;
    o.monitor = gdk_display_get_monitor(d, i);
    gdk_monitor_get_geometry(o.monitor, &o.rect);
    out.list.push_back(o);
  }
  if (!out.list.empty()) out.scale = std::max(1, gdk_monitor_get_scale_factor(out.list[0].monitor));
  return out;
}

constexpr GtkLayerShellEdge kEdges[] = {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                                        GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM};

}  // namespace

struct LayerShellWindowSystem::Impl {
  struct Surface {
    std::optional<ScreenPts> frame;  // as last asked for
    bool ignore = false;
    int64_t level = 0;
    uint64_t sharing_type = 1;
    uint64_t collection_behavior = 0;
    bool glass = false;
  };
  std::array<Surface, 3> surfaces;
  LayerShellWindowSystem* self = nullptr;

  std::optional<Outputs> outputs;
  gulong monitors_changed = 0;
  bool hooked = false;

  // The pointer: the surface it is on, and where, in bottom-left points.
  GdkWindow* pointer_on = nullptr;
  PointPts pointer = kPointerOutside;

  // The invisible surfaces over the summon zone's bands while the strip is folded (edge_bands).
  struct Band {
    GtkWindow* win = nullptr;
    ScreenPts frame;
  };
  std::vector<Band> bands;
  std::function<void()> on_band_press;

  std::atomic<uint64_t> sequence{0};
  std::function<void()> on_change;
  void bump() {
    sequence.fetch_add(1);
    if (on_change) on_change();
  }

  // Read afresh each time (GDK keeps them in memory): an output's position may change after it
  // was announced, without a monitors-changed.
  const Outputs& get() {
    outputs = read_outputs();
    return *outputs;
  }

  void outputs_changed() {
    sync_bands();
    bump();
  }
  static void watch_monitor(GdkMonitor* m, Impl* impl) {
    g_signal_connect_swapped(m, "notify::geometry",
                             G_CALLBACK(+[](Impl* impl) { impl->outputs_changed(); }), impl);
  }

  // The frame of one of KOVA's surfaces, by its GDK window; absent for any other.
  std::optional<ScreenPts> frame_of(GdkWindow* toplevel) const {
    for (WindowLabel w : {WindowLabel::Sticky, WindowLabel::Workspace, WindowLabel::EdgeZone}) {
      GtkWindow* win = self->gtk_window(w);
      if (win && gtk_widget_get_window(GTK_WIDGET(win)) == toplevel) return surfaces[idx(w)].frame;
    }
    for (const Band& b : bands) {
      if (gtk_widget_get_window(GTK_WIDGET(b.win)) == toplevel) return b.frame;
    }
    return std::nullopt;
  }

  // The pointer leaving a surface counts once it has not entered another of KOVA's within
  // kLeaveGrace: crossing from a band into the summon zone over it, or from the strip into the
  // board, comes as a leave and an enter that GDK hands out one main-loop turn apart, and the
  // plan must not see the pointer outside in between (it would hide the zone under it).
  static constexpr guint kLeaveGrace = 60;  // ms
  guint leave_timer = 0;
  void pointer_left(GdkWindow* gone) {
    if (!gone || pointer_on != gone || leave_timer) return;
    leave_timer = g_timeout_add(
        kLeaveGrace,
        [](gpointer data) -> gboolean {
          auto* impl = static_cast<Impl*>(data);
          impl->leave_timer = 0;
          impl->pointer_gone();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  void pointer_gone() {
    if (leave_timer) g_source_remove(leave_timer);
    leave_timer = 0;
    if (!pointer_on) return;
    pointer_on = nullptr;
    pointer = kPointerOutside;
    bump();
  }

  // The bands are there while the strip is folded and there is another screen.
  void sync_bands() {
    std::vector<ScreenPts> wanted;
    const Outputs& o = get();
    if (STICKY_COLLAPSED.load() && self->gtk_window(WindowLabel::EdgeZone) && o.list.size() > 1) {
      std::vector<ScreenPts> screens;
      for (const Output& output : o.list) screens.push_back(o.to_pts(output.rect));
      const auto& strip = surfaces[idx(WindowLabel::Sticky)].frame;
      wanted = edge_bands(screens, strip ? o.holding(*strip) : 0);
    }
    bool same = wanted.size() == bands.size();
    for (size_t i = 0; same && i < wanted.size(); ++i) same = wanted[i] == bands[i].frame;
    if (same) return;
    for (Band& b : bands) {
      if (pointer_on == gtk_widget_get_window(GTK_WIDGET(b.win))) pointer_gone();
      gtk_widget_destroy(GTK_WIDGET(b.win));
    }
    bands.clear();
    for (const ScreenPts& f : wanted) bands.push_back({make_band(o, f), f});
  }

  // An undecorated surface that draws (all but) nothing and takes the pointer: a compositor
  // may leave a surface without a visible pixel unmapped.
  static GtkWindow* make_band(const Outputs& o, const ScreenPts& f) {
    GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_layer_init_for_window(win);
    gtk_layer_set_namespace(win, "kova-edge-band");
    gtk_layer_set_layer(win, GTK_LAYER_SHELL_LAYER_TOP);
    gtk_layer_set_exclusive_zone(win, -1);
    gtk_layer_set_keyboard_mode(win, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    place(win, o, f);
    gtk_widget_set_app_paintable(GTK_WIDGET(win), TRUE);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(win))))
      gtk_widget_set_visual(GTK_WIDGET(win), rgba);
    g_signal_connect(win, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                       cairo_set_source_rgba(cr, 0, 0, 0, 1.0 / 255);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
    gtk_widget_show(GTK_WIDGET(win));
    return win;
  }

  // Anchors, margins and size of a layer surface for frame `f`, on the output holding most of it.
  static void place(GtkWindow* win, const Outputs& o, const ScreenPts& f) {
    const Output& output = o.list[o.holding(f)];
    const LayerPlacement p = layer_placement(o.to_pts(output.rect), f);
    gtk_layer_set_monitor(win, output.monitor);
    const bool anchored[] = {p.left, p.right, p.top, p.bottom};
    const int margins[] = {p.margin_left, p.margin_right, p.margin_top, p.margin_bottom};
    for (size_t i = 0; i < 4; ++i) {
      gtk_layer_set_anchor(win, kEdges[i], anchored[i]);
      gtk_layer_set_margin(win, kEdges[i], margins[i]);
    }
    const int width = std::max(1, static_cast<int>(std::lround(f.w)));
    const int height = std::max(1, static_cast<int>(std::lround(f.h)));
    // A web view asks for no size of its own, and a layer surface takes the size its content
    // asks for: without a request it would stay empty and never be mapped.
    gtk_widget_set_size_request(GTK_WIDGET(win), width, height);
    gtk_window_resize(win, width, height);
  }

  // The input region that set_ignores_mouse chose, for the surface's current size.
  void apply_region(WindowLabel w) {
    GtkWindow* win = self->gtk_window(w);
    if (!win) return;
    const Surface& s = surfaces[idx(w)];
    int width = 0, height = 0;
    gtk_window_get_size(win, &width, &height);
    InputRegionInputs in;
    in.window = w;
    in.ignore = s.ignore;
    in.width = s.frame ? s.frame->w : width;
    in.height = s.frame ? s.frame->h : height;
    in.dock_left = DOCK_LEFT.load();
    in.collapsed = STICKY_COLLAPSED.load();
    in.ws_visible_width = WS_VISIBLE_WIDTH.load();
    const std::optional<LocalRect> r = input_region(in);
    if (!r) {
      gtk_widget_input_shape_combine_region(GTK_WIDGET(win), nullptr);
      return;
    }
    const cairo_rectangle_int_t rect{
        static_cast<int>(std::lround(r->x)), static_cast<int>(std::lround(r->y)),
        static_cast<int>(std::lround(r->w)), static_cast<int>(std::lround(r->h))};
    cairo_region_t* region = cairo_region_create_rectangle(&rect);
    gtk_widget_input_shape_combine_region(GTK_WIDGET(win), region);
    cairo_region_destroy(region);
  }

  // Pointer events on KOVA's surfaces, seen before GTK hands them to the widgets (the web
  // views take them for themselves).
  void observe(GdkEvent* ev) {
    if (ev->type == GDK_BUTTON_PRESS && ev->button.button == 1 && on_band_press) {
      GdkWindow* top = ev->any.window ? gdk_window_get_toplevel(ev->any.window) : nullptr;
      for (const Band& b : bands) {
        if (gtk_widget_get_window(GTK_WIDGET(b.win)) != top) continue;
        if (leave_timer) g_source_remove(leave_timer);
        leave_timer = 0;
        pointer_on = top;
        pointer = surface_point_to_pts(b.frame, ev->button.x, ev->button.y);
        on_band_press();
        return;
      }
    }
    if (ev->type != GDK_MOTION_NOTIFY && ev->type != GDK_ENTER_NOTIFY &&
        ev->type != GDK_LEAVE_NOTIFY) {
      return;
    }
    GdkWindow* win = ev->any.window;
    if (!win) return;
    double x = 0, y = 0;
    if (ev->type == GDK_MOTION_NOTIFY) {
      x = ev->motion.x;
      y = ev->motion.y;
    } else {
      x = ev->crossing.x;
      y = ev->crossing.y;
    }
    const bool on_toplevel = gdk_window_get_window_type(win) != GDK_WINDOW_CHILD;
    // Up from a child window to the surface.
    while (gdk_window_get_window_type(win) == GDK_WINDOW_CHILD) {
      gdk_window_coords_to_parent(win, x, y, &x, &y);
      win = gdk_window_get_parent(win);
      if (!win) return;
    }
    const std::optional<ScreenPts> frame = frame_of(win);
    if (!frame) return;
    if (ev->type == GDK_LEAVE_NOTIFY) {
      // Only the surface's own leave counts, and not one into a child window.
      if (on_toplevel && ev->crossing.detail != GDK_NOTIFY_INFERIOR) pointer_left(win);
      return;
    }
    if (leave_timer) g_source_remove(leave_timer);
    leave_timer = 0;
    pointer_on = win;
    pointer = surface_point_to_pts(*frame, x, y);
    bump();
  }

  static void on_event(GdkEvent* ev, gpointer data) {
    static_cast<Impl*>(data)->observe(ev);
    gtk_main_do_event(ev);
  }

  void hook() {
    if (hooked) return;
    hooked = true;
    gdk_event_handler_set(&Impl::on_event, this, nullptr);
    monitors_changed =
        g_signal_connect_swapped(gdk_screen_get_default(), "monitors-changed",
                                 G_CALLBACK(+[](Impl* impl) { impl->outputs_changed(); }), this);
    GdkDisplay* d = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i)
      watch_monitor(gdk_display_get_monitor(d, i), this);
    g_signal_connect(
        d, "monitor-added",
        G_CALLBACK(+[](GdkDisplay*, GdkMonitor* m, Impl* impl) { watch_monitor(m, impl); }), this);
  }

  void unhook() {
    if (leave_timer) g_source_remove(leave_timer);
    leave_timer = 0;
    if (!hooked) return;
    gdk_event_handler_set([](GdkEvent* ev, gpointer) { gtk_main_do_event(ev); }, nullptr, nullptr);
    if (monitors_changed) g_signal_handler_disconnect(gdk_screen_get_default(), monitors_changed);
    GdkDisplay* d = gdk_display_get_default();
    g_signal_handlers_disconnect_by_data(d, this);
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i)
      g_signal_handlers_disconnect_by_data(gdk_display_get_monitor(d, i), this);
    hooked = false;
  }
};

LayerShellWindowSystem::LayerShellWindowSystem() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
}
LayerShellWindowSystem::~LayerShellWindowSystem() { impl_->unhook(); }

void LayerShellWindowSystem::attach(WindowLabel w, GtkWindow* window) {
  impl_->hook();
  gtk_layer_init_for_window(window);
  const std::string name = "kova-" + std::string(label_name(w));
  gtk_layer_set_namespace(window, name.c_str());
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  gtk_layer_set_exclusive_zone(window, -1);
  gtk_layer_set_keyboard_mode(window, w == WindowLabel::EdgeZone
                                          ? GTK_LAYER_SHELL_KEYBOARD_MODE_NONE
                                          : GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
  windows_[idx(w)] = window;
}

void LayerShellWindowSystem::set_band_press(std::function<void()> pressed) {
  impl_->on_band_press = std::move(pressed);
}

GtkWindow* LayerShellWindowSystem::gtk_window(WindowLabel w) const {
  return windows_[idx(w)].load();
}

bool LayerShellWindowSystem::has_window(WindowLabel w) { return gtk_window(w) != nullptr; }

std::optional<uint64_t> LayerShellWindowSystem::change_sequence() { return impl_->sequence.load(); }

void LayerShellWindowSystem::set_change_listener(std::function<void()> listener) {
  impl_->on_change = std::move(listener);
}

std::vector<ScreenPair> LayerShellWindowSystem::screens() {
  const Outputs& o = impl_->get();
  std::vector<ScreenPair> out;
  for (const Output& output : o.list) {
    const ScreenPts f = o.to_pts(output.rect);
    out.push_back({f, f});
  }
  return out;
}

PointPts LayerShellWindowSystem::cursor() {
  return impl_->pointer_on ? impl_->pointer : kPointerOutside;
}

std::optional<ScreenPts> LayerShellWindowSystem::window_screen_frame(WindowLabel w) {
  if (!gtk_window(w)) return std::nullopt;
  const Outputs& o = impl_->get();
  if (o.list.empty()) return std::nullopt;
  const auto& frame = impl_->surfaces[idx(w)].frame;
  return o.to_pts(o.list[frame ? o.holding(*frame) : 0].rect);
}

void LayerShellWindowSystem::set_frame(WindowLabel w, const ScreenPts& f) {
  GtkWindow* win = gtk_window(w);
  if (!win) return;
  const Outputs& o = impl_->get();
  if (o.list.empty()) return;
  Impl::place(win, o, f);
  impl_->surfaces[idx(w)].frame = f;
  impl_->apply_region(w);
  if (w == WindowLabel::Sticky) impl_->sync_bands();
  impl_->bump();
}

// One layer for every level: the bottom layer would put the strip under every window, and a
// tiling compositor's windows cover the whole output.
void LayerShellWindowSystem::set_level(WindowLabel w, int64_t level) {
  if (gtk_window(w)) impl_->surfaces[idx(w)].level = level;
}

void LayerShellWindowSystem::set_collection_behavior(WindowLabel w, uint64_t behavior) {
  if (gtk_window(w)) impl_->surfaces[idx(w)].collection_behavior = behavior;
}

void LayerShellWindowSystem::set_sharing_type(WindowLabel w, uint64_t sharing_type) {
  if (gtk_window(w)) impl_->surfaces[idx(w)].sharing_type = sharing_type;
}

void LayerShellWindowSystem::set_alpha(WindowLabel w, double alpha) {
  if (GtkWindow* win = gtk_window(w)) gtk_widget_set_opacity(GTK_WIDGET(win), alpha);
}

void LayerShellWindowSystem::set_ignores_mouse(WindowLabel w, bool ignore) {
  if (!gtk_window(w)) return;
  impl_->surfaces[idx(w)].ignore = ignore;
  impl_->apply_region(w);
  // Called again whenever the strip folds or unfolds (polling resends its choices).
  impl_->sync_bands();
}

// Layer surfaces of one layer keep the order the compositor gave them.
void LayerShellWindowSystem::order_front(WindowLabel) {}
void LayerShellWindowSystem::set_hides_on_deactivate(WindowLabel, bool) {}
void LayerShellWindowSystem::set_movable(WindowLabel, bool) {}
void LayerShellWindowSystem::set_restorable(WindowLabel, bool) {}
void LayerShellWindowSystem::invalidate_restorable_state(WindowLabel) {}

std::optional<WindowChrome> LayerShellWindowSystem::chrome(WindowLabel w) {
  if (!gtk_window(w)) return std::nullopt;
  const Impl::Surface& s = impl_->surfaces[idx(w)];
  return WindowChrome{s.level, s.sharing_type, s.collection_behavior};
}

std::expected<void, std::string> LayerShellWindowSystem::set_glass(WindowLabel w, bool on) {
  if (gtk_window(w)) impl_->surfaces[idx(w)].glass = on;
  return {};
}

ShellResult<std::vector<MonitorInfo>> LayerShellWindowSystem::monitors() {
  const Outputs& o = impl_->get();
  std::vector<MonitorInfo> out;
  for (const Output& output : o.list) out.push_back(o.monitor(output));
  return out;
}

ShellResult<std::optional<MonitorInfo>> LayerShellWindowSystem::primary_monitor() {
  const Outputs& o = impl_->get();
  if (o.list.empty()) return std::optional<MonitorInfo>{};
  return std::optional<MonitorInfo>{o.monitor(o.list[0])};
}

ShellResult<std::optional<MonitorInfo>> LayerShellWindowSystem::current_monitor(WindowLabel w) {
  if (!gtk_window(w)) return std::unexpected(std::string("window not found"));
  const Outputs& o = impl_->get();
  if (o.list.empty()) return std::optional<MonitorInfo>{};
  const auto& frame = impl_->surfaces[idx(w)].frame;
  return std::optional<MonitorInfo>{o.monitor(o.list[frame ? o.holding(*frame) : 0])};
}

ShellResult<PhysPos> LayerShellWindowSystem::outer_position(WindowLabel w) {
  if (!gtk_window(w)) return std::unexpected(std::string("window not found"));
  const Outputs& o = impl_->get();
  const auto& frame = impl_->surfaces[idx(w)].frame;
  if (!frame) return PhysPos{};
  return PhysPos{
      static_cast<int32_t>(std::lround(frame->x * o.scale)),
      static_cast<int32_t>(std::lround((o.primary_h() - frame->y - frame->h) * o.scale))};
}

ShellResult<PhysSize> LayerShellWindowSystem::outer_size(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  const Outputs& o = impl_->get();
  const auto& frame = impl_->surfaces[idx(w)].frame;
  double width = 0, height = 0;
  if (frame) {
    width = frame->w;
    height = frame->h;
  } else {
    int gw = 0, gh = 0;
    gtk_window_get_size(win, &gw, &gh);
    width = gw;
    height = gh;
  }
  return PhysSize{static_cast<uint32_t>(std::lround(std::max(width, 0.0) * o.scale)),
                  static_cast<uint32_t>(std::lround(std::max(height, 0.0) * o.scale))};
}

ShellResult<bool> LayerShellWindowSystem::is_visible(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(win)));
}

ShellResult<void> LayerShellWindowSystem::show(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  gtk_widget_show(GTK_WIDGET(win));
  impl_->bump();
  return {};
}

ShellResult<void> LayerShellWindowSystem::hide(WindowLabel w) {
  GtkWindow* win = gtk_window(w);
  if (!win) return std::unexpected(std::string("window not found"));
  if (impl_->pointer_on == gtk_widget_get_window(GTK_WIDGET(win))) impl_->pointer_gone();
  gtk_widget_hide(GTK_WIDGET(win));
  impl_->bump();
  return {};
}

// A layer surface that takes the keyboard on demand gets it when the user clicks into it; it
// cannot ask for it (sway 1.7 does not even hand it over when the surface turns exclusive).
ShellResult<void> LayerShellWindowSystem::set_focus(WindowLabel w) {
  if (!gtk_window(w)) return std::unexpected(std::string("window not found"));
  return std::unexpected(std::string("a layer surface takes the keyboard when clicked"));
}

ShellResult<void> LayerShellWindowSystem::set_always_on_top(WindowLabel w, bool on) {
  if (!gtk_window(w)) return std::unexpected(std::string("window not found"));
  impl_->surfaces[idx(w)].level = on ? kLevelAlwaysOnTop : kLevelNormal;
  return {};
}

// --- the probe --------------------------------------------------------------------------

std::optional<bool> compositor_offers_layer_shell() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return std::nullopt;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener{
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(registry, &listener, &offered);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return offered;
}

}  // namespace kova
