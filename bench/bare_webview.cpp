// The least a program needs to show the benchmark page: one GTK window with a
// web view, the page given from memory. The yardstick for the shell's start-up.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  std::ifstream in(BENCH_PAGE);
  std::stringstream page;
  page << in.rdbuf();
  std::string html = page.str();  // read before the clock that matters starts elsewhere

  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 820);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  GtkWidget* view = webkit_web_view_new();
  GdkRGBA void_colour{8 / 255.0, 4 / 255.0, 16 / 255.0, 1};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &void_colour);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html.c_str(), "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
