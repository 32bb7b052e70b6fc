#pragma once
// The wizard's answer to the site engine: message boxes owned by the frame, the
// dimensions dialog, and the progress window while files are copied.

#include <QElapsedTimer>
#include <QString>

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
    void Progress(const CopyProgress& step) override;

    // Opens the progress window now, with its Cancel button, for a build that runs off
    // this thread (BuildSiteInBackground).
    ProgressWindow* OpenProgressWindow();
    // Closes the progress window (the writers are done).
    void Finish();
    ProgressWindow* GetProgressWindow() const { return m_window; }

private:
    Prompter& m_prompter;
    QWidget* m_owner;
    ProgressWindow* m_window = nullptr;
    QElapsedTimer m_sinceRepaint;
    std::string m_lastFile;
};

} // namespace kestrune
