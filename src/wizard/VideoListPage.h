#pragma once

#include <functional>
#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

// 5: the ordered video list. The list control is where the edits live; the record is
// brought up to date by updateData(true).
class VideoListPage final : public WizardPage
{
    Q_OBJECT
public:
    VideoListPage(Project& project, wizard::Prompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;

    void ClearVideos();
    void AddVideo(const std::string& file, const std::string& title);
    int GetVideoCount() const;
    std::string GetVideoFile(int i) const;
    std::string GetVideoTitle(int i) const;

    // Help button of the entry dialog; the frame provides the handler.
    std::function<void(QWidget* asker)> onHelp;

private:
    // Appends one item holding file as it is given; false when the list refused it.
    bool AppendItem(const std::string& file, const std::string& title);
    void UpdateButtons();
    void OnAdd();
    void OnRemove();
    void OnEdit();
};

} // namespace kestrune
