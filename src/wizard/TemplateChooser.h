#pragma once
// The template chooser inside page 3: a large preview on the left, the thumbnails of
// the templates for the chosen width in a scrolling picture list on the right.

#include <QColor>

#include <string>

#include "ui/GradientDialog.h"

namespace kestrune {

class ImageGridList;

class TemplateChooser final : public GradientDialog
{
    Q_OBJECT
public:
    // templatesFolder: where the thumbnails are listed (a separator is appended).
    TemplateChooser(const std::string& templatesFolder, QWidget* parent);

    // Lists the catalogue's thumbnails for pages this wide (ListTemplateThumbnails).
    void ShowTemplatesForWidth(int width);
    void FillList();
    // Selects the item with this path (compared without regard to case) and previews it;
    // without such an item the preview goes blank and the list keeps its selection.
    void SelectItemByPath(const std::string& path);
    // Empty when nothing is selected.
    std::string GetSelectedPath() const;
    const std::string& Folder() const { return m_templatesFolder; }
    int PreviewIndex() const { return m_previewIndex; }
    ImageGridList* List() const { return m_list; }

public slots:
    void accept() override {}
    void reject() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnListNotify();

    std::string m_templatesFolder;
    int m_width = 0; // nothing is listed before a width is chosen
    ImageGridList* m_list = nullptr;
    QWidget* m_previewArea = nullptr;
    int m_previewIndex = -1;
    int m_previewWidth = 324;
    QColor m_backColor{178, 178, 178};
};

} // namespace kestrune
