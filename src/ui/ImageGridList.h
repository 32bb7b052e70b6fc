#pragma once
// A grid of pictures in equal cells that wraps to the control's width and scrolls by
// whole rows; one picture is picked with a click and framed in the selection colour.

#include "ui/Colors.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

#include <vector>

namespace kestrune {

struct ImageGridLayout
{
    std::vector<QRect> cells; // one per item, content coordinates
    int rows = 0;
    int columns = 0; // widest row that ended in a row break; 0 when none did
};

// Cells of `size` for `count` items in a client `clientWidth` pixels wide: a row breaks
// when the next cell would end beyond the width; the first cell of a row is always placed.
ImageGridLayout LayoutImageGrid(int count, QSize cell, int clientWidth);

// Where a picture of `image` size is drawn inside the cell at `cell` (whose size is
// `cellSize`): fitted into the cell less 20 pixels each side, keeping its proportions,
// and centred.
QRect FitPictureInCell(QSize image, const QRect& cell, QSize cellSize);

class ImageGridList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ImageGridList(QWidget* parent = nullptr);
    ~ImageGridList() override;

    void SetBackColor(QColor color);
    void SetFrameColor(QColor color);
    void SetSelectColor(QColor color);
    // Stores the cell size and repaints; the layout follows at the next AddItem or resize.
    void SetItemSize(int width, int height);
    // Appends the picture at `path`; false for an empty path or a file that is not a
    // picture (nothing is added).
    bool AddItem(const QString& path);
    // The same with the picture at twice the pixels each way (sharpPath, may be empty or
    // unreadable), drawn in the same place on screens with more than one device pixel
    // to a pixel.
    bool AddItem(const QString& path, const QString& sharpPath);
    // Empties the list and scrolls to the top; keeps the selected index (see GetCurSel).
    void RemoveAll();
    void RecalcLayout();
    // The selected index, -1 for none. After RemoveAll it may be past the end of the
    // list; every operation treats such an index as no selection.
    int GetCurSel() const;
    // Empty / null outside 0 ... count - 1.
    QString GetItemPath(int index) const;
    QImage GetItemImage(int index) const;
    // Selects `index` (when select) and scrolls it into view when its cell is cut off
    // by 20 pixels or more; -1 for an index outside the list, else 0. Sends no signal.
    int SetCurSel(int index, bool select);
    // First index at or after `start` whose path equals `path` regardless of case; -1.
    int FindItem(int start, const QString& path) const;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int FirstVisibleRow() const { return m_firstRow; }
    // The item's cell in content coordinates (unscrolled), empty outside the list.
    QRect ItemRect(int index) const;

signals:
    // A click picked this item.
    void itemClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Item
    {
        QString path;
        QImage image;
        QImage sharp;
        QRect rect;
    };

    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    QRect ScrolledRect(int index) const;
    void RepaintCell(int index);
    void SetFirstVisibleRow(int row);
    void UpdateScrollBar();
    bool IsCutOff(int index) const;

    QColor m_backColor{255, 255, 255};
    QColor m_frameColor{231, 231, 231};
    QColor m_selectColor{255, 0, 0};
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_rows = 0;
    int m_columns = 0;
    int m_firstRow = 0;
    int m_selected = -1;
    std::vector<Item> m_items;
};

} // namespace kestrune
