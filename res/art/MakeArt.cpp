// Draws Kestrune's own pictures: the side picture of the wizard pages (129, and the
// German one of the language module), the four button images (131 to 134) and the
// application icon (128) in several sizes. Everything is computed, nothing is read, so
// running it again gives the same files:
//
//   cmake --build build --target kestrune-art
//   QT_QPA_PLATFORM=offscreen build/bin/kestrune-art res
//
// The button images are written pixel by pixel: their key colour and centre colours
// are exact values that the button drawing depends on.
//
// The side picture and the button images are also drawn at twice the size ("@2x"
// beside the 1x file), so that a screen scaled by 1.25 to 2 shows them sharp instead
// of as blurred upscales. The 1x files come out exactly as before.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr QRgb kKey = qRgb(12, 255, 0);

struct ButtonLook
{
    QRgb top;    // first inner row
    QRgb centre; // row 11, the row and pixel the button stretches
    QRgb bottom; // last inner row
    QRgb border;
    QRgb highlight; // the inner row under the top border
};

QRgb Mix(QRgb a, QRgb b, double t)
{
    auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(lerp(qRed(a), qRed(b)), lerp(qGreen(a), qGreen(b)), lerp(qBlue(a), qBlue(b)));
}

bool IsKeyCorner(int x, int y, int w, int h)
{
    const int cx = x < w / 2 ? x : w - 1 - x;
    const int cy = y < h / 2 ? y : h - 1 - y;
    return (cy == 0 && cx <= 2) || (cx == 0 && cy <= 2);
}

bool IsBorder(int x, int y, int w, int h)
{
    const int cx = x < w / 2 ? x : w - 1 - x;
    const int cy = y < h / 2 ? y : h - 1 - y;
    if (cx == 0 || cy == 0)
        return true;
    // The rounded corner: the diagonal step between the key pixels and the inside.
    return (cx == 1 && cy <= 2) || (cy == 1 && cx <= 2);
}

QImage Button(const ButtonLook& look)
{
    constexpr int w = 50, h = 23, mid = 11;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb fill;
        if (y <= mid)
            fill = Mix(look.top, look.centre, (y - 1) / double(mid - 1));
        else
            fill = Mix(look.centre, look.bottom, (y - mid) / double(h - 2 - mid));
        if (y == 1)
            fill = look.highlight;
        for (int x = 0; x < w; ++x) {
            QRgb c = fill;
            if (IsKeyCorner(x, y, w, h))
                c = kKey;
            else if (IsBorder(x, y, w, h)) {
                const int cx = x < w / 2 ? x : w - 1 - x;
                const int cy = y < h / 2 ? y : h - 1 - y;
                // The two corner pixels next to the diagonal are half border, half fill.
                c = (cx == 1 && cy == 2) || (cx == 2 && cy == 1) ? Mix(look.border, fill, 0.5) : look.border;
            }
            image.setPixel(x, y, c);
        }
    }
    return image;
}

// The same button at twice the size: one logical pixel of border is two device pixels,
// the corners are the 1x corners' arc drawn at the finer grid, and the fill is the 1x
// gradient sampled at every device row. The key colour marks the outside as in 1x, and
// the row the button stretches (23 here, as 11 in 1x) keeps the centre colour exactly.
QImage Button2x(const ButtonLook& look)
{
    constexpr int w = 50, h = 23, mid = 11, scale = 2;
    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    for (int Y = 0; Y < h * scale; ++Y) {
        // The 1x row this device row stands for, continuous: rows 2k and 2k + 1 lie a
        // quarter row either side of 1x row k. Both device rows of 1x row 1 are the
        // highlight.
        const double y = (Y + 0.5) / scale - 0.5;
        QRgb fill;
        if (Y / scale == 1)
            fill = look.highlight;
        else if (y <= mid)
            fill = Mix(look.top, look.centre, std::clamp((y - 1) / double(mid - 1), 0.0, 1.0));
        else
            fill = Mix(look.centre, look.bottom, std::clamp((y - mid) / double(h - 2 - mid), 0.0, 1.0));
        for (int X = 0; X < w * scale; ++X) {
            // Distances from the nearest edges in 1x units, at the device pixel's centre.
            const double px = (X + 0.5) / scale;
            const double py = (Y + 0.5) / scale;
            const double cx = std::min(px, w - px);
            const double cy = std::min(py, h - py);
            QRgb c = fill;
            constexpr double r = 3.0;
            if (cx < r && cy < r) {
                const double d = std::hypot(r - cx, r - cy);
                if (d > r)
                    c = kKey;
                else if (d > r - 1.0)
                    c = look.border;
            } else if (cx < 1.0 || cy < 1.0) {
                c = look.border;
            }
            image.setPixel(X, Y, c);
        }
    }
    // Both device rows of 1x row 11, the stretched one among them, get its colour.
    for (int X = 2; X < w * scale - 2; ++X)
        for (int Y : {mid * scale, mid * scale + 1})
            if (image.pixel(X, Y) != look.border)
                image.setPixel(X, Y, look.centre);
    return image;
}

// A strip of film: a dark band with sprocket holes along both edges and frames between.
void DrawFilmStrip(QPainter& p, double length, double width, int frames)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 24, 33, 225));
    p.drawRect(QRectF(-length / 2, -width / 2, length, width));
    const double hole = width * 0.12;
    p.setBrush(QColor(236, 240, 246, 215));
    for (double x = -length / 2 + hole; x < length / 2 - hole; x += hole * 2.2) {
        p.drawRoundedRect(QRectF(x, -width / 2 + hole * 0.6, hole * 1.2, hole), 1.2, 1.2);
        p.drawRoundedRect(QRectF(x, width / 2 - hole * 1.6, hole * 1.2, hole), 1.2, 1.2);
    }
    const double frameH = width - hole * 5;
    const double frameW = length / frames - hole;
    for (int i = 0; i < frames; ++i) {
        const double x = -length / 2 + hole / 2 + i * (frameW + hole);
        QLinearGradient g(x, 0, x + frameW, 0);
        g.setColorAt(0, QColor(255, 186, 73, 120));
        g.setColorAt(1, QColor(240, 98, 80, 120));
        p.setBrush(g);
        p.drawRect(QRectF(x, -frameH / 2, frameW, frameH));
    }
}

QPainterPath PlayTriangle(QPointF centre, double radius)
{
    QPainterPath path;
    path.moveTo(centre + QPointF(radius, 0));
    path.lineTo(centre + QPointF(-radius / 2, radius * 0.866));
    path.lineTo(centre + QPointF(-radius / 2, -radius * 0.866));
    path.closeSubpath();
    return path;
}

QImage SidePicture(const QString& tagline, int scale)
{
    constexpr int w = 172, h = 254;
    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    QLinearGradient sky(0, 0, w * 0.35, h);
    sky.setColorAt(0.0, QColor(31, 64, 104));
    sky.setColorAt(0.55, QColor(44, 110, 145));
    sky.setColorAt(1.0, QColor(22, 42, 70));
    p.fillRect(image.rect(), sky);

    // A soft glow behind the play button.
    QRadialGradient glow(QPointF(w / 2.0, 104), 110);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // Two film strips crossing the picture at different angles.
    p.save();
    p.translate(w / 2.0, 58);
    p.rotate(-18);
    DrawFilmStrip(p, 300, 46, 6);
    p.restore();
    p.save();
    p.translate(w / 2.0, 168);
    p.rotate(12);
    DrawFilmStrip(p, 300, 38, 7);
    p.restore();

    // The play button.
    const QPointF centre(w / 2.0, 110);
    p.setPen(QPen(QColor(255, 255, 255, 235), 4));
    QRadialGradient disc(centre - QPointF(10, 12), 60);
    disc.setColorAt(0, QColor(255, 168, 64));
    disc.setColorAt(1, QColor(219, 72, 52));
    p.setBrush(disc);
    p.drawEllipse(centre, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(PlayTriangle(centre + QPointF(4, 0), 19));

    // The name and the tagline on a dark band at the foot.
    QLinearGradient band(0, h - 62, 0, h);
    band.setColorAt(0, QColor(10, 18, 30, 0));
    band.setColorAt(0.35, QColor(10, 18, 30, 170));
    band.setColorAt(1, QColor(10, 18, 30, 220));
    p.fillRect(QRectF(0, h - 62, w, 62), band);

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(24);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(name);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(0, h - 52, w, 28), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Kestrune"));

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(255, 214, 150));
    p.drawText(QRectF(0, h - 24, w, 16), Qt::AlignHCenter | Qt::AlignVCenter, tagline);

    // A thin frame so the picture sits cleanly on the grey page: one logical pixel,
    // whole device pixels at any scale.
    p.resetTransform();
    const QColor frame(18, 30, 48);
    const int W = w * scale, H = h * scale;
    p.fillRect(0, 0, W, scale, frame);
    p.fillRect(0, H - scale, W, scale, frame);
    p.fillRect(0, 0, scale, H, frame);
    p.fillRect(W - scale, 0, scale, H, frame);
    return image;
}

QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const double margin = s * 0.04;
    const QRectF body(margin, margin, s - 2 * margin, s - 2 * margin);

    QLinearGradient g(body.topLeft(), body.bottomRight());
    g.setColorAt(0, QColor(52, 120, 160));
    g.setColorAt(1, QColor(24, 48, 82));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(body, s * 0.2, s * 0.2);

    // Sprocket holes along the top and bottom edges, where there is room for them.
    if (size >= 24) {
        p.setBrush(QColor(255, 255, 255, 200));
        const double hole = s * 0.075;
        for (int i = 0; i < 4; ++i) {
            const double x = body.left() + s * 0.17 + i * s * 0.18;
            p.drawRoundedRect(QRectF(x, body.top() + s * 0.07, hole * 1.3, hole), hole * 0.25, hole * 0.25);
            p.drawRoundedRect(QRectF(x, body.bottom() - s * 0.07 - hole, hole * 1.3, hole), hole * 0.25, hole * 0.25);
        }
    }

    const QPointF centre(s / 2, s / 2);
    QRadialGradient disc(centre - QPointF(s * 0.08, s * 0.08), s * 0.4);
    disc.setColorAt(0, QColor(255, 172, 66));
    disc.setColorAt(1, QColor(218, 70, 50));
    p.setBrush(disc);
    p.drawEllipse(centre, s * 0.27, s * 0.27);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(PlayTriangle(centre + QPointF(s * 0.03, 0), s * 0.15));
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "kestrune-art: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrune-art RES_FOLDER\n");
        return 2;
    }
    const QString res = QString::fromLocal8Bit(argv[1]);

    bool ok = true;
    for (int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        ok &= Save(SidePicture(QStringLiteral("Your videos on the web"), scale), res + "/bitmaps/129" + suffix);
        ok &= Save(SidePicture(QStringLiteral("Ihre Videos im Web"), scale), res + "/lang/DEU/bitmaps/129" + suffix);
    }

    // Normal, hover, pressed, disabled: the centre colours are fixed, the rest is ours.
    const std::pair<int, ButtonLook> buttons[] = {
        {133,
         {qRgb(246, 245, 245), qRgb(209, 208, 208), qRgb(188, 187, 187), qRgb(112, 112, 112), qRgb(255, 255, 255)}},
        {132, {qRgb(228, 227, 227), qRgb(183, 182, 182), qRgb(166, 165, 165), qRgb(72, 96, 128), qRgb(244, 244, 244)}},
        {134, {qRgb(158, 157, 157), qRgb(183, 182, 182), qRgb(200, 199, 199), qRgb(64, 64, 64), qRgb(140, 139, 139)}},
        {131,
         {qRgb(204, 203, 203), qRgb(192, 191, 191), qRgb(186, 185, 185), qRgb(160, 160, 160), qRgb(210, 209, 209)}},
    };
    for (const auto& [id, look] : buttons) {
        ok &= Save(Button(look), res + QStringLiteral("/bitmaps/%1.png").arg(id));
        ok &= Save(Button2x(look), res + QStringLiteral("/bitmaps/%1@2x.png").arg(id));
    }

    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= Save(Icon(size), res + QStringLiteral("/icons/128/%1.png").arg(size));
    return ok ? 0 : 1;
}
