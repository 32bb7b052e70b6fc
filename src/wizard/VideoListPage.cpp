/*
 * Runs the wizard page that edits the ordered list of videos. Entries come from the project
 * record, the entry dialog or files dropped on the list, and all of them end in AppendItem, which
 * keeps the title as the item's text and the path as hidden item data. Between the two directions
 * of updateData the list control holds the current state, and the record may lag behind it. Code
 * that changes the contents or the selection has to bring the Remove and Edit buttons up to date
 * afterwards, since OnRemove and OnEdit act just on a current, selected item.
 */
#include "wizard/VideoListPage.h"

#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>

#include "base/PathUtil.h"
#include "media/VideoFilePropReader.h"
#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "ui/DraggableList.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"
#include "wizard/VideoEntryDialog.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::video_list;
namespace dlg = res::dlg;

namespace {

// Item data slot for the file path. AppendItem writes it; GetVideoFile and OnEdit read it back.
constexpr int kFileDataRole = Qt::UserRole;

// The title a file gets when it is added without the entry dialog.
std::string TitleOf(const QString& path)
{
    // Only the part after the last dot is cut: "trip.part1.avi" gives the title "trip.part1".
    return FromQ(QFileInfo(path).completeBaseName());
}

} // namespace

VideoListPage::VideoListPage(Project& project, Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kVideoListPage, res::IDS_TAB_ADD_VIDEOS, project, prompter, parent,
                 DialogBuilder().Override(ids::kList, [](const res::ControlTemplate&, QWidget* p) -> QWidget* {
                     // Replaces the template's list control with the class that reorders by mouse
                     // and emits selectionPressed, which is connected below.
                     auto* list = new DraggableList(p);
                     list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                     return list;
                 }))
{
    SetUpPage(ctl::page::kTab, {ids::kGroup}, {ctl::page::kSidePicture});
    connect(Ctl<QAbstractButton>(ids::kAdd), &QAbstractButton::clicked, this, &VideoListPage::OnAdd);
    connect(Ctl<QAbstractButton>(ids::kRemove), &QAbstractButton::clicked, this, &VideoListPage::OnRemove);
    connect(Ctl<QAbstractButton>(ids::kEdit), &QAbstractButton::clicked, this, &VideoListPage::OnEdit);
    auto* list = Ctl<DraggableList>(ids::kList);
    connect(list, &QListWidget::itemSelectionChanged, this, &VideoListPage::UpdateButtons);
    connect(list, &QListWidget::itemDoubleClicked, this, &VideoListPage::OnEdit);
    // Moving a row need not change the selection, so itemSelectionChanged alone would miss it.
    connect(list->model(), &QAbstractItemModel::rowsMoved, this, &VideoListPage::UpdateButtons);
    connect(list, &DraggableList::selectionPressed, this, &VideoListPage::UpdateButtons);
    // Files from a file manager land on the viewport; the list's own reordering is done
    // with the mouse and takes no drops.
    list->viewport()->setAcceptDrops(true);
    // Qt delivers drag events to the viewport of a scroll area, not to the list itself, so the
    // filter has to sit there.
    list->viewport()->installEventFilter(this);
    updateData(false);
}

void VideoListPage::updateData(bool fromControls)
{
    // The record is rebuilt from nothing, so removed rows disappear and row i becomes entry i, in
    // the order shown.
    if (fromControls) {
        std::vector<VideoEntry>& videos = m_project.Videos();
        videos.clear();
        for (int i = 0; i < GetVideoCount(); ++i)
            videos.push_back({GetVideoFile(i), GetVideoTitle(i)});
        return;
    }
    // Each AppendItem makes its item the current one, so after a reload of three videos row 2 is
    // current.
    Ctl<QListWidget>(ids::kList)->clear();
    for (const VideoEntry& v : m_project.Videos())
        AppendItem(v.VideoFile, v.VideoTitle);
    UpdateButtons();
}

void VideoListPage::ClearVideos()
{
    // Empties the control alone; the record keeps its entries until the next updateData(true).
    Ctl<QListWidget>(ids::kList)->clear();
    UpdateButtons();
}

bool VideoListPage::AppendItem(const std::string& file, const std::string& title)
{
    auto* list = Ctl<QListWidget>(ids::kList);
    auto* item = new QListWidgetItem(ToQ(title));
    item->setData(kFileDataRole, ToQ(file));
    // From here the list owns the item and deletes it on clear(); takeItem hands ownership back to
    // the caller.
    list->addItem(item);
    list->setCurrentItem(item);
    return true;
}

void VideoListPage::AddVideo(const std::string& file, const std::string& title)
{
    // Separators are converted here and not in AppendItem, so paths from the record and edited
    // paths, which go straight to AppendItem, stay as written.
    if (AppendItem(MakeSeparatorsNative(file), title))
        UpdateButtons();
}

int VideoListPage::GetVideoCount() const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    return list->count();
}

std::string VideoListPage::GetVideoFile(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return {};
    return FromQ(list->item(i)->data(kFileDataRole).toString());
}

std::string VideoListPage::GetVideoTitle(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return {};
    return FromQ(list->item(i)->text());
}

void VideoListPage::UpdateButtons()
{
    auto* list = Ctl<QListWidget>(ids::kList);
    // An item can be current without being selected, for example after clearSelection(), so both
    // are tested.
    const bool selected = list->currentItem() && list->currentItem()->isSelected();
    for (int id : {ids::kRemove, ids::kEdit})
        Ctl<QAbstractButton>(id)->setEnabled(selected);
}

bool VideoListPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // DragEnter and DragMove have to be accepted as well, or Qt never sends the Drop.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return WizardPage::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent, so one cast serves all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasUrls())
        return WizardPage::eventFilter(watched, event);
    // Reporting a copy gives the file manager no reason to delete its original, as it might after
    // a move.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        AddDroppedFiles(drop->mimeData()->urls());
    return true;
}

void VideoListPage::AddDroppedFiles(const QList<QUrl>& urls)
{
    QStringList refused;
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        const QFileInfo info(path);
        // isFile() is false for folders and for paths that do not exist. A refused file does not
        // stop the rest: if the second of three is refused, the first and third are still added.
        if (path.isEmpty() || !info.isFile() || !IsKnownVideoFileName(FromQ(path))) {
            refused << (path.isEmpty() ? url.toDisplayString() : QDir::toNativeSeparators(path));
            continue;
        }
        AddVideo(FromQ(path), TitleOf(path));
    }
    if (!refused.isEmpty())
        m_prompter.Message(this, res::IDS_NOT_VIDEO_FILES,
                           FormatResString(res::IDS_NOT_VIDEO_FILES, refused.join(QLatin1Char('\n'))),
                           BoxIcon::Exclamation, MessageButtons::Ok);
}

void VideoListPage::AddPickedFiles(const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        AddVideo(file, TitleOf(ToQ(file)));
}

void VideoListPage::OnAdd()
{
    VideoEntryDialog dialog(m_prompter, window());
    dialog.onHelp = onHelp;
    if (m_prompter.Exec(dialog) != QDialog::Accepted)
        return;
    // Picked files take precedence; the dialog's single path and title are then not read.
    if (!dialog.m_pickedFiles.empty())
        AddPickedFiles(dialog.m_pickedFiles);
    else
        AddVideo(dialog.m_videoFile, dialog.m_videoTitle);
}

void VideoListPage::OnRemove()
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (!list->currentItem() || !list->currentItem()->isSelected())
        return;
    // takeItem only detaches the item, so it has to be deleted here.
    delete list->takeItem(list->currentRow());
    // Qt may make a neighbouring row current after the removal. Dropping selection and current row
    // keeps a second click on Remove from deleting that neighbour.
    list->clearSelection();
    list->setCurrentRow(-1);
    for (int id : {ids::kRemove, ids::kEdit})
        Ctl<QAbstractButton>(id)->setEnabled(false);
}

void VideoListPage::OnEdit()
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (!list->currentItem() || !list->currentItem()->isSelected())
        return;
    QListWidgetItem* item = list->currentItem();
    VideoEntryDialog dialog(m_prompter, window());
    dialog.onHelp = onHelp;
    // The item stays in the list while the dialog is open, so a cancelled edit changes neither the
    // entry nor its place.
    dialog.m_videoFile = FromQ(item->data(kFileDataRole).toString());
    dialog.m_videoTitle = FromQ(item->text());
    if (m_prompter.Exec(dialog) != QDialog::Accepted)
        return;
    // The edited entry moves to the end of the list; its path is kept as typed. Several
    // files picked in its place become one entry each.
    delete list->takeItem(list->row(item));
    if (!dialog.m_pickedFiles.empty())
        AddPickedFiles(dialog.m_pickedFiles);
    else
        AppendItem(dialog.m_videoFile, dialog.m_videoTitle);
    // Needed for the single entry, because AppendItem leaves the buttons alone.
    UpdateButtons();
}

} // namespace kestrune
