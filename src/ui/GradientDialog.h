#pragma once
// The base of every dialog: a horizontal grey gradient behind transparent controls, child
// dialogs that can show their parent's gradient, and the two operations the wizard frame
// lays out its pages with (ShowPage, SizeToContent).

#include <QColor>
#include <QDialog>

namespace kestrune {

// Gradient end colours, left edge and right edge.
inline const QColor kGradientLeft(219, 219, 219);
inline const QColor kGradientRight(175, 175, 175);

// The colour of disabled texts on the gradient: at least 3:1 against either end of it.
inline const QColor kDisabledText(88, 88, 88);

// The colour of column x of a gradient `width` pixels wide, as the platform's
// horizontal rectangle fill gives it (left colour at x = 0, right colour reached at the
// right edge).
QColor GradientColourAt(int x, int width);

class GradientDialog : public QDialog
{
    Q_OBJECT

public:
    // A top-level dialog when parent is null; a child page (a plain widget inside its
    // parent) when `child` is true. A dialog window keeps the size it has when it is
    // shown: no maximize button, no resize border (its controls do not reflow).
    explicit GradientDialog(QWidget* parent = nullptr, bool child = false);

    // The initialisation hook: runs the colour-depth test. Subclasses that override it
    // call this base step first. The dialog builder does not call it (it only runs
    // TestColourDepth), so a subclass decides when its initialisation happens.
    virtual void OnInitDialog();

    // The colour-depth test on its own: the dialog keeps the plain look on a screen of
    // 256 colours or fewer. Fixed for the dialog's life once run.
    void TestColourDepth();

    // A transparent child paints nothing and shows its parent's gradient.
    void SetTransparent(bool transparent);
    bool IsTransparent() const { return m_transparent; }
    bool IsChildDialog() const { return !isWindow(); }
    bool IsLowColour() const { return m_lowColour; }

    // Repaints this dialog's area with the right background; a transparent dialog passes
    // the request up to the first opaque gradient dialog.
    virtual void RedrawBackground(bool erase);

    // Shows or hides the dialog; after a hide the background is redrawn. Returns whether
    // it was visible before.
    bool ShowPage(bool show);

    // Resizes the dialog so its client area holds all child controls with right and bottom
    // margins equal to the left and top ones, plus the extra width and height.
    void SizeToContent(int extraWidth, int extraHeight);

    // How many times this dialog painted its background (for tests of the refresh path).
    int BackgroundPaintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // F1 in a dialog window opens the help, owned by this dialog so that it can be used
    // while the dialog is modal. A child page leaves keys to its window.
    void keyPressEvent(QKeyEvent* event) override;
    // A child page passes a right-click on to its window (the frame's menu); a dialog
    // window keeps the default handling.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_lowColour = true;
    bool m_transparent = false;
    int m_paintCount = 0;
};

// Fills `rect` with the dialog gradient spanning `rect`'s width.
void PaintGradient(QPainter& painter, const QRect& rect);

} // namespace kestrune
