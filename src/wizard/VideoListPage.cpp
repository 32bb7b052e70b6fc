#include "wizard/VideoListPage.h"

#include <QAbstractButton>
#include <QListWidget>

#include "project/PathUtil.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "ui/DraggableList.h"
#include "wizard/VideoEntryDialog.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

namespace {

constexpr int kFileDataRole = Qt::UserRole;

} // namespace

VideoListPage::VideoListPage(Project& project, wizard::Prompter& prompter, QWidget* parent)
    : WizardPage(135, res::IDS_TAB_ADD_VIDEOS, project, prompter, parent,
                 DialogBuilder().Override(1014, [](const res::ControlTemplate&, QWidget* p) -> QWidget* {
                     auto* list = new DraggableList(p);
                     list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                     return list;
                 }))
{
    SetUpPage(1001, {1007}, {1002});
    if (auto* b = Ctl<QAbstractButton>(1015))
        connect(b, &QAbstractButton::clicked, this, &VideoListPage::OnAdd);
    if (auto* b = Ctl<QAbstractButton>(1016))
        connect(b, &QAbstractButton::clicked, this, &VideoListPage::OnRemove);
    if (auto* b = Ctl<QAbstractButton>(1017))
        connect(b, &QAbstractButton::clicked, this, &VideoListPage::OnEdit);
    if (auto* list = Ctl<QListWidget>(1014)) {
        connect(list, &QListWidget::itemSelectionChanged, this, &VideoListPage::UpdateButtons);
        connect(list, &QListWidget::itemDoubleClicked, this, &VideoListPage::OnEdit);
        connect(list->model(), &QAbstractItemModel::rowsMoved, this, &VideoListPage::UpdateButtons);
        if (auto* dragable = qobject_cast<DraggableList*>(list))
            connect(dragable, &DraggableList::selectionPressed, this, &VideoListPage::UpdateButtons);
    }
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
    if (auto* list = Ctl<QListWidget>(1014))
        list->clear();
    for (const VideoEntry& v : m_project.Videos())
        AppendItem(v.VideoFile, v.VideoTitle);
    UpdateButtons();
}

void VideoListPage::ClearVideos()
{
    if (auto* list = Ctl<QListWidget>(1014))
        list->clear();
    UpdateButtons();
}

bool VideoListPage::AppendItem(const std::string& file, const std::string& title)
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list)
        return false;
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
    auto* list = Ctl<QListWidget>(1014);
    return list ? list->count() : 0;
}

std::string VideoListPage::GetVideoFile(int i) const
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list || i < 0 || i >= list->count())
        return {};
    return FromQ(list->item(i)->data(kFileDataRole).toString());
}

std::string VideoListPage::GetVideoTitle(int i) const
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list || i < 0 || i >= list->count())
        return {};
    return FromQ(list->item(i)->text());
}

void VideoListPage::UpdateButtons()
{
    auto* list = Ctl<QListWidget>(1014);
    const bool selected = list && list->currentItem() && list->currentItem()->isSelected();
    for (int id : {1016, 1017})
        if (auto* b = Ctl<QAbstractButton>(id))
            b->setEnabled(selected);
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
    auto* list = Ctl<QListWidget>(1014);
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
        return;
    delete list->takeItem(list->currentRow());
    list->clearSelection();
    list->setCurrentRow(-1);
    for (int id : {1016, 1017})
        if (auto* b = Ctl<QAbstractButton>(id))
            b->setEnabled(false);
}

void VideoListPage::OnEdit()
{
    auto* list = Ctl<QListWidget>(1014);
    if (!list || !list->currentItem() || !list->currentItem()->isSelected())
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
