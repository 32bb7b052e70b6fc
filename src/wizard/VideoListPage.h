#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include "wizard/VideoFileCheck.h"
#include "wizard/WizardPage.h"

class QListWidgetItem;

namespace kestrune {

// 5: the ordered video list. The list control is where the edits live; the record is
// brought up to date by updateData(true).
//
// Each entry's file is checked in the background as it comes into the list (its format,
// display size, length, and what the site will do with it), and the entry shows what was
// found. A file that is not a video is taken out again with one message naming every
// such file of the same addition; entries of an opened project stay, marked, as do
// damaged and missing files: the frame asks about them before the build.
class VideoListPage final : public WizardPage
{
    Q_OBJECT
public:
    using EntryState = wizard::EntryState;

    VideoListPage(Project& project, Prompter& prompter, QWidget* parent);
    ~VideoListPage() override;
    void updateData(bool fromControls) override;

    void ClearVideos();
    void AddVideo(const std::string& file, const std::string& title);
    int GetVideoCount() const;
    std::string GetVideoFile(int i) const;
    std::string GetVideoTitle(int i) const;

    // Files dropped on the list from a file manager: each video file becomes an entry
    // titled by its file name without the extension; folders, other files and anything
    // that is not a local file are refused with one message naming them.
    void AddDroppedFiles(const QList<QUrl>& urls);

    // What entry i's check found, and the line the list shows under its title.
    EntryState GetVideoState(int i) const;
    QString GetVideoNote(int i) const;
    // That line as the list draws it now, shortened to the list's width.
    QString GetVideoLine(int i) const;
    // What the check of entry i found wrong (None while it runs, or for a fine file).
    media::FileProblem GetVideoProblem(int i) const;
    // Why, in the check's words in the language shown; empty when nothing is wrong.
    QString GetVideoDetail(int i) const;
    // Whether checks are still running.
    bool ChecksPending() const { return m_checksRunning > 0; }
    // Waits for the running checks and shows what they found (and refuses what is not a
    // video), so that the list is complete before the build looks at it.
    void FinishChecks();
    // One line per entry that will not play as it should ("Title (file): this video is
    // damaged at its end"), and the raw reasons, for the question before the build.
    // Missing files are left to the build, which stops at them.
    QStringList ProblemLines(QStringList* details = nullptr) const;

    // Help button of the entry dialog; the frame provides the handler.
    std::function<void(QWidget* asker)> onHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Appends one item holding file as it is given and starts its check; batch names
    // the addition it belongs to (0: an opened project's, never refused).
    bool AppendItem(const std::string& file, const std::string& title, int batch = 0, bool select = true);
    // Makes the last entry the selected one (after several were appended unselected).
    void SelectLast();
    void StartCheck(QListWidgetItem* item);
    // The line under the entry's title, and its shorter forms.
    static void SetNote(QListWidgetItem* item, const wizard::EntryCheck& check);
    void OnChecked(quint64 serial, const wizard::EntryCheck& check);
    // A new addition: the files it refuses are named in one message once all are checked.
    int NewBatch();
    void BatchItemDone(int batch, const QString& refusedLine);
    void UpdateButtons();
    // One entry per file picked at once in the entry dialog.
    void AddPickedFiles(const std::vector<std::string>& files);
    void OnAdd();
    void OnRemove();
    void OnEdit();

    struct Batch
    {
        int pending = 0;
        QStringList refused;   // "file: why", for files that turned out to be no video
        QStringList notVideos; // dropped things that are no video file by their names
    };
    // The one message of an addition whose checks are all done, naming what it refused.
    void ReportRefused(const Batch& batch);
    QThreadPool m_checks;
    quint64 m_nextSerial = 0;
    int m_checksRunning = 0;
    int m_foundRow = -1; // where the last check's entry was found
    int m_nextBatch = 0;
    QHash<int, Batch> m_batches;
};

} // namespace kestrune
