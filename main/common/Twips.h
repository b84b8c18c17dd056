#pragma once

#include <QRect>

// Window layouts are designed in twips (1440 to the inch) and converted at the
// screen's real resolution.
namespace Twips {
int ToPixelsX(int twips);
int ToPixelsY(int twips);
QRect ToPixels(int left, int top, int width, int height);
double PerPixelX(); // the screen's twips per horizontal pixel
double PerPixelY();
} // namespace Twips
