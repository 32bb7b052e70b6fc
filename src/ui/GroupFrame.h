#pragma once
// A static-type control with its own text and background colours, or transparent. The
// dialogs use it for their group boxes: in transparent mode it paints an etched frame
// with the caption set into its top edge, over the dialog's gradient.

#include "ui/Colors.h"
#include "ui/PixelLines.h"

#include <QGroupBox>

#include <vector>

namespace kestrune {

// The caption rectangle of a group box: starts at x = 8, y = 0, as wide and high as
// the caption on one line (zero wide for an empty caption).
QRect GroupCaptionRect(const QString& caption, const QFont& font);

// The frame's line segments in drawing order (light pen first, then the shadow pen) for
// a group box of w x h pixels with caption rectangle `caption` (x, y, width, height).
std::vector<LineSegment> GroupFrameSegments(int w, int h, const QRect& caption);

class GroupFrame : public QGroupBox
{
    Q_OBJECT

public:
    // `groupBox` false makes it a plain static text (which keeps the standard painting).
    explicit GroupFrame(const QString& text = QString(), QWidget* parent = nullptr, bool groupBox = true);

    void SetColors(const QColor& background, const QColor& text, bool transparent);

    bool IsGroupBox() const { return m_groupBox; }
    bool IsTransparent() const { return m_transparent; }
    bool ColorsSet() const { return m_colorsSet; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_groupBox;
    QColor m_background{0, 0, 0};
    QColor m_text{0, 0, 0};
    bool m_transparent = false;
    bool m_colorsSet = false;
};

} // namespace kestrune
