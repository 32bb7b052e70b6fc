#pragma once
// The titled frame around every wizard page: one slanted tab carrying the page title in
// bold, and a 3-D frame whose top edge opens under the tab, so tab and frame read as one
// shape. Nothing is filled: the page's gradient shows inside.

#include "ui/PixelLines.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace kestrune {

// At most this many characters of a tab title are shown.
inline constexpr int kTabTitleMaxChars = 127;

QString TabTitleForDisplay(const QString& title);

// Where one tab sits: left, top, right, bottom (right and bottom one past the last pixel).
struct TabItemRect
{
    int left, top, right, bottom;
};

// The nine outline points p0 ... p8 of a tab.
std::vector<QPoint> TabOutlinePoints(const TabItemRect& t);

// The outline's segments in drawing order with their pens (None: pen moved only).
// `last`: the item is the last one; `afterSelected`: it comes right after the selected one.
std::vector<LineSegment> TabOutlineSegments(const TabItemRect& t, bool selected, bool last, bool afterSelected);

// The frame's segments for a w x h control whose selected tab is `selected`.
std::vector<LineSegment> TabFrameSegments(int w, int h, const TabItemRect& selected);

class TabStrip : public QWidget
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Page set-up: padding around each title and the minimum item size, in pixels.
    void SetPadding(QSize padding);
    void SetItemSize(QSize size);
    // Inserts an item before `index` (appends when past the end); returns its index. The
    // first item becomes the selected one.
    int InsertItem(int index, const QString& text);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_selected; }
    int SetCurSel(int index);
    QString GetItemText(int index) const;
    // The item's rectangle: 20 pixels high (or the item size), as wide as its bold title
    // plus the padding on both sides, the first starting 2 pixels from the left edge.
    TabItemRect GetItemRect(int index) const;

    QFont TitleFont(bool bold) const;

signals:
    // A click selected this item.
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList m_items;
    int m_selected = -1;
    QSize m_padding{20, 20};
    QSize m_itemSize{20, 20};
};

} // namespace kestrune
