/*
 * Answers what the primary screen looks like and builds the dialog font. Each screen query tries
 * its override first, then asks Qt, and falls back to 32 bits or 96 dpi when there is no screen.
 * The overrides are process-wide and are read again on each call, so a change shows at the next
 * query.
 */
#include "ui/Display.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kestrune {
namespace {
// Zero or less means no override.
int g_depthOverride = 0;
int g_dpiXOverride = 0;
int g_dpiYOverride = 0;

QScreen* PrimaryScreen()
{
    return QGuiApplication::primaryScreen();
}
} // namespace

int ScreenColourDepth()
{
    if (g_depthOverride > 0)
        return g_depthOverride;
    QScreen* screen = PrimaryScreen();
    return screen ? screen->depth() : 32;
}

void OverrideScreenColourDepth(int depth)
{
    g_depthOverride = depth;
}

bool IsLowColourScreen()
{
    return ScreenColourDepth() <= 8;
}

int ScreenDpiX()
{
    if (g_dpiXOverride > 0)
        return g_dpiXOverride;
    QScreen* screen = PrimaryScreen();
    // Qt reports a fractional value; rounding turns 95.6 into 96, where a plain cast would give
    // 95.
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

int ScreenDpiY()
{
    if (g_dpiYOverride > 0)
        return g_dpiYOverride;
    QScreen* screen = PrimaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

void OverrideScreenDpi(int dpiX, int dpiY)
{
    g_dpiXOverride = dpiX;
    g_dpiYOverride = dpiY;
}

QFont DialogFont(const QString& face, int pointSize)
{
    QFont font;
    font.setFamilies({face, QStringLiteral("DejaVu Sans")});
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace kestrune
