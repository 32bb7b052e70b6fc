#pragma once
// The wizard's answer to the site engine: message boxes owned by the frame, the
// dimensions dialog, and a modal progress window while files are copied.

#include <QDialog>
#include <QElapsedTimer>

#include "site/SiteReporter.h"
#include "wizard/Prompter.h"

class QLabel;
class QProgressBar;

namespace kestrune {

// File being copied and bytes done of the total; no cancel: the copy runs on the one
// user-interface thread and the window only keeps it from looking frozen.
class CProgressWindow final : public QDialog
{
    Q_OBJECT
public:
    explicit CProgressWindow(QWidget* parent);
    void SetStep(const CopyProgress& step);
    QString FileText() const;
    int Permille() const;

public slots:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_file = nullptr;
    QLabel* m_bytes = nullptr;
    QProgressBar* m_bar = nullptr;
};

class CWizardReporter final : public SiteReporter
{
public:
    CWizardReporter(wizard::IPrompter& prompter, QWidget* owner);
    ~CWizardReporter() override;

    void showFileError(int stringId, const std::string& path) override;
    void showMessage(int stringId, const std::string& arg, MessageIcon icon) override;
    bool askYesNo(int stringId, const std::string& arg) override;
    VideoDimensions askVideoDimensions(const std::string& file, VideoDimensions proposed) override;
    void progress(const CopyProgress& step) override;

    // Closes the progress window (the writers are done).
    void Finish();
    CProgressWindow* ProgressWindow() const { return m_window; }

private:
    wizard::IPrompter& m_prompter;
    QWidget* m_owner;
    CProgressWindow* m_window = nullptr;
    QElapsedTimer m_sinceRepaint;
    std::string m_lastFile;
};

// "1.5 GB"-style size for the progress window.
QString FormatBytes(std::uint64_t bytes);

} // namespace kestrune
