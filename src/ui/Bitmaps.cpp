#include "ui/Bitmaps.h"

#include "ui/Colors.h"

#include <QPainter>

namespace kestrune {
namespace {

bool IsCornerPixel(int x, int y, int w, int h)
{
    const int cx = x < w / 2 ? x : w - 1 - x;
    const int cy = y < h / 2 ? y : h - 1 - y;
    return (cy == 0 && cx <= 2) || (cx == 0 && cy <= 2);
}

QImage SidePicture()
{
    QImage image(172, 254, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 254);
    sky.setColorAt(0.0, QColor(58, 92, 140));
    sky.setColorAt(1.0, QColor(196, 212, 228));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 48));
    painter.drawRoundedRect(QRect(36, 92, 100, 72), 6, 6);
    painter.setBrush(QColor(230, 230, 236));
    painter.drawEllipse(QRect(60, 104, 52, 48));
    painter.setBrush(QColor(40, 40, 48));
    painter.drawEllipse(QRect(72, 116, 28, 24));
    return image;
}

QImage ApplicationIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(58, 92, 140));
    painter.setPen(QColor(30, 50, 80));
    painter.drawRoundedRect(QRectF(2.5, 6.5, 27, 20), 3, 3);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    const QPointF play[] = {{12, 11}, {22, 16.5}, {12, 22}};
    painter.drawPolygon(play, 3);
    return image;
}

} // namespace

QImage MakeButtonImage(const QColor& centre)
{
    constexpr int w = 50;
    constexpr int h = 23;
    QImage image(w, h, QImage::Format_RGB32);
    const QColor key = ToQColor(kButtonKeyColour);
    const QColor border = centre.darker(165);
    for (int y = 0; y < h; ++y) {
        // Lighter towards the top, darker towards the bottom, exact at the middle row.
        const int shift = (11 - y) * 2;
        const QColor row(qBound(0, centre.red() + shift, 255), qBound(0, centre.green() + shift, 255),
                         qBound(0, centre.blue() + shift, 255));
        for (int x = 0; x < w; ++x) {
            if (IsCornerPixel(x, y, w, h)) {
                image.setPixel(x, y, key.rgb());
                continue;
            }
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || IsCornerPixel(x - 1, y, w, h) ||
                              IsCornerPixel(x + 1, y, w, h) || IsCornerPixel(x, y - 1, w, h) ||
                              IsCornerPixel(x, y + 1, w, h);
            image.setPixel(x, y, (edge ? border : row).rgb());
        }
    }
    image.setPixel(25, 11, centre.rgb());
    return image;
}

QImage LoadBitmapResource(int id)
{
    switch (id) {
    case IDB_BUTTON_NORMAL:
        return MakeButtonImage(QColor(209, 208, 208));
    case IDB_BUTTON_HOVER:
    case IDB_BUTTON_PRESSED:
        return MakeButtonImage(QColor(183, 182, 182));
    case IDB_BUTTON_DISABLED:
        return MakeButtonImage(QColor(192, 191, 191));
    case IDB_SIDE_PICTURE:
        return SidePicture();
    case IDI_APPLICATION_ICON:
        return ApplicationIcon();
    default:
        return {};
    }
}

} // namespace kestrune
