#pragma once
// The thumbnail list of the template chooser, with the operations the chooser uses.
// (A plain icon list until the toolkit's image list box is in place.)

#include <QColor>
#include <QListWidget>

#include <string>

namespace kestrune {

class CPictureList final : public QListWidget
{
    Q_OBJECT
public:
    explicit CPictureList(QWidget* parent = nullptr);

    void SetBackColor(QColor colour);
    void SetSelectColor(QColor colour);
    void SetItemSize(int width, int height);
    // Appends the picture; false (nothing added) when it cannot be decoded.
    bool AddItem(const std::string& path);
    void RemoveAll();
    int GetCount() const { return count(); }
    // -1 when nothing is selected.
    int GetCurSel() const;
    // Empty for an index out of range.
    std::string GetItemPath(int index) const;
    // Selects the item and scrolls it into view when asked.
    void SetCurSel(int index, bool scroll);
    // First item at or after start whose path equals path without regard to ASCII case.
    int FindItem(int start, const std::string& path) const;

signals:
    // A click hit an item.
    void pictureClicked(int index);

private:
    QSize m_itemSize{167, 135};
    int m_pendingSelection = -1; // position selected before the last RemoveAll
};

} // namespace kestrune
