/*
 * Turns the site engine's reports into message boxes, a dimensions dialog and one progress window,
 * all shown for m_owner. Boxes go through m_prompter with both the string id and the finished
 * text. Progress opens the window at its first step and repaints it from then on; Finish takes it
 * down, and a later Progress would open a new one. SetVideoTitles fills the lists by which the
 * other calls name videos, so it has to run before them if titles are to appear instead of bare
 * file names. OfferCancel may come before or after the window exists.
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
#include "wizard/VideoFileCheck.h"

namespace kestrune {

WizardReporter::WizardReporter(Prompter& prompter, QWidget* owner) : m_prompter(prompter), m_owner(owner) {}

WizardReporter::~WizardReporter()
{
    // A build that ends without calling Finish must not leave its window open. A second call finds
    // m_window null and does nothing more to it.
    Finish();
}

void WizardReporter::ShowFileError(res::StringId stringId, const std::string& path)
{
    ShowMessage(stringId, path, MessageIcon::Error);
}

void WizardReporter::ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon icon)
{
    // A value outside the four cases below keeps this icon.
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
    // Whatever comes back other than Yes counts as no.
    return m_prompter.Message(m_owner, stringId, text, BoxIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

// Builds two texts side by side: lines, with one entry per failed video for the box itself, and
// details for the longer explanation. Each file is looked up in m_files by its exact path, and the
// index found serves m_titles, m_problems and m_details alike.
void WizardReporter::ShowConversionFailures(const std::vector<std::pair<std::string, std::string>>& failures)
{
    QStringList lines;
    QStringList details;
    for (const auto& [video, reason] : failures) {
        const QString file = ToQ(video);
        const auto found = m_files.constFind(file);
        // m_files holds only indexes below the number of titles, so at() stays in range. Title
        // "Beach" with file "a.avi" gives "Beach (a.avi)"; a file not in the list is named by its
        // path alone.
        const QString named =
            found == m_files.constEnd() ? file : m_titles.at(*found) + QStringLiteral(" (") + file + QLatin1Char(')');
        // The converter's words are its own and in English: what is wrong is told from
        // what the list found in the file where it found something, and the words go to
        // the details.
        const media::FileProblem problem = found != m_files.constEnd() && *found < static_cast<int>(m_problems.size())
                                               ? m_problems[*found]
                                               : media::FileProblem::None;
        const res::StringId why =
            problem == media::FileProblem::None ? res::IDS_WHY_CONVERSION_FAILED : wizard::ProblemText(problem);
        lines << named + QStringLiteral(": ") + LoadResString(why);
        // What the check found, in the user's words, before the converter's own lines.
        QStringList words;
        // m_details is taken over as it was passed and may be shorter than the titles, hence its
        // own range check.
        if (found != m_files.constEnd() && *found < m_details.size() && !m_details.at(*found).isEmpty())
            words << m_details.at(*found);
        if (!reason.empty())
            words << ToQ(reason).trimmed();
        // A video with neither a finding nor converter output gets no entry here, but it still has
        // its line in the box.
        if (!words.isEmpty())
            details << file + QStringLiteral(":\n") + words.join(QLatin1Char('\n'));
    }
    const res::StringId id = failures.size() == 1 ? res::IDS_VIDEO_NOT_CONVERTED : res::IDS_VIDEOS_NOT_CONVERTED;
    m_prompter.MessageWithDetails(m_owner, id, FormatResString(id, lines.join(QLatin1Char('\n'))),
                                  details.join(QStringLiteral("\n\n")), BoxIcon::Exclamation, MessageButtons::Ok);
}

VideoDimensions WizardReporter::AskVideoDimensions(const std::string& file, VideoDimensions proposed)
{
    VideoDimensionsDialog dialog(m_prompter, m_owner);
    dialog.m_width = proposed.width;
    dialog.m_height = proposed.height;
    dialog.m_fileName = ToQ(file);
    // The result of Exec is not looked at: the answer is what the two fields hold afterwards,
    // which is the proposed size if the dialog left them alone.
    m_prompter.Exec(dialog);
    return {dialog.m_width, dialog.m_height};
}

void WizardReporter::Progress(const CopyProgress& step)
{
    if (!m_window) {
        // The first step is painted without waiting for the interval below, and its values are
        // kept so that the next call can tell what changed.
        EnsureWindow();
        m_window->SetStep(step, TitlesOf(step));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_lastFile = step.file;
        m_lastStep = step.step;
        m_lastVideos = step.videos;
        return;
    }
    // Repaint a few times a second and at each new file; painting on every block of a
    // fast copy would cost more than the copy.
    const bool news = step.file != m_lastFile || step.step != m_lastStep || step.videos != m_lastVideos;
    // A step is skipped only if nothing but the byte count moved, under 100 ms have passed and
    // bytes are still to come. The block that completes a file is thus painted even 5 ms after the
    // one before.
    if (!news && m_sinceRepaint.elapsed() < 100 && step.bytesDone < step.bytesTotal)
        return;
    m_lastFile = step.file;
    m_lastStep = step.step;
    m_lastVideos = step.videos;
    m_sinceRepaint.restart();
    m_window->SetStep(step, TitlesOf(step));
    // Lets the window paint while the work keeps this thread busy. User input stays queued, so no
    // click is handled in the middle of a step.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressWindow* WizardReporter::EnsureWindow()
{
    if (!m_window) {
        m_window = new ProgressWindow(m_owner);
        if (m_onCancel) {
            m_window->SetCancellable(true);
            // The lambda reads m_onCancel at the moment of the click, so a handler replaced later
            // is used without a new connection.
            m_cancelConnection = QObject::connect(m_window, &ProgressWindow::cancelRequested, m_window, [this] {
                if (m_onCancel)
                    m_onCancel();
            });
        }
        m_window->show();
        // Started here so that elapsed() has a valid start when Progress first asks for it.
        m_sinceRepaint.start();
    }
    return m_window;
}

void WizardReporter::OfferCancel(std::function<void()> onCancel)
{
    m_onCancel = std::move(onCancel);
    if (!m_window)
        return;
    m_window->SetCancellable(static_cast<bool>(m_onCancel));
    // A second connection would call the handler twice for one click, so an existing one is kept.
    if (m_onCancel && !m_cancelConnection)
        m_cancelConnection = QObject::connect(m_window, &ProgressWindow::cancelRequested, m_window, [this] {
            if (m_onCancel)
                m_onCancel();
        });
}

// The lists belong together by index. With three files and two titles the third file is not
// entered and later shows by its path; if a name occurs twice, the later index wins.
void WizardReporter::SetVideoTitles(const std::vector<std::string>& copyNames, const std::vector<std::string>& titles,
                                    const std::vector<std::string>& files,
                                    const std::vector<media::FileProblem>& problems, const QStringList& details)
{
    m_problems = problems;
    m_details = details;
    m_titles.clear();
    m_copyNames.clear();
    m_files.clear();
    for (std::size_t i = 0; i < files.size() && i < titles.size(); ++i)
        m_files.insert(ToQ(files[i]), static_cast<int>(i));
    for (std::size_t i = 0; i < titles.size(); ++i)
        m_titles << ToQ(titles[i]);
    for (std::size_t i = 0; i < copyNames.size() && i < titles.size(); ++i)
        m_copyNames.insert(ToQ(copyNames[i]), static_cast<int>(i));
}

// One index out of range empties the whole answer, dropping titles already gathered. The copy's
// name is tried only when the step lists no videos.
QStringList WizardReporter::TitlesOf(const CopyProgress& step) const
{
    QStringList titles;
    for (int index : step.videos) {
        if (index < 0 || index >= m_titles.size())
            return {};
        titles << m_titles.at(index);
    }
    if (step.videos.empty()) {
        const auto found = m_copyNames.constFind(ToQ(step.file));
        if (found != m_copyNames.constEnd())
            titles << m_titles.at(*found);
    }
    return titles;
}

void WizardReporter::Finish()
{
    // Cleared even if no window was opened, so that the next window does not offer this build's
    // handler.
    m_onCancel = nullptr;
    if (m_window) {
        // deleteLater keeps the window alive until the event loop gets to it, perhaps after this
        // reporter is gone. The lambda holds this, so the connection has to end now.
        QObject::disconnect(m_cancelConnection);
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }
}

} // namespace kestrune
