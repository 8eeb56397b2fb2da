/* The least a WebKitGTK window costs: one window titled "bare webkit" holding one web view
 * (hardware acceleration off, as in KOVA) that shows a line of text. bench/footprint.sh
 * measures it beside KOVA and xpad to show the share of the toolkit in KOVA's figures, and
 * times its start up to the line "bare webkit: page loaded" on standard output, written when
 * the page has finished loading. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("bare webkit: page loaded\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare webkit");
  gtk_window_set_default_size(GTK_WINDOW(window), 270, 900);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>bare webkit</p>", NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
