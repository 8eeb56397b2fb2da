#include "native/windowing/gtk_window_system.h"

#include <gtk/gtk.h>

namespace kova {
namespace {

// Long enough for the board's closing slide (480 ms) and a popup's fade to end.
constexpr guint kSettleMs = 550;

struct Refresh {
  GtkWidget* view = nullptr;
  guint timer = 0;
};

gboolean restore_margin(GtkWidget* view, GdkFrameClock*, gpointer) {
  gtk_widget_set_margin_bottom(view, 0);
  return G_SOURCE_REMOVE;
}

gboolean refresh_now(gpointer data) {
  auto* r = static_cast<Refresh*>(data);
  r->timer = 0;
  if (gtk_widget_get_margin_bottom(r->view) == 0) {
    gtk_widget_set_margin_bottom(r->view, 1);
    // Undone on the frame after the one that lays the view out one pixel shorter.
    gtk_widget_add_tick_callback(
        r->view,
        +[](GtkWidget* view, GdkFrameClock*, gpointer) -> gboolean {
          gtk_widget_add_tick_callback(view, restore_margin, nullptr, nullptr);
          return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void GtkWindowSystem::refresh_content(WindowLabel w) {
  GtkWindow* window = gtk_window(w);
  if (!window) return;
  GtkWidget* view = gtk_bin_get_child(GTK_BIN(window));
  if (!view) return;
  // One pending refresh per view, restarted by each call: a width drag calls it for every step.
  auto* r = static_cast<Refresh*>(g_object_get_data(G_OBJECT(view), "kova-refresh"));
  if (!r) {
    r = new Refresh{view, 0};
    g_object_set_data_full(
        G_OBJECT(view), "kova-refresh", r, +[](gpointer p) {
          auto* refresh = static_cast<Refresh*>(p);
          if (refresh->timer) g_source_remove(refresh->timer);
          delete refresh;
        });
  }
  if (r->timer) g_source_remove(r->timer);
  r->timer = g_timeout_add(kSettleMs, refresh_now, r);
}

}  // namespace kova
