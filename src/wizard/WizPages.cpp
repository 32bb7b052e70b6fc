/*
 * Builds the seven wizard pages from dialog templates and moves data between their controls and
 * the project record they all share. The base constructor creates the controls; a derived
 * constructor then sets up the tab and layout, connects its signals and, where the page shows
 * fields of the record, fills them with updateData(false). What the user types or picks stays in
 * the controls until updateData(true) copies it to the record, so code that needs current values
 * has to run that first or read the control itself. Controls are found by their numeric template
 * id, and a lookup may give null, which the pages test before use. File choices and messages go
 * through the prompter.
 */
#include "wizard/WizPages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTextEdit>

#include "project/PathUtil.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "site/PathHelpers.h"
#include "site/TemplateCatalogue.h"
#include "ui/DialogBuilder.h"
#include "ui/LayoutHelpers.h"
#include "ui/ListBoxDragable.h"
#include "ui/Resources.h"
#include "ui/StaticWithColor.h"
#include "ui/TabCtrlCustom.h"
#include "wizard/BuildHelpers.h"
#include "wizard/DravellinDlg.h"
#include "wizard/MenuChoicePage.h"
#include "wizard/SelectVideoFileDialog.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

namespace {

// Multi-line edits keep lines separated by CR LF in the record, "\n" in the control.
QString MultiLineText(QWidget* w)
{
    // The class behind a text field is tested at run time, as the caller knows only a QWidget.
    // qobject_cast passes null through, so a missing control reads as empty text.
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text();
    return {};
}

void SetMultiLineText(QWidget* w, const QString& text)
{
    // Plain text setters, so that a description containing tags is shown literally and not
    // interpreted as rich text.
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(text);
}

// Checks the radio button of index (first, second), or neither for any other index.
void SetRadioIndex(QRadioButton* first, QRadioButton* second, int index)
{
    // An exclusive group never lets its last checked button go; "neither" needs it loosened.
    for (QRadioButton* b : {first, second}) {
        if (!b)
            continue;
        // Exclusivity belongs to the QButtonGroup if the button is in one, otherwise to the
        // button's own autoExclusive flag. Whichever applies is remembered, loosened for the
        // change and put back.
        QButtonGroup* group = b->group();
        const bool exclusive = group ? group->exclusive() : b->autoExclusive();
        if (group)
            group->setExclusive(false);
        else
            b->setAutoExclusive(false);
        // With index 1 the first pass unchecks first and the second pass checks second; with index
        // -1 both passes uncheck.
        b->setChecked((b == first && index == 0) || (b == second && index == 1));
        if (group)
            group->setExclusive(exclusive);
        else
            b->setAutoExclusive(exclusive);
    }
}

// Counterpart of SetRadioIndex: -1 stands for neither button checked, which includes both being
// missing.
int RadioIndex(QRadioButton* first, QRadioButton* second)
{
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}

// Item data slot in which CWizPage5 keeps an entry's path; the item's text is its title.
constexpr int kFileDataRole = Qt::UserRole;

} // namespace

// ---------------------------------------------------------------------------------------

CWizPageBase::CWizPageBase(int templateId, int titleStringId, CProject& project, wizard::IPrompter& prompter,
                           QWidget* parent, const DialogBuilder& builder)
    : CGradientDialog(parent, true), m_project(project), m_prompter(prompter), m_titleStringId(titleStringId)
{
    // QDialog makes itself a window unless told otherwise; a page lives inside the frame.
    if (isWindow())
        setWindowFlags(Qt::Widget);
    // The controls exist once this returns, so derived constructors can use Ctl, setUpPage and
    // updateData in their bodies.
    wizard::BuildFromTemplate(this, templateId, builder);
}

void CWizPageBase::setUpPage(int tabId, std::initializer_list<int> groupIds, std::initializer_list<int> keepSizeIds)
{
    setUpTab(tabId);
    for (int id : groupIds)
        if (auto* g = Ctl<CStaticWithColor>(id))
            g->SetColors(0, 0, true);
    // Positions and sizes are handled in separate passes so that the controls in keepSizeIds are
    // still moved, though not resized.
    NormalizeDpiLayout(this, NDL_POSITION);
    NormalizeDpiLayout(this, NDL_SIZE, std::vector<int>(keepSizeIds));
}

void CWizPageBase::setUpTab(int tabId)
{
    if (auto* tab = Ctl<CTabCtrlCustom>(tabId)) {
        tab->SetPadding(QSize(20, 20));
        tab->SetItemSize(QSize(20, 20));
        // The page title is the label of this single tab. CWizPage3 also needs the tab for
        // measuring, since it asks for the rectangle of item 0.
        tab->InsertItem(0, LoadResString(m_titleStringId));
    }
}

// ---------------------------------------------------------------------------------------

CWizPage1::CWizPage1(CProject& project, wizard::IPrompter& prompter, QWidget* parent)
    : CWizPageBase(195, res::IDS_TAB_CREATE_PROJECT, project, prompter, parent)
{
    setUpPage(1001, {1003}, {1002});
    if (auto* b = Ctl<QRadioButton>(1040))
        connect(b, &QAbstractButton::clicked, this, &CWizPage1::onNewProject);
    if (auto* b = Ctl<QRadioButton>(1041))
        connect(b, &QAbstractButton::clicked, this, &CWizPage1::onOpenExisting);
    if (auto* b = Ctl<QAbstractButton>(1017))
        connect(b, &QAbstractButton::clicked, this, &CWizPage1::onBrowse);
    updateData(false);
}

void CWizPage1::updateData(bool fromControls)
{
    auto* edit = Ctl<QLineEdit>(1042);
    if (fromControls) {
        // With neither button checked the index is -1, which is stored as 0, a new project. After
        // a read the record therefore holds 0 or 1.
        const int index = RadioIndex(Ctl<QRadioButton>(1040), Ctl<QRadioButton>(1041));
        m_project.OpenExisting = index < 0 ? 0 : index;
        if (edit)
            m_project.ProjectFilePath = FromQ(edit->text());
        return;
    }
    SetRadioIndex(Ctl<QRadioButton>(1040), Ctl<QRadioButton>(1041), m_project.OpenExisting);
    if (edit)
        edit->setText(ToQ(m_project.ProjectFilePath));
    // Checking a radio button from code emits no clicked signal, so onNewProject and
    // onOpenExisting do not run here and the enabled state has to be set by hand.
    const bool open = m_project.OpenExisting == 1;
    if (edit)
        edit->setEnabled(open);
    if (auto* b = Ctl<QAbstractButton>(1017))
        b->setEnabled(open);
}

std::string CWizPage1::GetProjectFilePath()
{
    // Picks up typing that has not reached the record yet; as a side effect the record is changed
    // too.
    updateData(true);
    if (m_project.OpenExisting == 0)
        return {};
    // Only the returned copy gets native separators; the record keeps the path as typed.
    return MakeSeparatorsNative(m_project.ProjectFilePath);
}

void CWizPage1::SetCommandLineProject(const std::string& path)
{
    // Without a path, the choice already in the record and on the page stays.
    if (path.empty())
        return;
    // The record is set first and then pushed to the controls. If the controls kept their old
    // values, the next updateData(true) would write those back over the new path.
    m_project.ProjectFilePath = path;
    m_project.OpenExisting = 1;
    updateData(false);
}

void CWizPage1::onNewProject()
{
    // The path stays in the edit, greyed out, for a later switch back.
    if (auto* e = Ctl<QLineEdit>(1042))
        e->setEnabled(false);
    RedrawBackground(true);
    if (auto* b = Ctl<QAbstractButton>(1017))
        b->setEnabled(false);
}

void CWizPage1::onOpenExisting()
{
    if (auto* e = Ctl<QLineEdit>(1042))
        e->setEnabled(true);
    if (auto* b = Ctl<QAbstractButton>(1017))
        b->setEnabled(true);
}

void CWizPage1::onBrowse()
{
    const QString path = m_prompter.openFile(this, LoadResString(res::IDS_PROJECT_FILTER));
    // An empty result leaves the edit as it was. A chosen path goes into the edit alone and
    // reaches the record with the next updateData(true).
    if (!path.isEmpty())
        if (auto* e = Ctl<QLineEdit>(1042))
            e->setText(path);
}

// ---------------------------------------------------------------------------------------

CWizPage2::CWizPage2(CProject& project, wizard::IPrompter& prompter, QWidget* parent)
    : CWizPageBase(103, res::IDS_TAB_TEMPLATE_SIZE, project, prompter, parent)
{
    setUpPage(1001, {1003}, {1029, 1028, 1002});
    updateData(false);
}

void CWizPage2::updateData(bool fromControls)
{
    // Unlike page 1, a result of -1 is stored unchanged, and SetRadioIndex shows -1 as neither
    // button checked, so "nothing chosen" survives a round trip.
    if (fromControls)
        m_project.PageWidthIndex = RadioIndex(Ctl<QRadioButton>(1004), Ctl<QRadioButton>(1005));
    else
        SetRadioIndex(Ctl<QRadioButton>(1004), Ctl<QRadioButton>(1005), m_project.PageWidthIndex);
}

// ---------------------------------------------------------------------------------------

CWizPage3::CWizPage3(CProject& project, wizard::IPrompter& prompter, const std::string& templatesFolder,
                     QWidget* parent)
    : CWizPageBase(136, res::IDS_TAB_TEMPLATE_STYLE, project, prompter, parent)
{
    // setUpTab is called instead of setUpPage because the layout pass has to wait until the
    // chooser exists and has been placed. Placing it in turn needs the tab inserted here.
    setUpTab(1001);
    m_chooser = new CMenuChoicePage(templatesFolder, this);
    placeChooser();
    m_chooser->show();
    NormalizeDpiLayout(this, NDL_POSITION | NDL_SIZE);
}

void CWizPage3::placeChooser()
{
    auto* tab = Ctl<CTabCtrlCustom>(1001);
    if (!tab || !m_chooser)
        return;
    QRect r = tab->geometry();
    const TabItemRect item = tab->GetItemRect(0);
    // Only the top edge moves, so the chooser area starts below the tab row and keeps its bottom.
    // With the tab control at y 10 and a row 20 high, the top becomes 30, and the margin of 12
    // below puts the chooser at 42.
    r.setTop(r.top() + (item.bottom - item.top)); // one row of tabs
    m_chooser->setGeometry(r.adjusted(12, 12, -12, -12));
}

void CWizPage3::resizeEvent(QResizeEvent* event)
{
    CWizPageBase::resizeEvent(event);
}

void CWizPage3::ShowTemplatesForWidth(int width)
{
    // The filter comes first because the selection below looks among the thumbnails it lists. That
    // path is joined without adding a separator, so Folder() has to end in one: "styles/" and
    // "blue" give "styles/blue.page_tn.gif".
    m_chooser->SetFilter(MakeThumbnailFilter(width));
    // The one thumbnail a stored name selects, in the folder the chooser lists.
    if (!m_project.TemplateName.empty())
        m_chooser->SelectItemByPath(m_chooser->Folder() + m_project.TemplateName + ".page_tn.gif");
}

std::string CWizPage3::GetTemplateName() const
{
    if (!m_chooser)
        return {};
    // The answer comes from the chooser's selection, not from the stored TemplateName, and the
    // record is left unchanged; SetTemplateName is what stores a name.
    const std::string path = m_chooser->GetSelectedPath();
    return path.empty() ? std::string() : TemplateNameFromThumbnail(path);
}

// ---------------------------------------------------------------------------------------

CWizPage4::CWizPage4(CProject& project, wizard::IPrompter& prompter, QWidget* parent)
    : CWizPageBase(105, res::IDS_TAB_TITLE_PAGE, project, prompter, parent)
{
    setUpPage(1001, {1007, 1009, 1011}, {1030, 1002});
    if (auto* b = Ctl<QAbstractButton>(1013))
        connect(b, &QAbstractButton::clicked, this, &CWizPage4::onBrowse);
    updateData(false);
}

void CWizPage4::updateData(bool fromControls)
{
    auto* title = Ctl<QLineEdit>(1008);
    // Taken as a plain QWidget because MultiLineText and SetMultiLineText find out which edit
    // class it is.
    QWidget* description = Ctl<QWidget>(1010);
    auto* picture = Ctl<QLineEdit>(1012);
    if (fromControls) {
        if (title)
            m_project.TitleText = FromQ(title->text());
        QString text = MultiLineText(description);
        // Line ends are first reduced to "\n" and then expanded. Without the first step a "\r\n"
        // already in the text would become "\r\r\n".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        m_project.DescriptionText = FromQ(text);
        if (picture)
            m_project.PictureFilePath = FromQ(picture->text());
        return;
    }
    if (title)
        title->setText(ToQ(m_project.TitleText));
    QString text = ToQ(m_project.DescriptionText);
    // The replacement works on the local copy, so the record keeps its CR LF line ends.
    SetMultiLineText(description, text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (picture)
        picture->setText(ToQ(m_project.PictureFilePath));
}

void CWizPage4::onBrowse()
{
    auto* picture = Ctl<QLineEdit>(1012);
    if (!picture)
        return;
    QString initial = picture->text();
    // A path that names no existing file is not offered as the starting point; the edit itself
    // keeps it.
    if (!FileExists(FromQ(initial)))
        initial.clear();
    // The filter is a label and its patterns separated by a bar and closed by two bars; the
    // patterns serve as their own label.
    const QString path =
        m_prompter.browseImage(window(), initial, QStringLiteral("*.jpg;*.jpeg;*.gif|*.jpg;*.jpeg;*.gif||"));
    if (!path.isEmpty())
        picture->setText(path);
}

// ---------------------------------------------------------------------------------------

CWizPage5::CWizPage5(CProject& project, wizard::IPrompter& prompter, QWidget* parent)
    : CWizPageBase(135, res::IDS_TAB_ADD_VIDEOS, project, prompter, parent,
                   DialogBuilder().Override(1014, [](const res::ControlTemplate&, QWidget* p) -> QWidget* {
                       // Stands in for the template's list control 1014 and supplies the
                       // selectionPressed signal connected below.
                       auto* list = new CListBoxDragable(p);
                       list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                       return list;
                   }))
{
    setUpPage(1001, {1007}, {1002});
    if (auto* b = Ctl<QAbstractButton>(1015))
        connect(b, &QAbstractButton::clicked, this, &CWizPage5::onAdd);
    if (auto* b = Ctl<QAbstractButton>(1016))
        connect(b, &QAbstractButton::clicked, this, &CWizPage5::onRemove);
    if (auto* b = Ctl<QAbstractButton>(1017))
        connect(b, &QAbstractButton::clicked, this, &CWizPage5::onEdit);
    if (auto* list = Ctl<QListWidget>(1014)) {
        connect(list, &QListWidget::itemSelectionChanged, this, &CWizPage5::updateButtons);
        connect(list, &QListWidget::itemDoubleClicked, this, &CWizPage5::onEdit);
        // A reorder can leave the selection as it is, so the model's own signal is needed to
        // notice it.
        connect(list->model(), &QAbstractItemModel::rowsMoved, this, &CWizPage5::updateButtons);
        // The page works with any QListWidget; only this one signal needs the draggable class.
        if (auto* dragable = qobject_cast<CListBoxDragable*>(list))
            connect(dragable, &CListBoxDragable::selectionPressed, this, &CWizPage5::updateButtons);
    }
    updateData(false);
}

void CWizPage5::updateData(bool fromControls)
{
    if (fromControls) {
        std::vector<VideoEntry>& videos = m_project.Videos();
        // Starting from an empty vector carries removals and the new order over: the entry shown
        // in row 0 becomes the first video.
        videos.clear();
        for (int i = 0; i < GetVideoCount(); ++i)
            videos.push_back({GetVideoFile(i), GetVideoTitle(i)});
        return;
    }
    if (auto* list = Ctl<QListWidget>(1014))
        list->clear();
    for (const VideoEntry& v : m_project.Videos())
        appendItem(v.VideoFile, v.VideoTitle);
    // appendItem does not touch the buttons. One refresh after the loop is enough, and it also
    // covers an empty record, where the loop never runs.
    updateButtons();
}

void CWizPage5::ClearVideos()
{
    if (auto* list = Ctl<QListWidget>(1014))
        list->clear();
    // The record still holds its entries at this point; they go when updateData(true) next reads
    // the empty list.
    updateButtons();
}

bool CWizPage5::appendItem(const std::string& file, const std::string& title)
{
    auto* list = Ctl<QListWidget>(1014);
    // Tested before the item is created, so a missing list leaves no item without an owner.
    if (!list)
        return false;
    auto* item = new QListWidgetItem(ToQ(title));
    item->setData(kFileDataRole, ToQ(file));
    // The list takes ownership here and deletes the item on clear(); after takeItem the caller has
    // to delete it.
    list->addItem(item);
    list->setCurrentItem(item);
    return true;
}

void CWizPage5::AddVideo(const std::string& file, const std::string& title)
{
    // A newly added path gets native separators here. updateData and onEdit call appendItem
    // directly and so keep a path as it was written.
    if (appendItem(MakeSeparatorsNative(file), title))
        updateButtons();
}

int CWizPage5::GetVideoCount() const
{
    auto* list = Ctl<QListWidget>(1014);
    // A missing list counts as empty, which keeps callers that loop up to the count from asking
    // for any row.
    return list ? list->count() : 0;
}

std::string CWizPage5::GetVideoFile(int i) const
{
    auto* list = Ctl<QListWidget>(1014);
    // item(i) would be null outside 0 to count - 1, so such an index gives an empty string
    // instead.
    if (!list || i < 0 || i >= list->count())
        return {};
    return FromQ(list->item(i)->data(kFileDataRole).toString());
}

std::string CWizPage5::GetVideoTitle(int i) const
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list || i < 0 || i >= list->count())
        return {};
    return FromQ(list->item(i)->text());
}

void CWizPage5::updateButtons()
{
    auto* list = Ctl<QListWidget>(1014);
    // The current item may be unselected, as after clearSelection(), so being current is not
    // enough. onRemove and onEdit repeat this test because a double click can reach onEdit without
    // the button.
    const bool selected = list && list->currentItem() && list->currentItem()->isSelected();
    for (int id : {1016, 1017})
        if (auto* b = Ctl<QAbstractButton>(id))
            b->setEnabled(selected);
}

void CWizPage5::onAdd()
{
    CSelectVideoFileDialog dialog(m_prompter, window());
    dialog.onHelp = onHelp;
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    // The dialog has closed by now, but the object lives until the end of the method, so its
    // fields can still be read.
    AddVideo(dialog.m_strVideoFile, dialog.m_strVideoTitle);
}

void CWizPage5::onRemove()
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
        return;
    delete list->takeItem(list->currentRow());
    // After a removal Qt may move the current row to a neighbour. Clearing both selection and
    // current row makes the user pick an entry again before the next removal.
    list->clearSelection();
    list->setCurrentRow(-1);
    for (int id : {1016, 1017})
        if (auto* b = Ctl<QAbstractButton>(id))
            b->setEnabled(false);
}

void CWizPage5::onEdit()
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
        return;
    QListWidgetItem* item = list->currentItem();
    CSelectVideoFileDialog dialog(m_prompter, window());
    dialog.onHelp = onHelp;
    // The dialog starts from the entry's present values, while the item itself stays untouched
    // until the dialog is accepted.
    dialog.m_strVideoFile = FromQ(item->data(kFileDataRole).toString());
    dialog.m_strVideoTitle = FromQ(item->text());
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    // The edited entry moves to the end of the list; its path is kept as typed.
    delete list->takeItem(list->row(item));
    // appendItem rather than AddVideo, which would convert the separators of the typed path.
    appendItem(dialog.m_strVideoFile, dialog.m_strVideoTitle);
    updateButtons();
}

// ---------------------------------------------------------------------------------------

CWizPage6::CWizPage6(CProject& project, wizard::IPrompter& prompter, QWidget* parent)
    : CWizPageBase(123, res::IDS_TAB_SAVE_PROJECT, project, prompter, parent)
{
    // This page shows no fields of the record, so there is no updateData call here, and there are
    // no group frames to list.
    setUpPage(1001, {}, {1002, 1031});
    if (auto* b = Ctl<QAbstractButton>(1039))
        connect(b, &QAbstractButton::clicked, this, &CWizPage6::onSave);
}

void CWizPage6::onSave()
{
    const QString path = m_prompter.saveFile(this, LoadResString(res::IDS_PROJECT_FILTER),
                                             ToQ(m_project.SaveProjectPath), QStringLiteral("ksp"));
    // m_wizard is null until the frame calls SetWizard; before that a chosen path has no one to
    // write the project.
    if (path.isEmpty() || !m_wizard)
        return;
    // The path is put in place of %s by plain text replacement, not by a printf-style call, so a
    // percent sign in the path is harmless.
    if (!m_wizard->WriteProject(FromQ(path)))
        m_prompter.message(this, res::IDS_FILE_WRITE_ERROR,
                           LoadResString(res::IDS_FILE_WRITE_ERROR).replace(QLatin1String("%s"), path),
                           wizard::BoxIcon::Stop, wizard::MessageButtons::Ok);
}

// ---------------------------------------------------------------------------------------

CWizPage7::CWizPage7(CProject& project, wizard::IPrompter& prompter, QWidget* parent)
    : CWizPageBase(113, res::IDS_TAB_CREATE_WEBSITE, project, prompter, parent)
{
    // The tab control of this template has the id 1021, where the other pages use 1001.
    setUpPage(1021, {1007}, {1002});
    if (auto* b = Ctl<QAbstractButton>(1017))
        connect(b, &QAbstractButton::clicked, this, &CWizPage7::onBrowse);
    updateData(false);
}

void CWizPage7::updateData(bool fromControls)
{
    auto* edit = Ctl<QLineEdit>(1022);
    auto* box = Ctl<QCheckBox>(1043);
    if (fromControls) {
        if (edit)
            m_project.DestinationFolder = FromQ(edit->text());
        if (box) {
            // Enabled state and check mark are stored separately because a disabled box may still
            // be checked. Qt also reports a box as disabled while a parent widget is, so the page
            // should be enabled when this is read.
            m_project.GetFlashButtonEnabled = box->isEnabled();
            m_project.GetFlashButtonChecked = box->isChecked();
        }
        return;
    }
    if (edit)
        edit->setText(ToQ(m_project.DestinationFolder));
    if (box) {
        box->setEnabled(m_project.GetFlashButtonEnabled);
        box->setChecked(m_project.GetFlashButtonChecked);
    }
}

void CWizPage7::EnableGetFlashButton(bool enable)
{
    if (auto* box = Ctl<QCheckBox>(1043)) {
        box->setEnabled(enable);
        if (enable)
            box->setChecked(true);
    }
    // Runs even when the check box is missing, so the record always hears of the change.
    m_project.EnableGetFlashButton(enable);
}

bool CWizPage7::IsGetFlashButtonWanted() const
{
    auto* box = Ctl<QCheckBox>(1043);
    // A box that was checked and then disabled still reports isChecked(), so both states are
    // needed for a yes.
    return box && box->isEnabled() && box->isChecked();
}

void CWizPage7::onBrowse()
{
    QString path = m_prompter.browseFolder(this, LoadResString(res::IDS_SELECT_DEST_FOLDER));
    if (path.isEmpty())
        return;
    // A browsed folder ends in a separator afterwards: "D:/site" becomes "D:/site/", while a path
    // already ending in either kind of slash is kept. Text typed into the edit does not pass
    // through here.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    if (auto* e = Ctl<QLineEdit>(1022))
        e->setText(path);
}

} // namespace kestrune
