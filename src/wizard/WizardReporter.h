#pragma once
// The wizard's answer to the site engine: message boxes owned by the frame, the
// dimensions dialog, and the progress window while files are copied.

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "media/VideoCheck.h"
#include "site/SiteReporter.h"
#include "ui/Prompter.h"

class QWidget;

namespace kestrune {

class ProgressWindow;

class WizardReporter final : public SiteReporter
{
public:
    WizardReporter(Prompter& prompter, QWidget* owner);
    ~WizardReporter() override;

    void ShowFileError(res::StringId stringId, const std::string& path) override;
    void ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon icon) override;
    bool AskYesNo(res::StringId stringId, const std::string& arg) override;
    VideoDimensions AskVideoDimensions(const std::string& file, VideoDimensions proposed) override;
    // Each video by its title with what is wrong in plain words (the file is no video,
    // is damaged, or the converter failed on it); the converter's output in the details.
    void ShowConversionFailures(const std::vector<std::pair<std::string, std::string>>& failures) override;
    void Progress(const CopyProgress& step) override;

    // The progress window opens with the first step of the writing (after the engine's
    // questions); with a handler, its Cancel button is offered and calls it, for a build
    // that runs off this thread (BuildSiteInBackground). An empty handler withdraws it.
    void OfferCancel(std::function<void()> onCancel);
    // The videos' titles, in the project's order, the names their copies have in the
    // site, their files and what the video list found wrong with each, and why: the
    // progress window names videos by their titles, and a failed conversion is explained
    // by what was found in its file (no file is read here).
    void SetVideoTitles(const std::vector<std::string>& copyNames, const std::vector<std::string>& titles,
                        const std::vector<std::string>& files = {},
                        const std::vector<media::FileProblem>& problems = {}, const QStringList& details = {});
    // Closes the progress window (the writers are done).
    void Finish();
    ProgressWindow* GetProgressWindow() const { return m_window; }

private:
    ProgressWindow* EnsureWindow();
    QStringList TitlesOf(const CopyProgress& step) const;

    Prompter& m_prompter;
    QWidget* m_owner;
    ProgressWindow* m_window = nullptr;
    QElapsedTimer m_sinceRepaint;
    std::string m_lastFile;
    BuildStep m_lastStep = BuildStep::Copy;
    std::vector<int> m_lastVideos;
    std::function<void()> m_onCancel;
    QMetaObject::Connection m_cancelConnection;
    QStringList m_titles;
    QHash<QString, int> m_copyNames;
    QHash<QString, int> m_files;
    std::vector<media::FileProblem> m_problems;
    QStringList m_details;
};

} // namespace kestrune
