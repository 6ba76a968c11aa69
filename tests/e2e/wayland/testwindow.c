/* peepkin-wl-window: a plain GTK 3 window with a header bar (the title bar the
 * program draws itself), for the Wayland suite. Run with GDK_BACKEND=wayland it
 * is a native Wayland window the X server knows nothing of.
 *   peepkin-wl-window TITLE WIDTH HEIGHT
 * Its area is one flat colour so that screenshots show clearly what covers what. */
#include <gtk/gtk.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    if (argc != 4) {
        g_printerr("usage: peepkin-wl-window TITLE WIDTH HEIGHT\n");
        return 2;
    }
    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *bar = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(bar), argv[1]);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(win), bar);
    gtk_window_set_title(GTK_WINDOW(win), argv[1]);
    gtk_window_set_default_size(GTK_WINDOW(win), atoi(argv[2]), atoi(argv[3]));
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background: #3a7bd5; }", -1, NULL);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(win);
    gtk_main();
    return 0;
}
