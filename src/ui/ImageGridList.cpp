/*
 * Lays out decoded pictures as a wrapping grid, paints them, and turns clicks into a selection.
 * LayoutImageGrid and FitPictureInCell do the arithmetic without widget state. Adding an item or
 * resizing runs RecalcLayout, which stores the cells in unscrolled content coordinates and refits
 * the scroll bar; painting and hit testing then apply the scroll offset, m_firstRow times the cell
 * height. The scroll bar counts rows, not pixels, and both its handler and SetFirstVisibleRow
 * write m_firstRow.
 */
#include "ui/ImageGridList.h"
#include "ui/LayoutHelpers.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kestrune {

// Walks one cell across the width and wraps it. For 5 cells of 100 x 80 in 250 pixels the third
// would end at 300, so a row holds 2, giving 3 rows and 2 columns; a single item there never wraps
// and leaves columns at 0.
ImageGridLayout LayoutImageGrid(int count, QSize cellSize, int clientWidth)
{
    ImageGridLayout layout;
    int countInRow = 0;
    QRect cell(0, 0, cellSize.width(), cellSize.height());
    for (int i = 0; i < count; ++i) {
        layout.cells.push_back(cell);
        // Rows are counted when a cell lands at the left edge, not at the wrap, so a full last row
        // adds no empty row after it.
        if (cell.x() == 0)
            ++layout.rows;
        cell.translate(cellSize.width(), 0);
        ++countInRow;
        if (cell.x() + cell.width() > clientWidth) {
            cell.moveTo(0, cell.y() + cellSize.height());
            layout.columns = std::max(layout.columns, countInRow);
            countInRow = 0;
        }
    }
    return layout;
}

QRect FitPictureInCell(QSize image, const QRect& cell, QSize cellSize)
{
    // A 20-pixel margin all round the picture, inside the cell.
    const QRect area(cell.topLeft(), cellSize);
    // A 200 x 100 picture in a 140 x 120 cell has 100 x 80 to fill and becomes 100 x 50, 35 pixels
    // below the cell's top.
    return FitKeepingAspect(image, area.adjusted(20, 20, -20, -20));
}

ImageGridList::ImageGridList(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // A bar that is always shown keeps the viewport width, and with it the number of columns, from
    // changing as rows come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setEnabled(false);
    verticalScrollBar()->setRange(0, 0);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_firstRow) {
            m_firstRow = value;
            viewport()->update();
        }
    });
}

ImageGridList::~ImageGridList()
{
    RemoveAll();
}

void ImageGridList::SetBackColor(QColor color)
{
    m_backColor = color;
}

void ImageGridList::SetFrameColor(QColor color)
{
    m_frameColor = color;
}

void ImageGridList::SetSelectColor(QColor color)
{
    m_selectColor = color;
}

void ImageGridList::SetItemSize(int width, int height)
{
    m_cellWidth = width;
    m_cellHeight = height;
    viewport()->update();
}

bool ImageGridList::AddItem(const QString& path)
{
    return AddItem(path, QString());
}

bool ImageGridList::AddItem(const QString& path, const QString& sharpPath)
{
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    QImage image = reader.read();
    // A failed read returns before the list changes. A sharp picture that fails to load is no
    // error: it stays null and painting uses the plain one.
    if (image.isNull())
        return false;
    QImage sharp;
    if (!sharpPath.isEmpty())
        sharp = QImageReader(sharpPath).read();
    m_items.push_back({path, std::move(image), std::move(sharp), QRect()});
    RecalcLayout();
    viewport()->update();
    return true;
}

void ImageGridList::RemoveAll()
{
    m_items.clear();
    m_firstRow = 0;
}

void ImageGridList::RecalcLayout()
{
    const ImageGridLayout layout = LayoutImageGrid(GetCount(), QSize(m_cellWidth, m_cellHeight), viewport()->width());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i].rect = layout.cells[i];
    m_rows = layout.rows;
    m_columns = layout.columns;
    UpdateScrollBar();
}

void ImageGridList::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    // Changing the range can move the value; with signals blocked this does not reach the
    // valueChanged handler and alter m_firstRow.
    const QSignalBlocker block(bar);
    if (m_rows <= 1) {
        bar->setRange(0, 0);
        bar->setEnabled(false);
        return;
    }
    bar->setRange(0, m_rows - 1);
    bar->setPageStep(1);
    bar->setSingleStep(1);
    // The thumb shows the row the view is at, so it never disagrees with the pictures.
    bar->setValue(std::clamp(m_firstRow, 0, m_rows - 1));
    bar->setEnabled(true);
}

int ImageGridList::GetCurSel() const
{
    return m_selected;
}

QString ImageGridList::GetItemPath(int index) const
{
    return IsValidIndex(index) ? m_items[static_cast<std::size_t>(index)].path : QString();
}

QImage ImageGridList::GetItemImage(int index) const
{
    return IsValidIndex(index) ? m_items[static_cast<std::size_t>(index)].image : QImage();
}

QRect ImageGridList::ItemRect(int index) const
{
    return IsValidIndex(index) ? m_items[static_cast<std::size_t>(index)].rect : QRect();
}

QRect ImageGridList::ScrolledRect(int index) const
{
    return ItemRect(index).translated(0, -m_firstRow * m_cellHeight);
}

void ImageGridList::RepaintCell(int index)
{
    if (IsValidIndex(index))
        viewport()->update(ScrolledRect(index));
}

// The 20 pixels match the margin under the picture, so a cell that loses fewer at the bottom loses
// none of its picture. In a viewport 200 high, an unscrolled cell from 160 to 240 counts as cut
// off, since 220 >= 200.
bool ImageGridList::IsCutOff(int index) const
{
    const QRect r = ItemRect(index);
    return r.y() + r.height() - 20 - m_firstRow * m_cellHeight >= viewport()->height();
}

void ImageGridList::SetFirstVisibleRow(int row)
{
    m_firstRow = row;
    const QSignalBlocker block(verticalScrollBar());
    verticalScrollBar()->setValue(row);
    viewport()->update();
}

int ImageGridList::SetCurSel(int index, bool select)
{
    if (!IsValidIndex(index))
        return -1;
    // Queues the old cell while its index is still known; the painting happens later, with the new
    // selection in place.
    RepaintCell(m_selected);
    if (!select)
        return 0;
    m_selected = index;
    // With no completed row the column count is 0: there is no row to scroll to.
    if (IsCutOff(index) && m_columns > 0)
        SetFirstVisibleRow(index / m_columns);
    else
        RepaintCell(index);
    return 0;
}

int ImageGridList::FindItem(int start, const QString& path) const
{
    for (int i = std::max(0, start); i < GetCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)].path.compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ImageGridList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    painter.fillRect(client, m_backColor);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSize cellSize(m_cellWidth, m_cellHeight);
    for (int i = 0; i < GetCount(); ++i) {
        const QRect r = ScrolledRect(i);
        if (!r.intersects(client))
            continue;
        const Item& item = m_items[static_cast<std::size_t>(i)];
        painter.setClipRect(client);
        const QRect d = FitPictureInCell(item.image.size(), r, cellSize);
        // The cell is laid out by the 1x picture; the sharp one only fills it more finely.
        const bool sharp = !item.sharp.isNull() && devicePixelRatioF() > 1.0;
        if (!d.isEmpty())
            painter.drawImage(d, sharp ? item.sharp : item.image);
        // The frame sits 10 pixels inside the cell, halfway into the picture's margin; a cell of
        // 20 pixels or less either way has no room for it.
        const QRect frame = r.adjusted(10, 10, -10, -10);
        const QColor colour = i == m_selected ? m_selectColor : m_frameColor;
        if (frame.width() > 0 && frame.height() > 0) {
            painter.fillRect(QRect(frame.x(), frame.y(), frame.width(), 1), colour);
            painter.fillRect(QRect(frame.x(), frame.y(), 1, frame.height()), colour);
            painter.fillRect(QRect(frame.x() + frame.width() - 1, frame.y(), 1, frame.height()), colour);
            painter.fillRect(QRect(frame.x(), frame.y() + frame.height() - 1, frame.width(), 1), colour);
        }
        painter.setClipping(false);
    }
}

void ImageGridList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
    viewport()->update();
}

void ImageGridList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    RepaintCell(m_selected);
    // A click that hits no cell leaves nothing selected and emits nothing.
    m_selected = -1;
    // Cells are stored unscrolled: with row 1 on top and cells 80 high, a click at y 30 is tested
    // at 110.
    const QPoint at = event->position().toPoint() + QPoint(0, m_firstRow * m_cellHeight);
    int hit = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (ItemRect(i).contains(at)) {
            hit = i;
            break;
        }
    }
    if (hit < 0)
        return;
    m_selected = hit;
    // A click on a cut-off cell moves the view down by one row at most, while SetCurSel puts the
    // item's own row on top.
    if (IsCutOff(hit))
        SetFirstVisibleRow(std::min(m_firstRow + 1, std::max(0, m_rows - 1)));
    else
        RepaintCell(hit);
    // Sent last, so a slot already reads the new index from GetCurSel.
    emit itemClicked(hit);
}

// Accepting the event here and on release keeps it from passing on to the parent widget.
void ImageGridList::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ImageGridList::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace kestrune
