#include "ui/BitmapButton.h"

#include "res/ControlIds.h"
#include "ui/Bitmaps.h"
#include "ui/Display.h"
#include "ui/GradientDialog.h"
#include "ui/Resources.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kestrune {
namespace {

int StateIndex(BitmapButton::State state)
{
    switch (state) {
    case BitmapButton::State::Normal:
        return 0;
    case BitmapButton::State::Hover:
        return 1;
    case BitmapButton::State::Pressed:
        return 2;
    case BitmapButton::State::Disabled:
        return 3;
    case BitmapButton::State::None:
        break;
    }
    return -1;
}

// Source coordinate for destination offset `d` of a span of `dLen` pixels fed by `sLen`
// source pixels: the source pixel under the destination pixel's centre.
int SourceOffset(int d, int dLen, int sLen)
{
    if (dLen == sLen)
        return d;
    return static_cast<int>(std::floor((static_cast<double>(d) + 0.5) * sLen / dLen));
}

void Blit(QImage& dest, const QRect& d, const QImage& source, const QRect& s)
{
    if (d.width() <= 0 || d.height() <= 0 || s.width() <= 0 || s.height() <= 0)
        return;
    for (int dy = 0; dy < d.height(); ++dy) {
        const int y = d.y() + dy;
        const int sy = s.y() + SourceOffset(dy, d.height(), s.height());
        if (y < 0 || y >= dest.height() || sy < 0 || sy >= source.height())
            continue;
        for (int dx = 0; dx < d.width(); ++dx) {
            const int x = d.x() + dx;
            const int sx = s.x() + SourceOffset(dx, d.width(), s.width());
            if (x < 0 || x >= dest.width() || sx < 0 || sx >= source.width())
                continue;
            dest.setPixel(x, y, source.pixel(sx, sy));
        }
    }
}

} // namespace

std::array<NineSlicePiece, 9> NineSlicePieces(QSize bitmap, QSize button)
{
    const int a = bitmap.width();
    const int b = bitmap.height();
    const int p = button.width();
    const int q = button.height();
    const int e = a / 2;
    const int f = b / 2;
    const int g = f + 1;
    // The right and bottom edges are cut from the bitmap's far side, so an even size
    // (the 2x pictures) paints its last column and row as an odd one does.
    const int right = a - e;
    const int bottom = b - f;
    return {{
        {QRect(0, 0, e, f), QRect(0, 0, e, f), false},
        {QRect(p - e, 0, e, f), QRect(right, 0, e, f), false},
        {QRect(0, q - f, e, g), QRect(0, bottom, e, g), false},
        {QRect(p - e, q - f, e, g), QRect(right, bottom, e, g), false},
        {QRect(e, 0, p - a, f), QRect(e, 0, 1, f), true},
        {QRect(e, q - f, p - a, f), QRect(e, f, 1, b - f), true},
        {QRect(0, f, e, q - b + 1), QRect(0, f, e, 1), true},
        {QRect(p - e, f, e, q - b + 1), QRect(right, f, e, 1), true},
        {QRect(e, f, p - a + 1, q - b + 1), QRect(e, f, 1, 1), true},
    }};
}

QImage BuildStateImage(const QImage& bitmap, QSize button)
{
    if (bitmap.isNull() || button.width() <= 0 || button.height() <= 0)
        return {};
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    QImage image(button, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Pieces with no room (a button smaller than its bitmap) are simply skipped.
    for (const NineSlicePiece& piece : NineSlicePieces(source.size(), button))
        Blit(image, piece.dest, source, piece.source);
    return image;
}

QImage WithKeyTransparent(const QImage& image, QColor key)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = key.rgb();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((line[x] | 0xFF000000u) == keyRgb)
                line[x] = 0;
        }
    }
    return result;
}

BitmapButton::BitmapButton(int normalId, int hoverId, int pressedId, int disabledId, QColor transparent,
                           bool sizeToBitmap, bool alwaysCustom, QWidget* parent)
    : QPushButton(parent), m_bitmapIds{normalId, hoverId, pressedId, disabledId}, m_transparent(transparent),
      m_sizeToBitmap(sizeToBitmap), m_plain(!alwaysCustom)
{
    setFont(DialogFont());
    setMouseTracking(true);
    setAutoDefault(false);
    // The click the base class reports during a release, so a double click never
    // produces more than its two clicks.
    connect(this, &QAbstractButton::clicked, this, [this] { m_clickSeen = true; });
}

BitmapButton* BitmapButton::CreateStandard(QWidget* parent)
{
    return new BitmapButton(res::pic::kButtonNormal, res::pic::kButtonHover, res::pic::kButtonPressed,
                            res::pic::kButtonDisabled, kButtonKeyColour, false, false, parent);
}

void BitmapButton::Attach()
{
    m_attached = true;
    if (m_plain) {
        m_plain = IsLowColourScreen();
        if (m_plain)
            return;
    }
    m_current = State::None;
    BuildImages();
    m_current = isEnabled() ? State::Normal : State::Disabled;
    update();
}

void BitmapButton::BuildImages()
{
    QSize size = this->size();
    for (int i = 0; i < 4; ++i) {
        const QImage bitmap = LoadBitmapResource(m_bitmapIds[static_cast<std::size_t>(i)]);
        if (bitmap.isNull())
            return; // this state and the following keep what they had
        if (m_sizeToBitmap) {
            resize(bitmap.size());
            size = bitmap.size();
        }
        m_images[static_cast<std::size_t>(i)] = WithKeyTransparent(BuildStateImage(bitmap, size), m_transparent);
    }
}

QImage BitmapButton::SharpStateImage(int index)
{
    QImage& sharp = m_sharpImages[static_cast<std::size_t>(index)];
    const QSize size = this->size() * 2;
    if (sharp.isNull() || sharp.size() != size) {
        const QImage bitmap = LoadResImage(m_bitmapIds[static_cast<std::size_t>(index)], 2.0);
        if (bitmap.isNull() || bitmap.devicePixelRatio() != 2.0)
            return {}; // no 2x picture: the 1x image is drawn
        // The nine pieces cut from the 2x bitmap in device pixels, as the 1x image is
        // cut from the 1x bitmap in logical ones.
        QImage source = bitmap;
        source.setDevicePixelRatio(1.0);
        sharp = WithKeyTransparent(BuildStateImage(source, size), m_transparent);
        sharp.setDevicePixelRatio(2.0);
    }
    return sharp;
}

void BitmapButton::EnsureImageSize()
{
    if (m_plain || !m_attached)
        return;
    const QImage& normal = m_images[0];
    if (!normal.isNull() && normal.size() != size())
        BuildImages();
}

QImage BitmapButton::StateImage(State state)
{
    EnsureImageSize();
    const int i = StateIndex(state);
    return i < 0 ? QImage() : m_images[static_cast<std::size_t>(i)];
}

bool BitmapButton::EnableWindow(bool enable)
{
    const bool wasDisabled = !isEnabled();
    setEnabled(enable);
    SetState(enable ? State::Normal : State::Disabled);
    m_doubleClick = false;
    return wasDisabled;
}

void BitmapButton::CancelMode()
{
    SetState(State::Normal);
}

void BitmapButton::SetState(State state)
{
    m_current = state;
    update();
}

bool BitmapButton::HoldsCapture() const
{
    return QWidget::mouseGrabber() == this;
}

void BitmapButton::ReleaseCapture()
{
    if (HoldsCapture())
        releaseMouse();
}

void BitmapButton::paintEvent(QPaintEvent* event)
{
    if (m_plain) {
        QPushButton::paintEvent(event);
        return;
    }
    const QImage image = StateImage(m_current);
    if (image.isNull() || m_current == State::None)
        return; // an owner-drawn button without an image shows only its background
    QPainter painter(this);
    const QImage sharp = painter.deviceTransform().m11() > 1.0 ? SharpStateImage(StateIndex(m_current)) : QImage();
    if (sharp.isNull()) {
        painter.drawImage(QPoint(0, 0), image);
    } else {
        // Drawn at the button's logical size: exact at a ratio of 2, smoothly reduced
        // between 1 and 2 instead of blurred up from the 1x picture.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), sharp);
    }
    painter.setFont(font());
    // The disabled grey keeps 3:1 against the disabled picture's face.
    painter.setPen(isEnabled() ? QColor(0, 0, 0) : kDisabledText);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip, text());
}

void BitmapButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    m_current = State::None;
    if (m_plain)
        return;
    BuildImages();
    m_current = isEnabled() ? State::Normal : State::Disabled;
}

void BitmapButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (!HoldsCapture()) {
        grabMouse();
        SetState(State::Hover);
    } else if (!rect().contains(event->position().toPoint())) {
        ReleaseCapture();
        SetState(State::Normal);
    }
}

void BitmapButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A pressed button holds the mouse, so dragging off it is noticed.
    if (!HoldsCapture())
        grabMouse();
    SetState(State::Pressed);
}

void BitmapButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_plain)
        m_doubleClick = true;
    SetState(State::Pressed);
}

void BitmapButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // The capture goes before the click is reported, so a dialog the click opens gets
    // the mouse.
    ReleaseCapture();
    m_clickSeen = false;
    QPushButton::mouseReleaseEvent(event);
    if (m_current == State::Disabled) {
        ReleaseCapture();
        m_doubleClick = false;
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    m_current = inside ? State::Hover : State::Normal;
    // The second press of a double click counts as a click, wherever the pointer is,
    // unless the base class already reported it.
    if (m_doubleClick && !m_plain && !m_clickSeen) {
        QMetaObject::invokeMethod(
            this, [this] { emit clicked(false); }, Qt::QueuedConnection);
    }
    m_doubleClick = false;
    update();
}

void BitmapButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // Another window taking over ends the mouse tracking, as a cancel mode does.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && HoldsCapture()) {
        ReleaseCapture();
        CancelMode();
    }
    if (event->type() == QEvent::EnabledChange && !m_plain && m_current != State::None) {
        if (!isEnabled())
            ReleaseCapture();
        SetState(isEnabled() ? State::Normal : State::Disabled);
    }
}

void BitmapButton::showEvent(QShowEvent* event)
{
    if (!m_attached)
        Attach();
    QPushButton::showEvent(event);
}

void BitmapButton::hideEvent(QHideEvent* event)
{
    ReleaseCapture();
    if (m_current != State::None && m_current != State::Disabled)
        m_current = State::Normal;
    QPushButton::hideEvent(event);
}

void BitmapButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    // Without the capture (another window took the mouse) the pointer left for good.
    if (!HoldsCapture() && (m_current == State::Hover))
        SetState(State::Normal);
}

} // namespace kestrune
