/*
 * Paints a group box as an etched frame, or a plain static text, on top of whatever its parent
 * shows. SetColors stores the look and requests a repaint; paintEvent then picks one of three ways
 * to draw: the standard group box, word-wrapped text, or the etched frame. For the frame, the
 * caption is measured first, because its rectangle decides where the top edge is interrupted.
 */
#include "ui/GroupFrame.h"

#include "ui/GradientDialog.h"

#include "ui/Display.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kestrune {
namespace {

// Drops each "&" that has a character after it and keeps that character, so "&Name" gives "Name"
// and "A&&B" gives "A&B"; a lone "&" at the end stays. The measured width thus leaves out the
// markers that TextShowMnemonic doesn't draw.
QString CaptionWithoutMnemonic(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

} // namespace

QRect GroupCaptionRect(const QString& caption, const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString shown = CaptionWithoutMnemonic(caption);
    return QRect(8, 0, shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown), metrics.height());
}

// With w = 100 and a caption at x = 8 that is 40 wide, the top edge breaks from x = 6 to x = 50,
// shadow on y = 3 and light on y = 4. An empty caption still leaves a gap from 6 to 10. None
// segments only link the path and are not painted.
std::vector<LineSegment> GroupFrameSegments(int w, int h, const QRect& caption)
{
    // Frame rectangle: the client area with its top 4 pixels lower; right and bottom
    // are one past the last pixel, so lines along them fall outside and are clipped.
    const int left = 0;
    const int top = 4;
    const int right = w;
    const int bottom = h;
    const int gapLeft = caption.x() - 2;
    const int gapRight = caption.x() + caption.width() + 2;
    using P = QPoint;
    constexpr FramePen L = FramePen::Light;
    constexpr FramePen S = FramePen::Shadow;
    constexpr FramePen N = FramePen::None;
    return {
        {P(left + 1, bottom - 1), P(left + 1, top), L},
        {P(left + 1, top), P(gapLeft, top), L},
        {P(gapLeft, top), P(gapRight, top), N},
        {P(gapRight, top), P(right, top), L},
        {P(right, top), P(right, bottom), L},
        {P(right, bottom), P(left, bottom), L},
        {P(left, bottom), P(left, bottom - 1), N},
        {P(left, bottom - 1), P(left, top - 1), S},
        {P(left, top - 1), P(gapLeft, top - 1), S},
        {P(gapLeft, top - 1), P(gapRight, top - 1), N},
        {P(gapRight, top - 1), P(right, top - 1), S},
        {P(right, top - 1), P(right - 1, top), N},
        {P(right - 1, top), P(right - 1, bottom - 1), S},
        {P(right - 1, bottom - 1), P(left, bottom - 1), S},
    };
}

GroupFrame::GroupFrame(const QString& text, QWidget* parent, bool groupBox)
    : QGroupBox(text, parent), m_groupBox(groupBox)
{
    setFont(DialogFont());
}

void GroupFrame::SetColors(const QColor& background, const QColor& text, bool transparent)
{
    m_background = background;
    m_text = text;
    m_transparent = transparent;
    m_colorsSet = true;
    setAutoFillBackground(false);
    update();
}

void GroupFrame::paintEvent(QPaintEvent* event)
{
    // This painter must end with its block: a widget takes one active painter at a time, and the
    // branches below open their own.
    if (m_colorsSet && !m_transparent) {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
    }
    if (!m_transparent || !m_groupBox) {
        if (m_groupBox) {
            QGroupBox::paintEvent(event);
        } else {
            QPainter painter(this);
            painter.setPen(m_colorsSet ? m_text : palette().color(QPalette::WindowText));
            painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, title());
        }
        return;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = this->font();
    painter.setFont(font);
    // The transparent frame doesn't use the palette, so the disabled colour has to be chosen here.
    painter.setPen(isEnabled() ? m_text : kDisabledText);
    const QRect caption = GroupCaptionRect(title(), font);
    painter.drawText(caption,
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip,
                     title());
    for (const LineSegment& segment : GroupFrameSegments(width(), height(), caption)) {
        if (segment.pen == FramePen::None)
            continue;
        DrawLine(painter, segment.from, segment.to,
                 segment.pen == FramePen::Light ? syscolor::BtnHighlight : syscolor::BtnShadow);
    }
}

void GroupFrame::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    // The caption changes colour over a freshly painted gradient: redraw the whole
    // top-level window at once.
    if (event->type() == QEvent::EnabledChange && m_transparent) {
        if (QWidget* top = window(); top && top->isVisible())
            top->repaint();
    }
}

} // namespace kestrune
