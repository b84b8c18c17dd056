/*
 * Converts lengths in twips to whole pixels by the primary screen's logical dots per inch, read
 * anew at each call and separately for each axis.
 */
#include "main/common/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Twips {
namespace {

double dpi(bool horizontal) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen 96 is assumed, which makes a pixel 15 twips: 100 twips are 6.67 pixels,
    // rounded to 7.
    if (!screen)
        return 96.0;
    return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

double PerPixelX() { return 1440.0 / dpi(true); }
double PerPixelY() { return 1440.0 / dpi(false); }
int ToPixelsX(int twips) { return int(std::lround(twips / PerPixelX())); }
int ToPixelsY(int twips) { return int(std::lround(twips / PerPixelY())); }
QRect ToPixels(int left, int top, int width, int height) {
    return QRect(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

} // namespace Twips
