#include "ui/PixelLines.h"

#include <QPainter>

#include <cstdlib>

namespace kestrune {

std::vector<QPoint> LinePixels(QPoint a, QPoint b)
{
    std::vector<QPoint> pixels;
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        pixels.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

void DrawLine(QPainter& painter, QPoint a, QPoint b, const QColor& colour)
{
    const std::vector<QPoint> pixels = LinePixels(a, b);
    if (pixels.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    painter.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
    painter.restore();
}

} // namespace kestrune
