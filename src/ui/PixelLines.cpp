#include "ui/PixelLines.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cstdlib>
#include <optional>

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

namespace {

// The band a run of diagonal pixels covers, from the top edge of its highest pixel to
// the bottom edge of its lowest, one pixel wide at every height; none for another line.
std::optional<QPolygonF> DiagonalBand(const std::vector<QPoint>& pixels)
{
    if (pixels.size() < 2)
        return std::nullopt;
    const QPoint step = pixels[1] - pixels[0];
    if (std::abs(step.x()) != 1 || std::abs(step.y()) != 1)
        return std::nullopt;
    for (std::size_t i = 2; i < pixels.size(); ++i)
        if (pixels[i] - pixels[i - 1] != step)
            return std::nullopt;
    const QPoint top = step.y() > 0 ? pixels.front() : pixels.back();
    const int across = step.y() > 0 ? step.x() : -step.x(); // the way x goes downwards
    const qreal n = static_cast<qreal>(pixels.size());
    const qreal x = top.x();
    const qreal y = top.y();
    return QPolygonF(
        {QPointF(x, y), QPointF(x + 1, y), QPointF(x + 1 + across * n, y + n), QPointF(x + across * n, y + n)});
}

} // namespace

void DrawLine(QPainter& painter, QPoint a, QPoint b, const QColor& colour)
{
    const std::vector<QPoint> pixels = LinePixels(a, b);
    if (pixels.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Device pixels per logical pixel: the screen's ratio (or an image's), and any
    // scaling of the painter itself.
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() <= QTransform::TxTranslate) {
        painter.setPen(QPen(colour, 1));
        painter.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
    } else if (const std::optional<QPolygonF> slant = DiagonalBand(pixels)) {
        // A 45-degree line as a band one logical pixel wide across, moving one device
        // pixel per device row: as thick as the straight edges beside it, and
        // continuous, where squares would only touch at their corners.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(*slant);
    } else {
        // On a scaled screen a point is a square of the ratio's size placed around the
        // pixel's corner, so neighbouring points round to gaps or overlaps (a dotted
        // slant, a frame edge that misses its corner). Whole logical pixels filled as
        // rectangles share their edges instead: the line stays continuous, in whole
        // device pixels, at any ratio. Runs along a row go as one rectangle.
        std::size_t i = 0;
        while (i < pixels.size()) {
            std::size_t j = i + 1;
            int step = 0;
            while (j < pixels.size() && pixels[j].y() == pixels[i].y()) {
                const int d = pixels[j].x() - pixels[j - 1].x();
                if ((d != 1 && d != -1) || (step != 0 && d != step))
                    break;
                step = d;
                ++j;
            }
            const int x0 = std::min(pixels[i].x(), pixels[j - 1].x());
            const int x1 = std::max(pixels[i].x(), pixels[j - 1].x());
            painter.fillRect(QRect(x0, pixels[i].y(), x1 - x0 + 1, 1), colour);
            i = j;
        }
    }
    painter.restore();
}

} // namespace kestrune
