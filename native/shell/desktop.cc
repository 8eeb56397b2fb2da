#include "native/shell/desktop.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <keybinder.h>
#include <libayatana-appindicator/app-indicator.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "native/app/guard_commands.h"
#include "native/app/notes_watch.h"
#include "native/app/page_link.h"
#include "native/app/reminder_commands.h"
#include "native/base/app_paths.h"
#include "native/base/glib_main_thread.h"
#include "native/base/own_env.h"
#include "native/reminders/service.h"
#include "native/shell/desktop_guards.h"
#include "native/shell/desktop_placement.h"
#include "native/shell/desktop_settle.h"
#include "native/shell/desktop_webkit.h"
#include "native/shell/quit_sequence.h"
#include "native/store/backup.h"

namespace kova {

namespace {

constexpr const char* kShortcut = "<Ctrl><Alt>N";
constexpr const char* kTrayId = "kova-tray";
constexpr const char* kIconName = "kova";

constexpr unsigned char kIconPng[] = {
#include "kova_icon.inc"
};

// Makes the icon name "kova" resolvable for the windows and the tray. An installed KOVA finds
// it in the hicolor theme; otherwise the compiled-in icon is written into a theme folder under
// the app data folder, which is returned ("" when the theme already has the icon).
std::string ensure_icon(const std::string& data_dir) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (gtk_icon_theme_has_icon(theme, kIconName)) return "";
  std::string root = data_dir + "/icons";
  std::string dir = root + "/hicolor/128x128/apps";
  std::string file = dir + "/" + kIconName + ".png";
  gchar* old = nullptr;
  gsize size = 0;
  bool same = g_file_get_contents(file.c_str(), &old, &size, nullptr) && size == sizeof kIconPng &&
              std::memcmp(old, kIconPng, size) == 0;
  g_free(old);
  if (!same) {
    g_mkdir_with_parents(dir.c_str(), 0700);
    if (!g_file_set_contents(file.c_str(), reinterpret_cast<const char*>(kIconPng), sizeof kIconPng,
                             nullptr)) {
      return "";
    }
  }
  gtk_icon_theme_append_search_path(theme, root.c_str());
  return root;
}

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// The window scale GDK draws with (on X11 one for the whole display: GDK_SCALE or the
// desktop's scaling setting).
int display_scale() {
  GdkDisplay* display = gdk_display_get_default();
  int scale = 1;
  for (int i = 0, n = display ? gdk_display_get_n_monitors(display) : 0; i < n; ++i) {
    scale = std::max(scale, gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, i)));
  }
  return scale;
}

// KOVA_TRACE_START=1: one "[kova] start <step> <ms>" line per start-up step, counted from
// the start of run_desktop, for start-up time work.
// The pages mark their own steps too ("notes-rendered": the strip has drawn its notes, which
// also lets the board's page load; "board-ready": the board listens, so the new-note popup can
// open).
bool tracing() {
  static const bool on = env_is("KOVA_TRACE_START", "1");
  return on;
}

void trace_step(const char* step) {
  static const gint64 t0 = g_get_monotonic_time();
  if (tracing()) {
    std::fprintf(stderr, "[kova] start %s %.1f\n", step, (g_get_monotonic_time() - t0) / 1e3);
  }
}

// The one owner of the desktop run: everything started, in the order of run_desktop, and
// stopped in the order of the destructor. Lives on run_desktop's stack; the GTK windows and
// the tray live as long as the process.
struct Desktop {
  AppCore& core;
  std::unique_ptr<MainThread> main_thread = make_glib_main_thread();
  Bridge bridge{core, *main_thread};
  WebHost web;
  DesktopPlacement placement;
  std::unique_ptr<DesktopGuards> guards = std::make_unique<DesktopGuards>(core);
  std::unique_ptr<NotesWatch> notes_watch;
  QuitSequence quitting{bridge, [] { gtk_main_quit(); }};
  StartupSettle settle{StartupSettle::Clock::now()};
  std::unique_ptr<ReminderService> reminders;
  EventBus::SinkId reminder_sink = 0;
  GtkWindow* sticky = nullptr;
  GtkWindow* workspace = nullptr;
  GtkWindow* edge_zone = nullptr;
  bool edge_zone_page = false;  // its view exists (made on the first need, see below)
  gulong screens_changed = 0;
  int sticky_width = 0, sticky_height = 0;

  Desktop(AppCore& c, const std::string& data_dir, bool debug, bool layer_shell)
      : core(c),
        web(c, bridge, data_dir, debug, [this](const char* step) { on_page_step(step); }),
        placement(c, *main_thread, layer_shell) {}

  // The strip is what the user waits for at start, and all pages share one web process and
  // this process's main thread: the board, which nobody sees before it is opened, is shown (its
  // first drawing clears a full-screen surface) and its page loaded once the strip has drawn
  // its notes (or after kBoardLoadBound, should that never come).
  static constexpr guint kBoardLoadBound = 2000;  // ms
  bool board_started = false;
  void start_board() {
    if (board_started) return;
    board_started = true;
    (void)placement.placement().window_system().show(WindowLabel::Workspace);
    web.load_waiting();
  }
  void on_page_step(const char* step) {
    trace_step(step);
    if (std::strcmp(step, "notes-rendered") == 0) start_board();
    if (std::strcmp(step, "board-ready") == 0 && !board_ready) {
      board_ready = true;
      if (new_note_waiting) emit_quick_new_note();
    }
  }
  // The new-note popup lives in the board's page: asked for before that page listens (Ctrl+Alt+N
  // or `kova --new-note` right at start), it opens as soon as the page is ready.
  bool board_ready = false;
  bool new_note_waiting = false;

  // Shutdown, once the main loop has ended (the pages have flushed or were given up on):
  //   1. guards: the polling thread is joined and the sources removed, so nothing touches
  //      the windows or the placement any more;
  //   2. every page's bridge link closes: nothing more is sent to a page;
  //   3. the async runtime stops: worker commands (which may use the placement) finish;
  //   4. then the members go in reverse order: the placement, the web views' host, the
  //      bridge, the main thread.
  ~Desktop() {
    if (screens_changed) g_signal_handler_disconnect(gdk_screen_get_default(), screens_changed);
    if (reminder_sink) core.bus.unsubscribe(reminder_sink);
    reminders.reset();
    notes_watch.reset();
    guards.reset();
    web.close_all();
    core.runtime.stop();
  }

  void quit(const char* why) { quitting.start(why); }

  // Reminders of due notes: "Open" brings KOVA to the pointer and shows the note as
  // "focus-sticky-note" does (a board note opens the board); "Done" on a strip note is also
  // handed to the strip, so that its copy of the note agrees with the file.
  void start_reminders() {
    ReminderServiceOptions opts;
    opts.open = [this](const Moment& m) {
      placement.summon();
      if (m.scope == "sticky") (void)core.bus.emit("focus-sticky-note", Json{{"id", m.id}});
      if (m.scope == "workspace") (void)core.bus.emit("ws-open-request", Json::object());
    };
    opts.marked_done = [this](const Moment& m) {
      if (m.scope == "sticky") {
        (void)core.bus.emit("update-sticky-note", Json{{"id", m.id}, {"done", true}});
      }
    };
    reminders = std::make_unique<ReminderService>(std::move(opts));
    register_reminder_commands(core.registry, reminders.get());
    reminder_sink = core.bus.subscribe([this](const std::string& name, const Json&) {
      if (name != "notes-changed") return;
      main_thread->post([this] {
        if (reminders) reminders->notes_changed();
      });
    });
    reminders->start();
  }

  void emit_quick_new_note() {
    new_note_waiting = !board_ready;
    if (new_note_waiting) return;
    // A failed emission is ignored, as for every native sender.
    (void)core.bus.emit("quick-new-note", Json());
  }
};

// Puts the web view for `page` into window `w`.
void add_view(Desktop& d, GtkWidget* w, const char* label, const char* page, bool load_now = true) {
  GtkWidget* view = d.web.create_view(label, page, load_now);
  gtk_container_add(GTK_CONTAINER(w), view);
  gtk_widget_show(view);
}

// An undecorated, transparent utility window without task-bar or pager entries, holding `page`
// (none yet when null).
GtkWindow* make_window(Desktop& d, const char* label, const char* title, int width, int height,
                       const char* page) {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(w);
  gtk_window_set_title(win, title);
  gtk_window_set_role(win, label);
  gtk_window_set_default_size(win, width, height);
  gtk_window_set_decorated(win, FALSE);
  gtk_window_set_skip_taskbar_hint(win, TRUE);
  gtk_window_set_skip_pager_hint(win, TRUE);
  // Utility windows float on tiling window managers (which would otherwise tile the strip and
  // the board) and still take the keyboard for the search field and the popup; stacking
  // managers treat them as ordinary undecorated windows. Set before the window is realized.
  gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_widget_set_app_paintable(w, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w))) {
    gtk_widget_set_visual(w, rgba);
  }
  if (page) add_view(d, w, label, page);
  // The windows live for the whole run: a close request from the window manager is refused.
  g_signal_connect(w, "delete-event", G_CALLBACK(gtk_true), nullptr);
  return win;
}

// The summon zone only ever appears beside a second screen, so on one screen its page (a
// document, its scripts and its drawing in the shared web process) is not loaded at all. It is
// loaded once there are more screens, and, should polling show the window before that was
// noticed, as it is shown.
void ensure_edge_zone_page(Desktop& d) {
  if (d.edge_zone_page || !d.edge_zone) return;
  d.edge_zone_page = true;
  add_view(d, GTK_WIDGET(d.edge_zone), "edge-zone", "edge-zone.html");
}

void on_screens_changed(Desktop& d) {
  if (d.placement.placement().window_system().screens().size() > 1) ensure_edge_zone_page(d);
}

gboolean on_focus_in(GtkWidget* widget, GdkEventFocus*, Desktop* d) {
  d->placement.on_focus(GTK_WINDOW(widget));
  return FALSE;
}

gboolean on_sticky_configure(GtkWidget*, GdkEventConfigure* ev, Desktop* d) {
  if (ev->width == d->sticky_width && ev->height == d->sticky_height) return FALSE;  // a move
  d->sticky_width = ev->width;
  d->sticky_height = ev->height;
  if (d->settle.on_resize(StartupSettle::Clock::now())) d->placement.replace_sticky();
  return FALSE;
}

void on_shortcut(const char*, void* data) { static_cast<Desktop*>(data)->emit_quick_new_note(); }

bool build_tray(Desktop& d, const std::string& icon_theme_path) {
  GtkWidget* menu = gtk_menu_new();
  struct Item {
    const char* id;
    const char* text;
  };
  static constexpr Item kItems[] = {
      {"quick-note", "新規付箋（Ctrl+Alt+N）"},
      {"summon", "KOVAを呼び出す"},
      {"quit", "KOVAを終了"},
  };
  for (const Item& item : kItems) {
    GtkWidget* mi = gtk_menu_item_new_with_label(item.text);
    if (!mi) return false;
    g_object_set_data(G_OBJECT(mi), "kova-item-id", const_cast<char*>(item.id));
    g_signal_connect(mi, "activate", G_CALLBACK(+[](GtkMenuItem* mi, Desktop* d) {
                       std::string_view id = static_cast<const char*>(
                           g_object_get_data(G_OBJECT(mi), "kova-item-id"));
                       if (id == "quick-note") {
                         d->emit_quick_new_note();
                       } else if (id == "summon") {
                         d->placement.summon();
                       } else if (id == "quit") {
                         d->quit("tray");
                       }
                     }),
                     &d);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
  }
  gtk_widget_show_all(menu);

  AppIndicator* indicator =
      app_indicator_new(kTrayId, kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator) return false;
  if (!icon_theme_path.empty())
    app_indicator_set_icon_theme_path(indicator, icon_theme_path.c_str());
  app_indicator_set_title(indicator, "KOVA");
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return true;  // the indicator lives as long as the process
}

// The single-instance service. Returns the application when this process is the one KOVA
// (or no bus is there), nullptr when the request went to the running KOVA. `code` is the
// exit code for the caller when nullptr is returned.
GApplication* claim_instance(CliVerb verb, int& code) {
  GApplication* app = g_application_new(kAppId, G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(app, nullptr, &error)) {
    std::fprintf(stderr, "[kova] no session bus, so no single instance and no verbs: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
    g_object_unref(app);
    if (verb != CliVerb::None) {
      std::fprintf(stderr, "[kova] cannot reach a running KOVA without a session bus\n");
      code = 1;
      return nullptr;
    }
    return g_application_new(kAppId, G_APPLICATION_NON_UNIQUE);
  }
  if (!g_application_get_is_remote(app)) {
    if (verb == CliVerb::Quit) {
      std::fprintf(stderr, "[kova] KOVA is not running\n");
      g_object_unref(app);
      code = 0;
      return nullptr;
    }
    return app;
  }
  g_action_group_activate_action(G_ACTION_GROUP(app), cli_action(verb), nullptr);
  // The activation is a D-Bus message: it must leave before this process does.
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (bus && !g_dbus_connection_flush_sync(bus, nullptr, &error)) {
    std::fprintf(stderr, "[kova] could not reach the running KOVA: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
    code = 1;
  } else {
    code = 0;
  }
  g_object_unref(app);
  return nullptr;
}

// The actions the running KOVA offers to later `kova` starts.
void add_actions(GApplication* app, Desktop& d) {
  struct Action {
    const char* name;
    void (*run)(Desktop&);
  };
  static constexpr Action kActions[] = {
      {"new-note", [](Desktop& d) { d.emit_quick_new_note(); }},
      {"show", [](Desktop& d) { d.placement.summon(); }},
      {"quit", [](Desktop& d) { d.quit("command line"); }},
  };
  for (const Action& a : kActions) {
    GSimpleAction* action = g_simple_action_new(a.name, nullptr);
    g_object_set_data(G_OBJECT(action), "kova-run", reinterpret_cast<gpointer>(a.run));
    g_signal_connect(
        action, "activate", G_CALLBACK(+[](GSimpleAction* action, GVariant*, Desktop* d) {
          auto run =
              reinterpret_cast<void (*)(Desktop&)>(g_object_get_data(G_OBJECT(action), "kova-run"));
          std::fprintf(stderr, "[kova] command line: %s\n", g_action_get_name(G_ACTION(action)));
          run(*d);
        }),
        &d);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
    g_object_unref(action);
  }
}

}  // namespace

int run_desktop(AppCore& core, CliVerb verb, int argc, char** argv, bool layer_shell) {
  int handed_over = 0;
  GApplication* app = claim_instance(verb, handed_over);
  if (!app) return handed_over;

  // Settings for the toolkit and the web engine, set before GTK and WebKit start their threads
  // (setenv is not thread-safe); programs KOVA opens for the user do not get them.
  // With hardware acceleration off, WebKit's DMA-BUF renderer only adds a GL context and its
  // shader compilation to the start of the UI process; the shared-memory path draws the same.
  set_own_env("WEBKIT_DISABLE_DMABUF_RENDERER", "1", false);
  // WebKit's watch over the system's free memory reads /proc every second, byte by byte, on a
  // thread of the UI process: most of what an idle KOVA would cost. Its only use is to have
  // the web process drop caches when the system runs short, and KOVA's pages hold little to
  // drop (the web process still trims itself by its own footprint).
  set_own_env("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", false);
  // Nothing in this process draws with OpenGL: the pages are drawn in software and GTK's own
  // widgets never use it. Left to themselves, GTK probes GLX when it opens an X display and
  // WebKit starts EGL to find a GPU render node for the web process; each loads the system's
  // OpenGL driver (with LLVM: about 20 MiB and 100 ms of the start). On X11 the render node
  // given instead (once GTK knows the display's scale, below) is a path that can never exist,
  // so the web process has none, as it needs none there; on Wayland the board's surface never
  // appears without one, so it is left to WebKit.
  set_own_env("GDK_GL", "disable", false);
  trace_step("begin");
  g_set_prgname("kova");
  g_set_application_name("KOVA");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "[kova] cannot open the display; is DISPLAY set?\n");
    return 1;
  }
  // On a display GDK scales (GDK_SCALE, the desktop's scaling setting) WebKit lays out every
  // page but the first at twice its window's size when told there is no render node: the
  // board would be drawn at half size. There WebKit chooses for itself. Set before the web
  // context exists, which is when WebKit reads it.
  if (!layer_shell && display_scale() == 1) {
    set_own_env("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null/no-render-node", false);
  }
  trace_step("gtk");
  register_core_commands(core);

  std::string data_dir = support_dir().native();
  std::string web_dir = data_dir + "/webdata";
  g_mkdir_with_parents(web_dir.c_str(), 0700);
  const bool debug = env_is("KOVA_DEBUG", "1");
  Desktop d(core, web_dir, debug, layer_shell);
  trace_step("web-context");

  // 1. Windows are placed where they are asked to be; there is no frame constraint to lift.
  std::fprintf(stderr, "[kova] %s places windows as requested; no frame constraint to override\n",
               layer_shell ? "layer-shell" : "X11");

  // 2-7. The strip: created, prepared (chrome, dock side, placement, style), shown.
  d.sticky = make_window(d, "sticky", "KOVA", 270, 900, "index.html");
  GdkGeometry min{};
  min.min_width = 270;
  min.min_height = 200;
  gtk_window_set_geometry_hints(d.sticky, nullptr, &min, GDK_HINT_MIN_SIZE);
  trace_step("sticky-created");
  d.placement.prepare_sticky(d.sticky);
  trace_step("sticky-prepared");
  gtk_widget_show(GTK_WIDGET(d.sticky));
  // Send the map request now rather than when the main loop first runs, so the strip appears
  // while the rest of the setup goes on.
  gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(d.sticky)));
  trace_step("sticky-shown");
  // Loading the icon theme takes a while; the strip takes the default icon once it is set.
  const std::string icon_theme_path = ensure_icon(data_dir);
  gtk_window_set_default_icon_name(kIconName);

  // 8. The window manager may still move a new window during its first frames.
  for (unsigned ms : {100u, 400u}) {
    g_timeout_add(
        ms,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Desktop*>(data);
          d->placement.replace_sticky();
          return G_SOURCE_REMOVE;
        },
        &d);
  }
  // 9. The settle period ends after 1.5 s.
  g_timeout_add(
      StartupSettle::kPeriod.count(),
      [](gpointer data) -> gboolean {
        static_cast<Desktop*>(data)->settle.end();
        return G_SOURCE_REMOVE;
      },
      &d);
  // 10. Resize during the settle period re-places; focus raises the strip.
  g_signal_connect(d.sticky, "configure-event", G_CALLBACK(on_sticky_configure), &d);
  g_signal_connect(d.sticky, "focus-in-event", G_CALLBACK(on_focus_in), &d);

  // 11. The board, click-through from the start: an empty input shape lets every click pass.
  // Made now, shown with its page once the strip has drawn its notes (start_board).
  d.workspace = make_window(d, "workspace", "KOVA workspace", 1600, 900, nullptr);
  add_view(d, GTK_WIDGET(d.workspace), "workspace", "workspace.html", /*load_now=*/false);
  g_timeout_add(
      Desktop::kBoardLoadBound,
      [](gpointer data) -> gboolean {
        static_cast<Desktop*>(data)->start_board();
        return G_SOURCE_REMOVE;
      },
      &d);
  cairo_region_t* nothing = cairo_region_create();
  gtk_widget_input_shape_combine_region(GTK_WIDGET(d.workspace), nothing);
  cairo_region_destroy(nothing);
  d.placement.prepare_workspace(d.workspace);
  g_signal_connect(d.workspace, "focus-in-event", G_CALLBACK(on_focus_in), &d);
  trace_step("board-created");

  // 12. The summon zone; cursor polling drives its position and visibility from here on.
  // On one screen its page waits until a second screen comes (ensure_edge_zone_page); the
  // window exists on the server all the same, unmapped.
  d.edge_zone = make_window(d, "edge-zone", "KOVA edge", 16, 240, nullptr);
  g_signal_connect_swapped(d.edge_zone, "show",
                           G_CALLBACK(+[](Desktop* d) { ensure_edge_zone_page(*d); }), &d);
  d.screens_changed =
      g_signal_connect_swapped(gdk_screen_get_default(), "monitors-changed",
                               G_CALLBACK(+[](Desktop* d) { on_screens_changed(*d); }), &d);
  const bool zone_page = d.placement.placement().window_system().screens().size() > 1;
  d.placement.prepare_edge_zone(d.edge_zone, zone_page);
  if (zone_page) {
    // Shown once so that its page loads; the first polling tick hides it.
    gtk_widget_show(GTK_WIDGET(d.edge_zone));
  } else {
    gtk_widget_realize(GTK_WIDGET(d.edge_zone));
  }

  // Window commands need the windows; no page can call before the main loop runs.
  d.placement.install_window_commands(core.registry);
  register_guard_commands(core.registry);

  trace_step("zone-created");

  // 13-16. Guards, polling, swipe.
  d.guards->start_power_guards([&d] { d.quit("shutdown"); });
  d.guards->start_polling(d.placement.placement());
  d.guards->start_swipe();
  trace_step("guards-started");

  // 17. Daily backup, on its own thread; live pick-up of files other programs change.
  start_daily_backup();
  // Reminders of due notes: one timer for the next moment.
  d.start_reminders();
  d.notes_watch = start_notes_watch(core.bus);
  // Changes other programs make to the mirror's collections.
  start_calendar_watch(core);
  trace_step("watches-started");

  // 18. The global new-note shortcut; start-up goes on without it.
  keybinder_init();
  if (!keybinder_bind(kShortcut, on_shortcut, &d)) {
    std::fprintf(stderr,
                 "[kova] quick-capture shortcut register failed: %s could not be grabbed "
                 "(taken by another application?)\n",
                 kShortcut);
  }

  trace_step("shortcut-bound");
  // 19. The tray.
  if (!build_tray(d, icon_theme_path)) {
    std::fprintf(stderr, "[kova] the tray icon or its menu could not be built\n");
    return 1;
  }

  // 20. The calendar and reminder store observer comes with the sync adapter.
  trace_step("setup-done");

  // Later `kova` starts hand their verbs over from here on.
  add_actions(app, d);
  // Started by `kova --new-note`: the popup opens once the board's page is ready.
  if (verb == CliVerb::NewNote) d.emit_quick_new_note();

  g_unix_signal_add(
      SIGTERM,
      [](gpointer data) -> gboolean {
        static_cast<Desktop*>(data)->quit("SIGTERM");
        return G_SOURCE_CONTINUE;
      },
      &d);
  g_unix_signal_add(
      SIGINT,
      [](gpointer data) -> gboolean {
        static_cast<Desktop*>(data)->quit("SIGINT");
        return G_SOURCE_CONTINUE;
      },
      &d);
  // The terminal or the session that started KOVA is going away.
  g_unix_signal_add(
      SIGHUP,
      [](gpointer data) -> gboolean {
        static_cast<Desktop*>(data)->quit("SIGHUP");
        return G_SOURCE_CONTINUE;
      },
      &d);

  gtk_main();
  g_object_unref(app);  // leaves the bus name before the rest stops
  return 0;             // ~Desktop stops everything in its order
}

}  // namespace kova
