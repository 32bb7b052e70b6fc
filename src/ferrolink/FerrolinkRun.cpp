// A run on the worker thread: its questions and progress brought to the window, and its end.

#include "ferrolink/FerrolinkWindow.h"

#include "publish/Reachability.h"

#include "base/TextFormat.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/GuiRelay.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <utility>

namespace kestrune::ferrolink {
namespace {

using namespace kestrune::publish;

namespace id = res::ctl::ferrolink;

// Answers the core's questions on the window's thread and passes progress along.
class WindowReporter final : public PublishReporter
{
public:
    explicit WindowReporter(FerrolinkWindow& window)
        : m_window(window), m_relay(&window, std::chrono::milliseconds(100))
    {
    }

    // At most 20 paths are listed: 20 paths show as they are, while 25 show the first 20 and a
    // line of dots.
    bool ConfirmRemoval(const std::vector<std::string>& paths) override
    {
        QStringList list;
        for (std::size_t i = 0; i < paths.size() && i < 20; ++i)
            list << ToQ(paths[i]);
        if (paths.size() > 20)
            list << QStringLiteral("...");
        const bool yes = Ask(res::IDS_FERRO_CONFIRM_REMOVE,
                             FormatResString(res::IDS_FERRO_CONFIRM_REMOVE, {list.join(QLatin1Char('\n'))}));
        // Kept because a refusal ends the run as Cancelled, just as the Cancel button does;
        // Finished needs this flag to pick the right message.
        m_removalsRefused = !yes;
        return yes;
    }

    // Host and port go on the first line, key type and fingerprint on the second, and both lines
    // fill a single argument of the question.
    bool TrustHostKey(const HostKeyInfo& key) override
    {
        const QString what = ToQ(key.host) + QStringLiteral(" (") + QString::number(key.port) + QStringLiteral(")\n") +
                             ToQ(key.keyType) + QLatin1Char(' ') + ToQ(key.fingerprint);
        return Ask(res::IDS_FERRO_UNKNOWN_HOST, FormatResString(res::IDS_FERRO_UNKNOWN_HOST, {what}));
    }

    bool TrustCertificate(const CertificateInfo& certificate) override
    {
        const QString what = ToQ(certificate.host) + QStringLiteral("\n") + ToQ(certificate.subject) +
                             QStringLiteral("\n") + ToQ(certificate.pin);
        return Ask(res::IDS_FERRO_UNKNOWN_CERT, FormatResString(res::IDS_FERRO_UNKNOWN_CERT, {what}));
    }

    // The plan is made from what the server holds, so the login has worked by now.
    void Planned(const PublishPlan&) override { m_loggedIn = true; }

    // A change of phase, file count or file name counts as news; a report in which just the byte
    // counts grew does not. The lambda holds the window and a copy of p instead of this reporter,
    // which lives on the worker's stack and is gone once the run ends.
    void ReportProgress(const PublishProgress& p) override
    {
        const bool news = p.phase != m_last.phase || p.filesDone != m_last.filesDone || p.file != m_last.file;
        m_last = p;
        m_relay.Post(news, [w = &m_window, p] { w->ShowProgress(p); });
    }

    // Passed on as news without comparing it to the last report, since a retry changes neither
    // phase nor file.
    void Retrying(const res::Message& reason, std::chrono::milliseconds delay) override
    {
        m_relay.Post(true, [w = &m_window, reason, delay] { w->ShowRetry(reason, delay); });
    }

    bool CancelRequested() override { return m_window.CancelRequested(); }

    // The lambda writes to a local by reference, so this depends on Wait holding the worker until
    // the window's thread has answered. An empty optional means there is no password to go on
    // with; an empty string is an answer and lets the run continue.
    std::optional<std::string> AskSecret(const Destination& destination)
    {
        std::optional<std::string> secret;
        m_relay.Wait([&] { secret = m_window.AskSecretOnWindow(destination); });
        return secret;
    }

    bool LoggedIn() const { return m_loggedIn; }
    bool RemovalsRefused() const { return m_removalsRefused; }

private:
    // The answer starts as No, so trust or removal is granted only by an explicit Yes from
    // AskOnWindow.
    bool Ask(res::StringId stringId, const QString& text)
    {
        bool answer = false;
        m_relay.Wait([&] { answer = m_window.AskOnWindow(stringId, text); });
        return answer;
    }

    FerrolinkWindow& m_window;
    GuiRelay m_relay;
    // The report before the current one, kept for the comparison in ReportProgress.
    PublishProgress m_last;
    bool m_loggedIn = false;
    bool m_removalsRefused = false;
};

// The message carries string ids, so its text is looked up in the string table here, at the moment
// it is shown.
QString MessageText(const res::Message& message)
{
    return ToQ(res::FormatMessage(message, [](res::StringId text) { return FromQ(LoadResString(text)); }));
}

// Whether the server can be reached is found out first, so that a closed port or an
// unknown name is told at once and not after the user has typed a password.
PublishResult ReachAndRun(PublishOptions& options, bool testOnly, bool askSecret, WindowReporter& reporter,
                          bool& secretRefused)
{
    PublishResult result;
    // A test ends at any failure to reach the server. A publish ends here only when the failure is
    // not Transient; after a Transient one it goes on to Publish.
    if (const RemoteStatus reach = CheckReachable(options.destination);
        !reach.IsOk() && (testOnly || reach.kind != RemoteStatus::Kind::Transient)) {
        result.error = reach.message;
        return result;
    }
    // The check above may take a while; a Cancel clicked meanwhile ends the run before a password
    // question comes up.
    if (reporter.CancelRequested()) {
        result.outcome = PublishResult::Outcome::Cancelled;
        return result;
    }
    if (askSecret) {
        const std::optional<std::string> secret = reporter.AskSecret(options.destination);
        if (!secret) {
            // No password comes back either when the user dismissed the question or when the run
            // was already cancelled. Only the first counts as refused, for which Finished stays
            // silent; a cancelled run is still reported as cancelled.
            secretRefused = !reporter.CancelRequested();
            result.outcome = PublishResult::Outcome::Cancelled;
            return result;
        }
        options.credentials.password = *secret;
    }
    return testOnly ? TestConnection(options, reporter) : Publish(options, reporter);
}

} // namespace

void FerrolinkWindow::Start(PublishOptions options, bool testOnly, bool askSecret)
{
    // Still set if the last run was cancelled; left so, the new run would stop at its first check
    // and ShowProgress would show nothing.
    m_cancel = false;
    m_clock.start();
    m_bar->setValue(0);
    // A test reads no site: it only reaches the server.
    Control<QLabel>(this, id::kCurrentFile)
        ->setText(testOnly ? FormatResString(res::IDS_FERRO_CONNECTING,
                                             {ToQ(UrlWithoutPassword(DestinationUrl(options.destination)))})
                           : LoadResString(res::IDS_FERRO_READING));
    Control<QLabel>(this, id::kCounts)->clear();
    SetBusy(true);
    // The options move into the thread's own copy, so editing the form during the run does not
    // affect it. The lambda is mutable because ReachAndRun writes the password into that copy.
    m_worker = QThread::create([this, options = std::move(options), testOnly, askSecret]() mutable {
        WindowReporter reporter(*this);
        bool secretRefused = false;
        const PublishResult result = ReachAndRun(options, testOnly, askSecret, reporter, secretRefused);
        // Copied out of the reporter, which ends with this function, before Finished runs on the
        // other thread.
        const RunFacts facts{reporter.LoggedIn(), reporter.RemovalsRefused(), secretRefused};
        // Queued, so that Finished runs on the window's thread, where it can touch widgets and
        // wait for this one to end. With the window as context, Qt drops the call if the window is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this, result, testOnly, facts] { Finished(result, testOnly, facts); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

bool FerrolinkWindow::AskOnWindow(res::StringId stringId, const QString& text)
{
    // A window on its way out answers No without a box, which releases a worker waiting for the
    // answer so that the run can end.
    if (m_closing || m_closeRequested)
        return false;
    return m_prompter.Message(this, stringId, text, BoxIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

void FerrolinkWindow::ShowRetry(const res::Message& reason, std::chrono::milliseconds delay)
{
    // A posted call can arrive after Cancel or after Finished has cleared the label; it must not
    // write over either state.
    if (m_cancel || !m_worker)
        return;
    auto* current = Control<QLabel>(this, id::kCurrentFile);
    // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 1000 ms gives 1.
    const QString seconds = QString::number((delay.count() + 999) / 1000);
    const QString line = FormatResString(res::IDS_FERRO_RETRYING, QStringList{MessageText(reason), seconds});
    current->setText(current->fontMetrics().elidedText(line, Qt::ElideRight, current->width()));
    current->setToolTip(line);
}

void FerrolinkWindow::ShowProgress(const PublishProgress& p)
{
    if (m_cancel)
        return; // "Stopping..." stays until the run has ended
    auto* current = Control<QLabel>(this, id::kCurrentFile);
    auto* counts = Control<QLabel>(this, id::kCounts);
    const QString file = ToQ(p.file);
    switch (p.phase) {
    case PublishProgress::Phase::Reading:
        current->setText(LoadResString(res::IDS_FERRO_READING));
        // Reading has no totals to show yet, so the counts and the bar stay as they are.
        return;
    case PublishProgress::Phase::Uploading:
    case PublishProgress::Phase::Removing: {
        const QString line = FormatResString(
            p.phase == PublishProgress::Phase::Uploading ? res::IDS_FERRO_UPLOADING : res::IDS_FERRO_REMOVING, {file});
        current->setText(current->fontMetrics().elidedText(line, Qt::ElideMiddle, current->width()));
        break;
    }
    case PublishProgress::Phase::Finishing:
        current->setText(LoadResString(res::IDS_FERRO_FINISHING));
        break;
    }
    QString text =
        FormatResString(res::IDS_FERRO_PROGRESS, {QString::number(p.filesDone), QString::number(p.filesTotal),
                                                  ToQ(FormatByteSize(p.bytesDone)), ToQ(FormatByteSize(p.bytesTotal))});
    // The first seconds say too little about the speed to promise a time.
    const qint64 elapsed = m_clock.elapsed();
    // The time left is the average pace so far applied to the remaining bytes: 10,000,000 of
    // 40,000,000 bytes in 5000 ms is 0.0005 ms a byte, so 15 s remain, shown as 16. The added
    // second keeps the text from ever promising 0. The byte checks keep the division from a zero
    // divisor and the remainder above zero.
    if (p.bytesDone > 0 && p.bytesTotal > p.bytesDone && elapsed > 2000) {
        const double perByte = double(elapsed) / double(p.bytesDone);
        const qint64 left = qint64(perByte * double(p.bytesTotal - p.bytesDone) / 1000.0) + 1;
        text += QStringLiteral(", ") + FormatResString(res::IDS_FERRO_TIME_LEFT, {ToQ(FormatTimeLeft(double(left)))});
    }
    counts->setText(text);
    // The bar counts in thousandths, by bytes where there are some and otherwise by files, so a
    // run that copies no bytes still moves it: 3 of 4 files give 750. With both totals at 0 it
    // stays put.
    if (p.bytesTotal > 0)
        m_bar->setValue(int(1000.0 * double(p.bytesDone) / double(p.bytesTotal)));
    else if (p.filesTotal > 0)
        m_bar->setValue(int(1000 * p.filesDone / p.filesTotal));
}

void FerrolinkWindow::Finished(const PublishResult& result, bool testOnly, RunFacts facts)
{
    // The call was queued by the worker itself, which may still be on its last steps, so it is
    // waited for before it is deleted. The null pointer then tells reject, OnTest and the
    // destructor's loop that no run is left.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    // A test that read the server's record has logged in as well.
    KeepSecret(facts.loggedIn || result.outcome == PublishResult::Outcome::Done);
    // The destructor is running its wait loop and has no use for a report; the worker and the
    // password above are already dealt with.
    if (m_closing)
        return;
    SetBusy(false);
    Control<QLabel>(this, id::kCurrentFile)->clear();
    // A certificate the user trusted is kept with the saved destination (it is not a secret).
    const QString name = Edit(id::kName)->text().trimmed();
    // Only a name already in the list gets the pin. Writing it under an unsaved name would create
    // a settings group that LoadSavedList then offers as a destination without a URL.
    if (!result.trustedPin.empty() && !name.isEmpty() && m_saved->findText(name) >= 0) {
        m_settings.setValue(QStringLiteral("Destinations/") + name + QStringLiteral("/TlsPin"), ToQ(result.trustedPin));
        m_settings.sync();
    }
    // Taken and cleared in one step, so that the request does not carry over to a later run.
    if (std::exchange(m_closeRequested, false)) {
        // The user asked to close, not for a report; the next run completes whatever
        // this one left.
        GradientDialog::reject();
        return;
    }
    // No password, no run: as before the run started, nothing to report.
    if (facts.secretRefused)
        return;
    const QString error = MessageText(result.error);
    switch (result.outcome) {
    case PublishResult::Outcome::Done:
        if (testOnly) {
            Tell(res::IDS_FERRO_TEST_OK, BoxIcon::Information, {QString::number(result.remoteFiles)});
        } else {
            // Filled by hand, because a publish that had nothing to copy or remove may never have
            // moved the bar.
            m_bar->setValue(1000);
            Tell(res::IDS_FERRO_DONE, BoxIcon::Information,
                 {QString::number(result.uploaded) + QStringLiteral(" (") + ToQ(FormatByteSize(result.bytesUploaded)) +
                      QLatin1Char(')'),
                  QString::number(result.plan.unchanged), QString::number(result.removed)});
        }
        return;
    case PublishResult::Outcome::Cancelled:
        // Refused removals stop the run before it changes anything.
        Tell(facts.removalsRefused ? res::IDS_FERRO_REMOVAL_REFUSED : res::IDS_FERRO_CANCELLED, BoxIcon::Information);
        return;
    // A publish that failed after as little as one upload or removal gets the message for a partly
    // changed site; one that changed nothing gets its own.
    case PublishResult::Outcome::Failed:
        if (testOnly)
            Tell(res::IDS_FERRO_TEST_FAILED, BoxIcon::Stop, {error});
        else if (result.uploaded == 0 && result.removed == 0)
            // Nothing reached the server, so the usual note about files kept at their
            // previous state would suggest a half-done site.
            Tell(res::IDS_FERRO_FAILED_NOTHING_SENT, BoxIcon::Stop, {error});
        else
            Tell(res::IDS_FERRO_FAILED, BoxIcon::Stop, {error});
        return;
    }
}

} // namespace kestrune::ferrolink
