#pragma once
// The push button of every dialog: painted from four bitmaps (normal, hover, pressed,
// disabled) stretched by a nine-slice rule, with one key colour left transparent so the
// rounded corners show the dialog's gradient, and the caption centred on top.

#include "ui/Colors.h"

#include <QImage>
#include <QPushButton>
#include <QRect>

#include <array>

namespace kestrune {

// One piece of the nine-slice rule: `source` of the a x b bitmap is copied (same size) or
// stretched into `dest` of the p x q state image. Rectangles are x, y, width, height and
// may reach outside their images; the parts outside are left out.
struct NineSlicePiece
{
    QRect dest;
    QRect source;
    bool stretch;
};

// The nine pieces in drawing order (corners, top, bottom, left, right, centre).
std::array<NineSlicePiece, 9> NineSlicePieces(QSize bitmap, QSize button);

// The state image of a p x q button built from `bitmap` by the nine-slice rule
// (nearest-pixel stretching). Format RGB32; pixels no piece reaches stay black.
QImage BuildStateImage(const QImage& bitmap, QSize button);

// `image` with every pixel of exactly `key` made fully transparent.
QImage WithKeyTransparent(const QImage& image, QColor key);

class BitmapButton : public QPushButton
{
    Q_OBJECT

public:
    enum class State
    {
        None,
        Normal,
        Hover,
        Pressed,
        Disabled
    };

    // Bitmap ids per state, the transparent colour, whether the button takes each
    // bitmap's size, and whether the custom look is kept on a 256-colour screen.
    BitmapButton(int normalId, int hoverId, int pressedId, int disabledId, QColor transparent, bool sizeToBitmap,
                 bool alwaysCustom, QWidget* parent = nullptr);

    // The program's standard button: bitmaps 133, 132, 134, 131, key colour (12, 255, 0).
    static BitmapButton* CreateStandard(QWidget* parent = nullptr);

    // Binds the button to its images once it has its size (the dialog builder calls it;
    // a button shown without it attaches itself). On a 256-colour screen the button
    // stays a standard push button.
    void Attach();
    bool IsAttached() const { return m_attached; }

    // Enables or disables the button and shows the matching image; returns whether the
    // button was disabled before.
    bool EnableWindow(bool enable);

    // Mouse tracking cancelled by the window system: back to the normal image.
    void CancelMode();

    bool IsPlain() const { return m_plain; }
    State CurrentState() const { return m_current; }
    // The built image of a state at the button's current size (null when it could not
    // be built).
    QImage StateImage(State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void BuildImages();
    // Rebuilds the images when the button's size changed without a resize event (a
    // hidden widget gets its resize event only when shown).
    void EnsureImageSize();
    void SetState(State state);
    bool HoldsCapture() const;
    void ReleaseCapture();

    std::array<int, 4> m_bitmapIds;
    QColor m_transparent;
    bool m_sizeToBitmap;
    bool m_plain;
    bool m_attached = false;
    std::array<QImage, 4> m_images; // normal, hover, pressed, disabled; key pixels transparent
    // The same built from the 2x bitmaps at twice the button's size, for a scaled
    // screen; made on the first paint that needs them.
    std::array<QImage, 4> m_sharpImages;
    QImage SharpStateImage(int index);
    State m_current = State::None;
    bool m_doubleClick = false;
    bool m_clickSeen = false;
};

} // namespace kestrune
