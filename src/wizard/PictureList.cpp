/*
 * Shows pictures as a grid of icons without text, each item carrying its file path under kPathRole
 * for GetItemPath and FindItem. RemoveAll and AddItem work together through m_pendingSelection:
 * the first notes the selected row, the second selects that row again once it is refilled.
 */
#include "wizard/PictureList.h"

#include <QImageReader>
#include <QPixmap>

#include <algorithm>

#include "wizard/Prompter.h"

namespace kestrune {

namespace {

constexpr int kPathRole = Qt::UserRole;

// Folds only A to Z, so "A.JPG" equals "a.jpg"; other bytes must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

CPictureList::CPictureList(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    SetItemSize(m_itemSize.width(), m_itemSize.height());
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit pictureClicked(row(item)); });
}

void CPictureList::SetBackColor(QColor colour)
{
    setStyleSheet(QStringLiteral("QListWidget { background: %1; }").arg(colour.name()));
}

void CPictureList::SetSelectColor(QColor colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Highlight, colour);
    setPalette(p);
}

void CPictureList::SetItemSize(int width, int height)
{
    m_itemSize = QSize(width, height);
    // The icon is 8 pixels smaller than its cell each way: a 167 by 135 cell holds a 159 by 127
    // icon.
    setIconSize(m_itemSize - QSize(8, 8));
    setGridSize(m_itemSize);
}

bool CPictureList::AddItem(const std::string& path)
{
    QImageReader reader(wizard::ToQ(path));
    const QImage image = reader.read();
    // A skipped picture takes no row, so an index counts decoded pictures, not the paths tried.
    if (image.isNull())
        return false;
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString());
    item->setData(kPathRole, wizard::ToQ(path));
    item->setSizeHint(m_itemSize);
    addItem(item);
    // The new item is in row count() - 1. With 2 pending, the third picture added is selected; -1
    // matches no row.
    if (count() - 1 == m_pendingSelection)
        setCurrentRow(m_pendingSelection);
    return true;
}

void CPictureList::RemoveAll()
{
    // The selected position survives a refill, as the chooser expects.
    const int selected = GetCurSel();
    // The selection had to be read first, since clear() drops it.
    clear();
    m_pendingSelection = selected;
}

int CPictureList::GetCurSel() const
{
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

std::string CPictureList::GetItemPath(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return wizard::FromQ(item(index)->data(kPathRole).toString());
}

void CPictureList::SetCurSel(int index, bool scroll)
{
    // An index out of range, such as -1, serves to clear the selection.
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index);
    if (scroll)
        scrollToItem(item(index));
}

int CPictureList::FindItem(int start, const std::string& path) const
{
    // A negative start searches from the first item.
    for (int i = std::max(0, start); i < count(); ++i)
        if (EqualsNoCase(GetItemPath(i), path))
            return i;
    return -1;
}

} // namespace kestrune
