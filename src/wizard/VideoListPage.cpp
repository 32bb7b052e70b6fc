#include "wizard/VideoListPage.h"

#include <QAbstractButton>
#include <QListWidget>

#include "base/PathUtil.h"
#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "ui/DraggableList.h"
#include "wizard/VideoEntryDialog.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::video_list;
namespace dlg = res::dlg;

using wizard::FromQ;
using wizard::ToQ;

namespace {

constexpr int kFileDataRole = Qt::UserRole;

} // namespace

VideoListPage::VideoListPage(Project& project, wizard::Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kVideoListPage, res::IDS_TAB_ADD_VIDEOS, project, prompter, parent,
                 DialogBuilder().Override(ids::kList, [](const res::ControlTemplate&, QWidget* p) -> QWidget* {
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
    connect(list->model(), &QAbstractItemModel::rowsMoved, this, &VideoListPage::UpdateButtons);
    connect(list, &DraggableList::selectionPressed, this, &VideoListPage::UpdateButtons);
    updateData(false);
}

void VideoListPage::updateData(bool fromControls)
{
    if (fromControls) {
        std::vector<VideoEntry>& videos = m_project.Videos();
        videos.clear();
        for (int i = 0; i < GetVideoCount(); ++i)
            videos.push_back({GetVideoFile(i), GetVideoTitle(i)});
        return;
    }
    Ctl<QListWidget>(ids::kList)->clear();
    for (const VideoEntry& v : m_project.Videos())
        AppendItem(v.VideoFile, v.VideoTitle);
    UpdateButtons();
}

void VideoListPage::ClearVideos()
{
    Ctl<QListWidget>(ids::kList)->clear();
    UpdateButtons();
}

bool VideoListPage::AppendItem(const std::string& file, const std::string& title)
{
    auto* list = Ctl<QListWidget>(ids::kList);
    auto* item = new QListWidgetItem(ToQ(title));
    item->setData(kFileDataRole, ToQ(file));
    list->addItem(item);
    list->setCurrentItem(item);
    return true;
}

void VideoListPage::AddVideo(const std::string& file, const std::string& title)
{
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
    const bool selected = list->currentItem() && list->currentItem()->isSelected();
    for (int id : {ids::kRemove, ids::kEdit})
        Ctl<QAbstractButton>(id)->setEnabled(selected);
}

void VideoListPage::OnAdd()
{
    VideoEntryDialog dialog(m_prompter, window());
    dialog.onHelp = onHelp;
    if (m_prompter.Exec(dialog) != QDialog::Accepted)
        return;
    AddVideo(dialog.m_videoFile, dialog.m_videoTitle);
}

void VideoListPage::OnRemove()
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (!list->currentItem() || !list->currentItem()->isSelected())
        return;
    delete list->takeItem(list->currentRow());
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
    dialog.m_videoFile = FromQ(item->data(kFileDataRole).toString());
    dialog.m_videoTitle = FromQ(item->text());
    if (m_prompter.Exec(dialog) != QDialog::Accepted)
        return;
    // The edited entry moves to the end of the list; its path is kept as typed.
    delete list->takeItem(list->row(item));
    AppendItem(dialog.m_videoFile, dialog.m_videoTitle);
    UpdateButtons();
}

} // namespace kestrune
