/*
 * Turns the font and the dialog-unit measures of a template into pixels. The steps depend on each
 * other: the substituted families and the pixel size go into the measuring, and the base units it
 * yields scale every coordinate. The scaling and the font size share one rounding, that of MulDiv.
 */
#include "platform/gtk_dialog_units.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The 52 letters whose mean width Windows takes as a font's average width.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Fixed-pitch gothic faces first, as the Windows font is fixed-pitch; then
// the proportional ones that still have the kana, "♭" and "♯".
constexpr char kGothicFamilies[] =
    "IPAGothic,Noto Sans Mono CJK JP,Noto Sans CJK JP,VL Gothic,monospace";

struct FontSubstitute {
    const char* windowsName;  // UTF-8
    const char* families;
};

const FontSubstitute kFontSubstitutes[] = {
    {"ＭＳ ゴシック", kGothicFamilies},
    {"MS Gothic", kGothicFamilies},
    {"ＭＳ Ｐゴシック", "IPAPGothic,Noto Sans CJK JP,sans-serif"},
    {"MS Shell Dlg", "sans-serif"},
};

}  // namespace

std::string SubstituteFontFamilies(const char* templateFont) {
    for (const FontSubstitute& substitute : kFontSubstitutes) {
        if (std::strcmp(templateFont, substitute.windowsName) == 0) return substitute.families;
    }
    // A font not in the table is tried under its own name first: "Arial" gives "Arial,sans-serif".
    return std::string(templateFont) + ",sans-serif";
}

int FontPixelSize(int points, double dpi) {
    // GDK reports -1 when no resolution is set, hence the fallback. At 96 dpi, 9 points come to 9
    // * 96 / 72 = 12 pixels.
    const long dots = std::lround(dpi > 0 ? dpi : 96.0);
    return MulDiv(points, static_cast<int>(dots), 72);
}

// The integer steps round the mean letter width: a 340-pixel alphabet gives 340 / 26 = 13, then
// (13 + 1) / 2 = 7, for a true mean of about 6.5.
DialogBaseUnits MeasureBaseUnits(PangoContext* context, const std::string& families,
                                 int pixelSize) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, families.c_str());
    // An absolute size is in Pango units per pixel, so the resolution of the context does not
    // scale it again.
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);

    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, kAlphabet, -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);

    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    // Ascent and descent are added before the one rounding to pixels.
    const int height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                                    pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    pango_font_description_free(font);

    // The mean over 52 letters, rounded: half of the mean over 26, rounded up.
    return {(logical.width / 26 + 1) / 2, height};
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product is taken in 64 bits, as two ints can overflow 32. Rounding works on magnitudes
    // and the sign returns last: -7 * 1 / 2 gives (7 + 1) / 2 = 4, so -4.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int DialogUnitsToPixelsX(int units, DialogBaseUnits base) {
    // With a base of 7, 50 units are 350 / 4 = 87.5, which rounds to 88 pixels.
    return MulDiv(units, base.x, 4);
}

int DialogUnitsToPixelsY(int units, DialogBaseUnits base) {
    return MulDiv(units, base.y, 8);
}
