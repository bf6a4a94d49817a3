// Dialog units, the font a template names, and the pixels both come to.
#ifndef RANDOMSONG_PLATFORM_GTK_DIALOG_UNITS_H
#define RANDOMSONG_PLATFORM_GTK_DIALOG_UNITS_H

#include <pango/pango.h>

#include <string>

// A dialog's base units in pixels: the average width of its font's Latin
// letters and the font's height. A dialog unit is a quarter of x across and
// an eighth of y down.
struct DialogBaseUnits {
    int x;
    int y;
};

// The font families, best first and comma-separated, that stand for a
// template's font name on this system: a Japanese gothic face for the
// Japanese gothic fonts of Windows, the name itself for any other.
std::string SubstituteFontFamilies(const char* templateFont);

// The character height in pixels of a font of points size on a screen of
// dpi dots per inch, rounded as Windows rounds it.
int FontPixelSize(int points, double dpi);

// The base units of the families at pixelSize, measured in context.
DialogBaseUnits MeasureBaseUnits(PangoContext* context, const std::string& families,
                                 int pixelSize);

// number × numerator / denominator, rounded to the nearest, halves away from 0.
int MulDiv(int number, int numerator, int denominator);

int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

#endif  // RANDOMSONG_PLATFORM_GTK_DIALOG_UNITS_H
