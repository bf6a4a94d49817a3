/*
 * Builds a style sheet whose selectors start with one window's widget name, then installs it on
 * the whole screen, so that name alone confines the font and the compact spacing to that window
 * and its descendants.
 */
#include "platform/gtk_dialog_style.h"

#include <sstream>

namespace {

// "A b,C" -> "\"A b\", \"C\"".
std::string CssFamilies(const std::string& families) {
    std::string css;
    std::istringstream list(families);
    for (std::string family; std::getline(list, family, ',');) {
        if (!css.empty()) css += ", ";
        css += '"' + family + '"';
    }
    return css;
}

std::string DialogCss(const std::string& name, const std::string& families, int pixelSize) {
    const std::string id = "#" + name;
    std::ostringstream css;
    // The size is in pixels, the same figure MeasureBaseUnits measures with, so the text drawn
    // matches the dialog units computed for it.
    css << id << ", " << id << " * { font-family: " << CssFamilies(families)
        << "; font-size: " << pixelSize << "px; }\n"
        << id << " button { min-height: 0; min-width: 0; padding: 0 2px; }\n"
        << id << " label { padding: 0; margin: 0; }\n";
    return css.str();
}

}  // namespace

GtkCssProvider* ApplyDialogStyle(GtkWidget* window, const std::string& name,
                                 const std::string& families, int pixelSize) {
    gtk_widget_set_name(window, name.c_str());
    // The screen takes a reference of its own; the one returned here is the caller's to release.
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string css = DialogCss(name, families, pixelSize);
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
}
