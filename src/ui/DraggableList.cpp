/*
 * Reorders the list while the mouse is still down instead of using Qt's drag and drop. The drag
 * state is one index: a left press sets it, each move onto another item updates it, and release,
 * hiding or CancelMode puts it back to -1. Moves do nothing while it is -1.
 */
#include "ui/DraggableList.h"

#include <QMouseEvent>

namespace kestrune {

DraggableList::DraggableList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void DraggableList::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        m_dragIndex = -1;
        return;
    }
    m_dragIndex = row(selected.first());
    emit selectionPressed(m_dragIndex);
}

void DraggableList::mouseMoveEvent(QMouseEvent* event)
{
    // The list never sees the moves: its own selection-follows-pointer stays off.
    event->accept();
    // The list may have shrunk since the press, so the index is checked against the current count.
    if (m_dragIndex < 0 || m_dragIndex >= count())
        return;
    const QPoint at = event->position().toPoint();
    int target = -1;
    for (int i = 0; i < count(); ++i) {
        if (visualItemRect(item(i)).contains(at)) {
            target = i;
            break;
        }
    }
    if (target < 0 || target == m_dragIndex)
        return;
    // The same item object moves, so its text and every data role go with it.
    QListWidgetItem* dragged = takeItem(m_dragIndex);
    if (!dragged) {
        m_dragIndex = -1;
        return;
    }
    // The target index was found before the item was taken out, and it is still right: dragging A
    // from 0 to 2 in A, B, C leaves B, C, and inserting at 2 gives B, C, A.
    insertItem(target, dragged);
    m_dragIndex = row(dragged);
    setCurrentItem(dragged);
}

void DraggableList::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragIndex = -1;
    QListWidget::mouseReleaseEvent(event);
}

void DraggableList::CancelMode()
{
    m_dragIndex = -1;
}

void DraggableList::hideEvent(QHideEvent* event)
{
    CancelMode();
    QListWidget::hideEvent(event);
}

} // namespace kestrune
