// Renders every control of the toolkit and the About box to PNG files, for a look by eye:
//   ui_screenshots OUTPUT_FOLDER
// Run by scripts/screenshot-controls.

#include "res/StringTable.h"
#include "support/Controls.h"
#include "ui/AboutDialog.h"
#include "ui/BitmapButton.h"
#include "ui/DialogBuilder.h"
#include "ui/DraggableList.h"
#include "ui/GradientDialog.h"
#include "ui/GroupFrame.h"
#include "ui/ImageGridList.h"
#include "ui/PictureBrowseDialog.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kestrune;

namespace {

// Set once by main before the first picture is rendered, and read by Save.
QString g_out;

// Grabs the widget with its children as it looks at this moment, so the caller must have put it in
// the wanted state and let it paint first.
void Save(QWidget& w, const QString& name, int scale = 1)
{
    QImage image = w.grab().toImage();
    // Fast scaling copies pixels without smoothing, so at scale 4 each one becomes a sharp 4 by 4
    // block and single-pixel edges can be judged.
    if (scale > 1)
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    image.save(path);
    std::printf("%s\n", qPrintable(path));
}

// A wizard page as the wizard shows it: built from its template, tab titled.
void RenderPage(int templateId, int titleId, const QString& name)
{
    GradientDialog frame;
    auto* page = new GradientDialog(&frame, true);
    BuildDialog(page, templateId);
    // Template 113 has its tab strip under another control id than the other pages. If none is
    // found, the page is still rendered, without a title.
    if (auto* tab = FindControlAs<TabStrip>(page, templateId == 113 ? 1021 : 1001))
        tab->InsertItem(0, LoadResString(static_cast<res::StringId>(titleId)));
    page->move(0, 0);
    frame.resize(page->size());
    // Nothing runs these dialogs through exec, so their set-up is called by hand, after the
    // controls exist and the frame has the size of the page.
    frame.OnInitDialog();
    page->OnInitDialog();
    frame.show();
    // Runs the event loop for a moment so that the show and paint events are handled before the
    // grab.
    QTest::qWait(20);
    Save(frame, name);
}

void RenderButtons()
{
    GradientDialog dialog;
    dialog.resize(420, 60);
    const char* captions[] = {"Normal", "Hover", "Pressed", "Disabled"};
    BitmapButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = BitmapButton::CreateStandard(&dialog);
        buttons[i]->setText(QString::fromLatin1(captions[i]));
        // Buttons of 88 pixels at steps of 100 leave gaps of 12; the last one ends at 12 + 300 +
        // 88 = 400, inside the 420 of the dialog.
        buttons[i]->setGeometry(12 + i * 100, 17, 88, 26);
        buttons[i]->Attach();
    }
    dialog.OnInitDialog();
    dialog.show();
    QTest::qWait(20);
    QTest::mouseMove(buttons[1], QPoint(40, 10));
    // The button is held down across both Save calls, as each of them grabs the dialog anew.
    QTest::mousePress(buttons[2], Qt::LeftButton, {}, QPoint(40, 10));
    buttons[3]->EnableWindow(false);
    Save(dialog, QStringLiteral("buttons"));
    Save(dialog, QStringLiteral("buttons-x4"), 4);
    QTest::mouseRelease(buttons[2], Qt::LeftButton, {}, QPoint(40, 10));
    // A widget that still held the mouse would take the mouse events meant for the windows
    // rendered next.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void RenderGroupsAndTabs()
{
    GradientDialog dialog;
    dialog.resize(520, 260);
    auto* tab = new TabStrip(&dialog);
    tab->setGeometry(12, 11, 496, 236);
    tab->InsertItem(0, QStringLiteral("Customize Title Page"));
    auto* group = new GroupFrame(QStringLiteral("&Title"), &dialog);
    group->setGeometry(40, 60, 200, 80);
    group->SetColors(Qt::black, Qt::black, true);
    auto* empty = new GroupFrame(QString(), &dialog);
    empty->setGeometry(260, 60, 200, 80);
    empty->SetColors(Qt::black, Qt::black, true);
    auto* disabled = new GroupFrame(QStringLiteral("Disabled group"), &dialog);
    disabled->setGeometry(40, 160, 200, 60);
    disabled->SetColors(Qt::black, Qt::black, true);
    disabled->setEnabled(false);
    dialog.OnInitDialog();
    dialog.show();
    QTest::qWait(20);
    Save(dialog, QStringLiteral("groups-and-tab"));
    Save(dialog, QStringLiteral("groups-and-tab-x3"), 3);
}

// Paints a numbered picture with its own gradient. The hue moves 47 degrees per picture and wraps
// at 360: picture 4 runs from 188 to 308.
QString MakePicture(const QTemporaryDir& dir, int i, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv((i * 47 + 120) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Design %1").arg(i + 1));
    // The painter has to be finished before the image is saved.
    p.end();
    const QString path = dir.filePath(QStringLiteral("thumb%1.png").arg(i));
    image.save(path);
    return path;
}

// Also leaves thumb0.png to thumb4.png in the folder, which RenderBrowse uses afterwards.
void RenderImageList(const QTemporaryDir& dir)
{
    ImageGridList box;
    box.SetBackColor(QColor(178, 178, 178));
    box.SetSelectColor(QColor(0, 0, 0));
    box.SetItemSize(167, 135);
    box.show();
    box.resize(334, 300);
    box.resize(QSize(334, 300) + (box.size() - box.viewport()->size()));
    // Wide, tall and square shapes show how each is fitted. In two columns they make three rows,
    // of which a height of 300 shows two and 30 pixels of the third.
    const QSize sizes[] = {{200, 150}, {160, 240}, {300, 100}, {200, 200}, {240, 180}};
    for (int i = 0; i < 5; ++i)
        box.AddItem(MakePicture(dir, i, sizes[i]));
    box.SetCurSel(1, true);
    QTest::qWait(20);
    Save(box, QStringLiteral("image-list"));
}

void RenderDragList()
{
    GradientDialog dialog;
    dialog.resize(300, 160);
    auto* list = new DraggableList(&dialog);
    list->setGeometry(12, 12, 276, 136);
    list->addItems(
        {QStringLiteral("Holiday at the sea"), QStringLiteral("Birthday party"), QStringLiteral("Garden in spring")});
    list->setCurrentRow(1);
    dialog.OnInitDialog();
    dialog.show();
    QTest::qWait(20);
    Save(dialog, QStringLiteral("drag-list"));
}

void RenderBrowse(const QTemporaryDir& dir)
{
    PictureBrowseDialog dialog(QString(), QStringLiteral("Pictures|*.jpg;*.jpeg;*.gif;*.bmp;*.png||"));
    dialog.setDirectory(dir.path());
    dialog.resize(760, 420);
    dialog.show();
    // Passes the file straight to the handler, with no click in the file list. The picture exists
    // only if RenderImageList ran before with the same folder.
    dialog.OnFileNameChange(dir.filePath(QStringLiteral("thumb2.png")));
    QTest::qWait(50);
    Save(dialog, QStringLiteral("browse-dialog"));
}

void RenderAbout()
{
    AboutDialog about;
    about.show();
    QTest::qWait(20);
    Save(about, QStringLiteral("about"));
    Save(about, QStringLiteral("about-x2"), 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    // Arguments arrive in the local 8-bit encoding, so a folder name with accents needs this
    // conversion.
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    // Shared by the next calls and deleted with its pictures when main returns. RenderImageList
    // must come before RenderBrowse.
    QTemporaryDir dir;
    RenderButtons();
    RenderGroupsAndTabs();
    RenderImageList(dir);
    RenderDragList();
    RenderBrowse(dir);
    RenderAbout();
    RenderPage(103, res::IDS_TAB_TEMPLATE_SIZE, QStringLiteral("page-template-size"));
    RenderPage(105, res::IDS_TAB_TITLE_PAGE, QStringLiteral("page-title"));
    RenderPage(135, res::IDS_TAB_ADD_VIDEOS, QStringLiteral("page-videos"));
    RenderPage(113, res::IDS_TAB_CREATE_WEBSITE, QStringLiteral("page-website"));
    return 0;
}
