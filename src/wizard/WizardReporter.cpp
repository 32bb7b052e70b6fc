/*
 * Turns the questions, messages and progress steps of a site build into dialogs owned by one
 * window. Messages and questions go through the prompter and wait for its answer, while the
 * progress window is created on first need and then reused. Progress and OpenProgressWindow share
 * that window and its repaint timer, and Finish takes it down.
 */
#include "wizard/WizardReporter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "res/StringTable.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"
#include "wizard/ProgressWindow.h"
#include "wizard/VideoDimensionsDialog.h"

namespace kestrune {

WizardReporter::WizardReporter(Prompter& prompter, QWidget* owner) : m_prompter(prompter), m_owner(owner) {}

WizardReporter::~WizardReporter()
{
    Finish();
}

void WizardReporter::ShowFileError(res::StringId stringId, const std::string& path)
{
    ShowMessage(stringId, path, MessageIcon::Error);
}

void WizardReporter::ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon icon)
{
    BoxIcon shown = BoxIcon::Exclamation;
    switch (icon) {
    case MessageIcon::Information:
        shown = BoxIcon::Information;
        break;
    case MessageIcon::Warning:
        shown = BoxIcon::Exclamation;
        break;
    case MessageIcon::Error:
        shown = BoxIcon::Stop;
        break;
    case MessageIcon::Question:
        shown = BoxIcon::Question;
        break;
    }
    const QString text = FormatResString(stringId, ToQ(arg));
    m_prompter.Message(m_owner, stringId, text, shown, MessageButtons::Ok);
}

bool WizardReporter::AskYesNo(res::StringId stringId, const std::string& arg)
{
    const QString text = FormatResString(stringId, ToQ(arg));
    return m_prompter.Message(m_owner, stringId, text, BoxIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

VideoDimensions WizardReporter::AskVideoDimensions(const std::string& file, VideoDimensions proposed)
{
    VideoDimensionsDialog dialog(m_prompter, m_owner);
    dialog.m_width = proposed.width;
    dialog.m_height = proposed.height;
    dialog.m_fileName = ToQ(file);
    // The dialog's result is not looked at: whatever its fields hold afterwards, at first the
    // proposed size, is returned.
    m_prompter.Exec(dialog);
    return {dialog.m_width, dialog.m_height};
}

// The first call opens the window and paints at once. Later, a step of the same file 40 ms after
// the last repaint is dropped while bytes remain, but one with bytesDone equal to bytesTotal gets
// through, so a finished file is shown as finished.
void WizardReporter::Progress(const CopyProgress& step)
{
    if (!m_window) {
        m_window = new ProgressWindow(m_owner);
        m_window->show();
        m_sinceRepaint.start();
        m_window->SetStep(step);
        // Lets the window paint while the caller keeps this thread busy; clicks and keys wait, so
        // they cannot start another action in the middle of a copy.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_lastFile = step.file;
        return;
    }
    // Repaint a few times a second and at each new file; painting on every block of a
    // fast copy would cost more than the copy.
    if (step.file == m_lastFile && m_sinceRepaint.elapsed() < 100 && step.bytesDone < step.bytesTotal)
        return;
    m_lastFile = step.file;
    m_sinceRepaint.restart();
    m_window->SetStep(step);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressWindow* WizardReporter::OpenProgressWindow()
{
    if (!m_window) {
        m_window = new ProgressWindow(m_owner);
        m_window->show();
        m_sinceRepaint.start();
    }
    m_window->SetCancellable(true);
    return m_window;
}

void WizardReporter::Finish()
{
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        // Cleared so that a second call, such as the destructor's after an explicit Finish, does
        // nothing.
        m_window = nullptr;
    }
}

} // namespace kestrune
