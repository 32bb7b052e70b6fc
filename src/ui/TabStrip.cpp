/*
 * Lays out and paints slanted tabs above a 3-D frame and lets a left click choose a tab.
 * GetItemRect is the one source of tab geometry, shared by painting and hit testing. The free
 * functions turn a rectangle into line segments with pens, and paintEvent draws these, the frame
 * first and the selected tab last. m_selected is -1 while there are no items and a valid index
 * from the first insertion on.
 */
#include "ui/TabStrip.h"

#include "ui/Colors.h"
#include "ui/Display.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kestrune {

QString TabTitleForDisplay(const QString& title)
{
    return title.left(kTabTitleMaxChars);
}

// For {2, 0, 142, 20} h2 is 10: the top runs from (2,0) to (132,0), and the slant goes through
// (142,10) down to (152,20). The foot thus reaches h2 pixels past t.right, and p8 repeats p0 to
// close the outline.
std::vector<QPoint> TabOutlinePoints(const TabItemRect& t)
{
    const int h2 = (t.bottom - t.top) / 2;
    return {
        QPoint(t.left, t.top),          QPoint(t.right - h2, t.top), QPoint(t.right, t.top + h2),
        QPoint(t.right + h2, t.bottom), QPoint(t.right, t.bottom),   QPoint(t.left + h2, t.bottom),
        QPoint(t.left, t.bottom),       QPoint(t.left, t.top + h2),  QPoint(t.left, t.top),
    };
}

std::vector<LineSegment> TabOutlineSegments(const TabItemRect& t, bool selected, bool last, bool afterSelected)
{
    const std::vector<QPoint> p = TabOutlinePoints(t);
    constexpr FramePen L = FramePen::Light;
    constexpr FramePen D = FramePen::Dark;
    constexpr FramePen N = FramePen::None;
    // An unselected tab with another after it leaves its lower slant undrawn; the selected tab and
    // the last one show it in full.
    const FramePen lowerSlant = (selected || last) ? D : N;
    const FramePen innerSlant = selected ? FramePen::Shadow : lowerSlant;
    // The selected tab has no foot line, which leaves it open towards the frame below.
    const FramePen footMiddle = selected ? N : L;
    const FramePen footLeft = (selected || afterSelected) ? N : L;
    // Right after the selected tab, the lower left edge and left foot are left out, next to where
    // the selected tab's slant comes down.
    const FramePen leftLower = afterSelected && !selected ? N : L;
    return {
        {p[0], p[1], L},
        {p[1], p[2], D},
        {p[2], p[3], lowerSlant},
        {QPoint(p[1].x(), p[1].y() + 1), QPoint(p[3].x() - 1, p[3].y()), innerSlant},
        {QPoint(p[3].x() - 1, t.bottom), p[4], N},
        {p[4], p[5], footMiddle},
        {p[5], p[6], footLeft},
        {p[6], p[7], leftLower},
        {p[7], p[8], L},
    };
}

// For w 300, h 200 and s {2, 0, 142, 20} the top edge at y 20 is left open from x 2 to 152, as
// wide as the selected tab with its slanted foot, and goes on in light to x 299. The piece left of
// the tab has no length here, since the first tab starts at the frame's own left edge.
std::vector<LineSegment> TabFrameSegments(int w, int h, const TabItemRect& s)
{
    const int h2 = (s.bottom - s.top) / 2;
    const int left = 2;
    const int top = s.bottom;
    const int right = w - 1;
    const int bottom = h - 1;
    using P = QPoint;
    return {
        {P(left, bottom), P(left, top), FramePen::Light},       {P(left, top), P(s.left, top), FramePen::Light},
        {P(s.left, top), P(s.right + h2, top), FramePen::None}, {P(s.right + h2, top), P(right, top), FramePen::Light},
        {P(right, top), P(right, bottom), FramePen::Dark},      {P(right, bottom), P(left, bottom), FramePen::Dark},
    };
}

TabStrip::TabStrip(QWidget* parent) : QWidget(parent)
{
    setFont(DialogFont());
    setFocusPolicy(Qt::NoFocus);
}

void TabStrip::SetPadding(QSize padding)
{
    m_padding = padding;
    update();
}

void TabStrip::SetItemSize(QSize size)
{
    m_itemSize = size;
    update();
}

int TabStrip::InsertItem(int index, const QString& text)
{
    // A negative index inserts at the front and one past the end appends, so the returned position
    // can differ from the one asked for.
    const int at = std::clamp(index, 0, GetItemCount());
    m_items.insert(at, text);
    if (m_selected < 0)
        m_selected = 0;
    else if (at <= m_selected && GetItemCount() > 1)
        ++m_selected;
    update();
    return at;
}

int TabStrip::SetCurSel(int index)
{
    const int previous = m_selected;
    // Returns -1 and changes nothing for a bad index. On success the previous index is returned
    // and selectionChanged is not emitted; that signal is for clicks.
    if (index < 0 || index >= GetItemCount())
        return -1;
    m_selected = index;
    update();
    return previous;
}

QString TabStrip::GetItemText(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    return m_items[index];
}

QFont TabStrip::TitleFont(bool bold) const
{
    QFont f = font();
    f.setBold(bold);
    return f;
}

TabItemRect TabStrip::GetItemRect(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {0, 0, 0, 0};
    // Measured in bold for every tab, selected or not, so that tabs keep their width and place
    // when the selection moves.
    const QFontMetrics bold(TitleFont(true));
    int left = 2;
    TabItemRect r{};
    for (int i = 0; i <= index; ++i) {
        // Just the first line of a title counts for the width. With the default padding, a 100
        // pixel title gives 140, so the first tab spans 2 to 142 and the next starts at 152.
        const int textWidth = bold.horizontalAdvance(TabTitleForDisplay(m_items[i]).section(QLatin1Char('\n'), 0, 0));
        const int width = std::max(m_itemSize.width(), textWidth + 2 * m_padding.width());
        r = {left, 0, left + width, std::max(20, m_itemSize.height())};
        // The next tab starts where this one's foot ends.
        left = r.right + (r.bottom - r.top) / 2;
    }
    return r;
}

void TabStrip::paintEvent(QPaintEvent*)
{
    // Without a selected item there is no tab to open the frame under, so an empty strip paints
    // nothing, not even the frame.
    if (m_selected < 0 || m_selected >= GetItemCount())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto colourOf = [](FramePen pen) {
        switch (pen) {
        case FramePen::Light:
            return syscolor::BtnHighlight;
        case FramePen::Dark:
            return syscolor::DkShadow3D;
        case FramePen::Shadow:
            return syscolor::BtnShadow;
        case FramePen::None:
            break;
        }
        return QColor();
    };
    auto draw = [&](const std::vector<LineSegment>& segments) {
        for (const LineSegment& s : segments) {
            if (s.pen != FramePen::None)
                DrawLine(painter, s.from, s.to, colourOf(s.pen));
        }
    };

    draw(TabFrameSegments(width(), height(), GetItemRect(m_selected)));

    const int n = GetItemCount();
    auto drawItem = [&](int i) {
        const TabItemRect t = GetItemRect(i);
        const bool selected = i == m_selected;
        draw(TabOutlineSegments(t, selected, i == n - 1, i == m_selected + 1));
        painter.setFont(TitleFont(selected));
        painter.setPen(syscolor::BtnText);
        const QRect textRect(t.left + 1, t.top + 4, t.right - t.left, t.bottom - t.top);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip | Qt::TextShowMnemonic,
                         TabTitleForDisplay(m_items[i]));
    };
    for (int i = 0; i < n; ++i) {
        if (i != m_selected)
            drawItem(i);
    }
    // Drawn last so that its lines lie over those of its neighbours where they meet.
    drawItem(m_selected);
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        for (int i = 0; i < GetItemCount(); ++i) {
            const TabItemRect t = GetItemRect(i);
            // The slanted foot right of t.right is not part of the target: a click in the gap
            // between two tabs selects neither.
            if (pos.x() >= t.left && pos.x() < t.right && pos.y() >= t.top && pos.y() < t.bottom) {
                if (i != m_selected) {
                    // Stored before the signal goes out, so a slot that calls GetCurSel already
                    // sees the new index.
                    m_selected = i;
                    emit selectionChanged(i);
                }
                break;
            }
        }
    }
    QWidget::mousePressEvent(event);
    // The whole wizard frame is repainted at once so the page behind the tab is fresh.
    if (QWidget* top = window(); top && top->isVisible())
        top->repaint();
}

} // namespace kestrune
