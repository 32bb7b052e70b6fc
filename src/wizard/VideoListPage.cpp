#include "wizard/VideoListPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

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

constexpr int kFileDataRole = Qt::UserRole;
// The entry's check: its number (a result for an older check of the entry is dropped),
// the state and the line shown, the problem and its raw detail.
constexpr int kSerialRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
constexpr int kNoteRole = Qt::UserRole + 3;
constexpr int kProblemRole = Qt::UserRole + 4;
constexpr int kDetailRole = Qt::UserRole + 5;
// The addition the entry came with (0: never refused), and what an edit replaced, put
// back should the edited file be refused.
constexpr int kBatchRole = Qt::UserRole + 6;
constexpr int kRestoreFileRole = Qt::UserRole + 7;
constexpr int kRestoreTitleRole = Qt::UserRole + 8;
// The line under the title in its shorter forms, for a narrow list.
constexpr int kNoteFormsRole = Qt::UserRole + 9;
// Pixels between one entry's two lines and the next entry's.
constexpr int kEntryGap = 4;

// The title a file gets when it is added without the entry dialog.
std::string TitleOf(const QString& path)
{
    // Only the part after the last dot is cut: "trip.part1.avi" gives the title "trip.part1".
    return FromQ(QFileInfo(path).completeBaseName());
}

// Two lines per entry: the title, and below it in a quieter colour what the check found,
// shortened in its middle when the list is narrow.
class EntryDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The second line, and a little room between entries so that they do not run
        // together.
        size.setHeight(size.height() + option.fontMetrics.height() + kEntryGap);
        // The list's width, not the text's: long titles and notes are shortened to fit
        // instead of running out under a horizontal scroll bar.
        size.setWidth(1);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString title = item.text;
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QRect text = TextRect(item);
        const int line = option.fontMetrics.height();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect first(text.left(), text.top() + (text.height() - 2 * line) / 2, text.width(), line);
        painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(title, Qt::ElideRight, first.width()));
        const auto state = static_cast<wizard::EntryState>(index.data(kStateRole).toInt());
        const bool problem = state == wizard::EntryState::NotVideo || state == wizard::EntryState::Damaged ||
                             state == wizard::EntryState::Missing || state == wizard::EntryState::Unreadable;
        if (!selected && problem) {
            // What will not play stands out: a dark red that reads at 6:1 on white.
            painter->setPen(QColor(0xA8, 0x1C, 0x1C));
        } else if (!selected) {
            // A quarter of the way from the text to the background: readable, and still second.
            const QColor fore = option.palette.color(group, QPalette::Text);
            const QColor back = option.palette.color(group, QPalette::Base);
            painter->setPen(QColor((fore.red() * 3 + back.red()) / 4, (fore.green() * 3 + back.green()) / 4,
                                   (fore.blue() * 3 + back.blue()) / 4));
        }
        const QRect second = first.translated(0, line);
        painter->drawText(
            second, Qt::AlignLeft | Qt::AlignVCenter,
            wizard::FitEntryNote(index.data(kNoteFormsRole).toStringList(), option.fontMetrics, second.width()));
        painter->restore();
    }

    // The second line as paint draws it in the item's rectangle.
    QString ShownNote(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        return wizard::FitEntryNote(index.data(kNoteFormsRole).toStringList(), option.fontMetrics,
                                    TextRect(item).width());
    }

private:
    static QRect TextRect(const QStyleOptionViewItem& item)
    {
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    }
};

} // namespace

VideoListPage::VideoListPage(Project& project, Prompter& prompter, QWidget* parent)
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
    // Files from a file manager land on the viewport; the list's own reordering is done
    // with the mouse and takes no drops.
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
    list->setItemDelegate(new EntryDelegate(list));
    // Header reads are small; two at a time keep a slow disk from being swamped.
    m_checks.setMaxThreadCount(2);
    updateData(false);
}

VideoListPage::~VideoListPage()
{
    // The checks post their results to this page: none may run once it is gone.
    m_checks.clear();
    m_checks.waitForDone();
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
    auto* list = Ctl<QListWidget>(ids::kList);
    list->clear();
    for (const VideoEntry& v : m_project.Videos())
        AppendItem(v.VideoFile, v.VideoTitle, 0, false);
    SelectLast();
    UpdateButtons();
}

void VideoListPage::ClearVideos()
{
    // Empties the control alone; the record keeps its entries until the next updateData(true).
    Ctl<QListWidget>(ids::kList)->clear();
    UpdateButtons();
}

bool VideoListPage::AppendItem(const std::string& file, const std::string& title, int batch, bool select)
{
    auto* list = Ctl<QListWidget>(ids::kList);
    auto* item = new QListWidgetItem(ToQ(title));
    item->setData(kFileDataRole, ToQ(file));
    item->setData(kBatchRole, batch);
    list->addItem(item);
    if (select)
        list->setCurrentItem(item);
    StartCheck(item);
    return true;
}

void VideoListPage::SelectLast()
{
    // Selecting each of many new entries in turn scrolls the list each time, which made
    // adding a few hundred files take a noticeable moment; the last one is what counts.
    auto* list = Ctl<QListWidget>(ids::kList);
    if (list->count() > 0)
        list->setCurrentRow(list->count() - 1);
}

void VideoListPage::StartCheck(QListWidgetItem* item)
{
    const quint64 serial = ++m_nextSerial;
    const std::string file = MakeSeparatorsNative(FromQ(item->data(kFileDataRole).toString()));
    wizard::EntryCheck checking;
    item->setData(kSerialRole, serial);
    item->setData(kStateRole, static_cast<int>(EntryState::Checking));
    SetNote(item, checking);
    const int batch = item->data(kBatchRole).toInt();
    if (batch != 0)
        ++m_batches[batch].pending;
    ++m_checksRunning;
    m_checks.start([this, serial, file, batch] {
        const wizard::EntryCheck check = wizard::CheckEntryFile(file);
        QMetaObject::invokeMethod(
            this,
            [this, serial, check, batch] {
                --m_checksRunning;
                OnChecked(serial, check);
                if (batch != 0)
                    BatchItemDone(batch, {});
            },
            Qt::QueuedConnection);
    });
}

void VideoListPage::OnChecked(quint64 serial, const wizard::EntryCheck& check)
{
    auto* list = Ctl<QListWidget>(ids::kList);
    // The results come back about in the order the checks started: the search starts
    // after the entry found last, so that a long list is not walked for each of them.
    QListWidgetItem* item = nullptr;
    const int count = list->count();
    for (int n = 0; n < count && !item; ++n) {
        const int row = (m_foundRow + 1 + n) % count;
        if (list->item(row)->data(kSerialRole).toULongLong() == serial) {
            item = list->item(row);
            m_foundRow = row;
        }
    }
    if (!item)
        return; // removed or checked again meanwhile
    const int batch = item->data(kBatchRole).toInt();
    if (batch != 0 && wizard::RefusedWhenAdded(check)) {
        const QString file = QDir::toNativeSeparators(item->data(kFileDataRole).toString());
        m_batches[batch].refused << file + QStringLiteral(": ") + LoadResString(wizard::ProblemText(check.problem));
        const QVariant restoreFile = item->data(kRestoreFileRole);
        if (restoreFile.isValid()) {
            // An edit that named a file which is no video: the entry as it was.
            item->setData(kFileDataRole, restoreFile);
            item->setText(item->data(kRestoreTitleRole).toString());
            item->setData(kRestoreFileRole, QVariant());
            item->setData(kRestoreTitleRole, QVariant());
            item->setData(kBatchRole, 0);
            StartCheck(item);
        } else {
            delete list->takeItem(list->row(item));
            UpdateButtons();
        }
        return;
    }
    item->setData(kRestoreFileRole, QVariant());
    item->setData(kRestoreTitleRole, QVariant());
    item->setData(kStateRole, static_cast<int>(check.state));
    SetNote(item, check);
    item->setData(kProblemRole, static_cast<int>(check.problem));
    const QString detail = FormatResMessage(check.detail);
    item->setData(kDetailRole, detail);
    item->setToolTip(QDir::toNativeSeparators(item->data(kFileDataRole).toString()) +
                     (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail));
}

int VideoListPage::NewBatch()
{
    return ++m_nextBatch;
}

void VideoListPage::BatchItemDone(int batch, const QString& refusedLine)
{
    auto found = m_batches.find(batch);
    if (found == m_batches.end())
        return;
    if (!refusedLine.isEmpty())
        found->refused << refusedLine;
    if (--found->pending > 0)
        return;
    const Batch done = *found;
    m_batches.erase(found);
    ReportRefused(done);
}

void VideoListPage::ReportRefused(const Batch& batch)
{
    if (!batch.notVideos.isEmpty()) {
        // Things no video by their names come with the list of the kinds taken; a file
        // whose content is no video is named beside them with why.
        const QStringList all = batch.notVideos + batch.refused;
        m_prompter.Message(this, res::IDS_NOT_VIDEO_FILES,
                           FormatResString(res::IDS_NOT_VIDEO_FILES, all.join(QLatin1Char('\n'))), BoxIcon::Exclamation,
                           MessageButtons::Ok);
        return;
    }
    if (batch.refused.isEmpty())
        return;
    const res::StringId id = batch.refused.size() == 1 ? res::IDS_NOT_A_VIDEO_REFUSED : res::IDS_NOT_VIDEOS_REFUSED;
    m_prompter.Message(this, id, FormatResString(id, batch.refused.join(QLatin1Char('\n'))), BoxIcon::Exclamation,
                       MessageButtons::Ok);
}

void VideoListPage::FinishChecks()
{
    while (m_checksRunning > 0) {
        m_checks.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

VideoListPage::EntryState VideoListPage::GetVideoState(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return EntryState::Missing;
    return static_cast<EntryState>(list->item(i)->data(kStateRole).toInt());
}

void VideoListPage::SetNote(QListWidgetItem* item, const wizard::EntryCheck& check)
{
    const QStringList forms = wizard::EntryNoteForms(check);
    item->setData(kNoteRole, forms.constFirst());
    item->setData(kNoteFormsRole, forms);
}

QString VideoListPage::GetVideoLine(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return {};
    const auto* delegate = static_cast<const EntryDelegate*>(list->itemDelegate());
    // The option the list paints with: its own filler, reached through a derived class
    // since it is protected.
    struct Options : QListWidget
    {
        using QListWidget::initViewItemOption;
    };
    QStyleOptionViewItem option;
    (list->*(&Options::initViewItemOption))(&option);
    option.rect = list->visualItemRect(list->item(i));
    return delegate->ShownNote(option, list->model()->index(i, 0));
}

QString VideoListPage::GetVideoNote(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return {};
    return list->item(i)->data(kNoteRole).toString();
}

media::FileProblem VideoListPage::GetVideoProblem(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return media::FileProblem::None;
    return static_cast<media::FileProblem>(list->item(i)->data(kProblemRole).toInt());
}

QString VideoListPage::GetVideoDetail(int i) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    if (i < 0 || i >= list->count())
        return {};
    return list->item(i)->data(kDetailRole).toString();
}

QStringList VideoListPage::ProblemLines(QStringList* details) const
{
    auto* list = Ctl<QListWidget>(ids::kList);
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const auto problem = static_cast<media::FileProblem>(item->data(kProblemRole).toInt());
        // A missing file stops the build with its own message.
        if (problem == media::FileProblem::None || problem == media::FileProblem::Missing)
            continue;
        const QString file = QDir::toNativeSeparators(item->data(kFileDataRole).toString());
        lines << QStringLiteral("%1 (%2): %3").arg(item->text(), file, LoadResString(wizard::ProblemText(problem)));
        if (details)
            *details << file + QStringLiteral(": ") + item->data(kDetailRole).toString();
    }
    return lines;
}

void VideoListPage::AddVideo(const std::string& file, const std::string& title)
{
    const int batch = NewBatch();
    m_batches[batch];
    if (AppendItem(MakeSeparatorsNative(file), title, batch))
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
    const int batch = NewBatch();
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile() || !IsKnownVideoFileName(FromQ(path))) {
            refused << (path.isEmpty() ? url.toDisplayString() : QDir::toNativeSeparators(path));
            continue;
        }
        AppendItem(MakeSeparatorsNative(FromQ(path)), TitleOf(path), batch, false);
    }
    SelectLast();
    UpdateButtons();
    if (refused.isEmpty())
        return;
    // One message for the whole drop, once the files taken in are checked too.
    const auto found = m_batches.find(batch);
    if (found == m_batches.end()) {
        ReportRefused(Batch{0, {}, refused});
        return;
    }
    found->notVideos = refused;
}

void VideoListPage::AddPickedFiles(const std::vector<std::string>& files)
{
    const int batch = NewBatch();
    for (const std::string& file : files)
        AppendItem(MakeSeparatorsNative(file), TitleOf(ToQ(file)), batch, false);
    SelectLast();
    UpdateButtons();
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
    dialog.m_videoFile = FromQ(item->data(kFileDataRole).toString());
    dialog.m_videoTitle = FromQ(item->text());
    if (m_prompter.Exec(dialog) != QDialog::Accepted)
        return;
    // The edited entry moves to the end of the list; its path is kept as typed. Several
    // files picked in its place become one entry each.
    const QString oldFile = item->data(kFileDataRole).toString();
    const QString oldTitle = item->text();
    delete list->takeItem(list->row(item));
    if (!dialog.m_pickedFiles.empty()) {
        AddPickedFiles(dialog.m_pickedFiles);
    } else {
        const int batch = NewBatch();
        AppendItem(dialog.m_videoFile, dialog.m_videoTitle, batch);
        // Should the new file be no video, the entry comes back as it was.
        list->currentItem()->setData(kRestoreFileRole, oldFile);
        list->currentItem()->setData(kRestoreTitleRole, oldTitle);
    }
    UpdateButtons();
}

} // namespace kestrune
