/*
 * Shows the design thumbnails for one site width in a list, with a larger preview of the chosen
 * one beside it. A click or a selection by path sets the preview index and asks for a repaint;
 * paintEvent then finds the picture from that index. The list holds the thumbnail paths, and the
 * selected one is what callers get back.
 */
#include "wizard/TemplateChooser.h"

#include "res/ControlIds.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "base/PathUtil.h"
#include "site/TemplateCatalogue.h"
#include "ui/Colors.h"
#include "ui/DialogBuilder.h"
#include "ui/ImageGridList.h"
#include "ui/LayoutHelpers.h"
#include "ui/Prompter.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

namespace ids = res::ctl::chooser;
namespace dlg = res::dlg;

namespace {

// Gives a null image when the file is missing or cannot be decoded; paintEvent relies on that for
// its fallbacks.
QImage LoadPicture(const std::string& path)
{
    QImageReader reader(ToQ(path));
    return reader.read();
}

} // namespace

TemplateChooser::TemplateChooser(const std::string& templatesFolder, QWidget* parent)
    : GradientDialog(parent, true), m_templatesFolder(AppendSeparator(templatesFolder))
{
    // QDialog makes itself a window unless told otherwise; the chooser lives inside page 3.
    if (isWindow())
        setWindowFlags(Qt::Widget);
    // The override puts an ImageGridList where the template has its list control, so the typed
    // lookup below finds one under the same id.
    wizard::BuildFromTemplate(
        this, dlg::kTemplateChooser,
        DialogBuilder().Override(
            ids::kList, [](const res::ControlTemplate&, QWidget* p) -> QWidget* { return new ImageGridList(p); }));
    m_list = Control<ImageGridList>(this, ids::kList);
    m_previewArea = Control<QWidget>(this, ids::kPreview);
    m_list->SetBackColor(QColor(178, 178, 178));
    m_list->SetSelectColor(QColor(0, 0, 0));
    m_list->SetItemSize(167, 135);
    connect(m_list, &ImageGridList::itemClicked, this, &TemplateChooser::OnListNotify);
    FillList();
}

void TemplateChooser::ShowTemplatesForWidth(int width)
{
    m_width = width;
    FillList();
}

void TemplateChooser::FillList()
{
    // Emptied before the width is checked, so a width of zero or less leaves an empty list.
    m_list->RemoveAll();
    if (m_width <= 0)
        return;
    for (const std::string& thumbnail : ListTemplateThumbnails(m_templatesFolder, m_width))
        m_list->AddItem(ToQ(thumbnail), ToQ(DoubledPicturePath(thumbnail)));
}

void TemplateChooser::SelectItemByPath(const std::string& path)
{
    // A path that is not in the list gives -1, which paintEvent takes as no preview.
    const int index = m_list ? m_list->FindItem(0, ToQ(path)) : -1;
    if (index >= 0)
        m_list->SetCurSel(index, true);
    m_previewIndex = index;
    update();
}

std::string TemplateChooser::GetSelectedPath() const
{
    if (!m_list || m_list->GetCurSel() < 0)
        return {};
    return FromQ(m_list->GetItemPath(m_list->GetCurSel()));
}

void TemplateChooser::OnListNotify()
{
    m_previewIndex = m_list->GetCurSel();
    RedrawBackground(true);
    update();
}

void TemplateChooser::resizeEvent(QResizeEvent* event)
{
    GradientDialog::resizeEvent(event);
    // A resize may arrive before the constructor has looked up the two controls.
    if (!m_list || !m_previewArea)
        return;
    const QRect r = rect();
    m_previewArea->setGeometry(0, 0, m_previewWidth, r.height());
    // With a preview 200 wide in a chooser 600 wide, the list starts at 210 and is 390 wide; below
    // 210 its width stays at 0.
    m_list->setGeometry(m_previewWidth + 10, 0, std::max(0, r.width() - m_previewWidth - 10), r.height());
}

void TemplateChooser::paintEvent(QPaintEvent* event)
{
    GradientDialog::paintEvent(event);
    if (!m_previewArea)
        return;
    QPainter p(this);
    const QRect area = m_previewArea->geometry();
    p.fillRect(area, m_backColor);
    // Two sunken one-pixel frames around the area.
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    for (int k = 1; k <= 2; ++k) {
        // For k = 1 the top and left lines lie one pixel outside the area and the others on its
        // last row and column; k = 2 is one pixel further out on each side.
        const QRect f = area.adjusted(-k, -k, k - 1, k - 1);
        p.setPen(shadow);
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(light);
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    }
    if (m_previewIndex < 0 || !m_list)
        return;
    const std::string item = FromQ(m_list->GetItemPath(m_previewIndex));
    if (item.empty())
        return;
    // The thumbnail itself stands in when its preview cannot be read. shown follows the picture in
    // use, so the 2x name below is derived from the right file.
    std::string shown = PreviewPathForThumbnail(item);
    QImage picture = LoadPicture(shown);
    if (picture.isNull()) {
        shown = item;
        picture = LoadPicture(item);
    }
    if (picture.isNull() || picture.height() == 0)
        return;
    // A margin of 14 pixels on each side: an area of 300 by 200 leaves 272 by 172 for the picture.
    const QRect inner = area.adjusted(14, 14, -14, -14);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    // Placed by the 1x picture, drawn from the 2x one where the screen has the pixels.
    const QRect target = FitKeepingAspect(picture.size(), inner);
    // target is already fixed, so the 2x picture adds detail without moving or resizing anything;
    // if it cannot be read, the 1x one is drawn.
    if (devicePixelRatioF() > 1.0) {
        const QImage sharp = LoadPicture(DoubledPicturePath(shown));
        if (!sharp.isNull())
            picture = sharp;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
}

} // namespace kestrune
