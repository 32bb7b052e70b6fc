#pragma once

#include <QList>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include "wizard/WizardPage.h"

namespace kestrune {

// 5: the ordered video list. The list control is where the edits live; the record is
// brought up to date by updateData(true).
class VideoListPage final : public WizardPage
{
    Q_OBJECT
public:
    VideoListPage(Project& project, Prompter& prompter, QWidget* parent);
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

    // Help button of the entry dialog; the frame provides the handler.
    std::function<void(QWidget* asker)> onHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Appends one item holding file as it is given; false when the list refused it.
    bool AppendItem(const std::string& file, const std::string& title);
    void UpdateButtons();
    // One entry per file picked at once in the entry dialog.
    void AddPickedFiles(const std::vector<std::string>& files);
    void OnAdd();
    void OnRemove();
    void OnEdit();
};

} // namespace kestrune
