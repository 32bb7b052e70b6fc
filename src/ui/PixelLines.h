#pragma once
// Lines drawn the way the frames of the owner-drawn controls are specified: from the
// start point up to, but not including, the end point, one pixel wide, no smoothing.

#include <QColor>
#include <QPoint>

#include <vector>

class QPainter;

namespace kestrune {

// The pixels of the line a -> b, without b (Bresenham). Empty when a == b.
std::vector<QPoint> LinePixels(QPoint a, QPoint b);

// Which pen a segment uses; None moves the pen without drawing.
enum class FramePen
{
    None,
    Light,
    Dark,
    Shadow
};

struct LineSegment
{
    QPoint from;
    QPoint to;
    FramePen pen;

    bool operator==(const LineSegment&) const = default;
};

// Draws the line a -> b (end point excluded) in the colour.
void DrawLine(QPainter& painter, QPoint a, QPoint b, const QColor& colour);

} // namespace kestrune
