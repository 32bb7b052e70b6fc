#pragma once
// A single-selection list whose items the user reorders by dragging: press on an item
// and move over another, and the pressed item takes that place at once, carrying its
// text and item data (Qt::UserRole and any other role) with it.

#include <QListWidget>

namespace kestrune {

class DraggableList : public QListWidget
{
    Q_OBJECT

public:
    explicit DraggableList(QWidget* parent = nullptr);

    // Index of the item being dragged, -1 when no drag is in progress.
    int DragIndex() const { return m_dragIndex; }

    // Mouse tracking cancelled by the window system: the drag ends.
    void CancelMode();

signals:
    // A press selected this item (sent after the list updated its selection).
    void selectionPressed(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_dragIndex = -1;
};

} // namespace kestrune
