#include "wizard/BackgroundBuild.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <thread>

#include "site/SiteWriter.h"
#include "ui/GuiRelay.h"
#include "wizard/WizardReporter.h"

namespace kestrune {
namespace {

// The engine's reporter on the worker thread: each call is carried over to the wizard's
// reporter on the user-interface thread. Messages and questions wait there for the
// user; progress is sent on without waiting, a few times a second.
class RelayReporter final : public SiteReporter
{
public:
    RelayReporter(SiteReporter& gui, QObject* context) : m_gui(gui), m_relay(context, std::chrono::milliseconds(50)) {}

    void ShowFileError(res::StringId stringId, const std::string& path) override
    {
        m_relay.Wait([&] { m_gui.ShowFileError(stringId, path); });
    }
    void ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon icon) override
    {
        m_relay.Wait([&] { m_gui.ShowMessage(stringId, arg, icon); });
    }
    bool AskYesNo(res::StringId stringId, const std::string& arg) override
    {
        bool answer = false;
        m_relay.Wait([&] { answer = m_gui.AskYesNo(stringId, arg); });
        return answer;
    }
    void ShowConversionFailures(const std::vector<std::pair<std::string, std::string>>& failures) override
    {
        m_relay.Wait([&] { m_gui.ShowConversionFailures(failures); });
    }
    VideoDimensions AskVideoDimensions(const std::string& file, VideoDimensions proposed) override
    {
        VideoDimensions answer = proposed;
        m_relay.Wait([&] { answer = m_gui.AskVideoDimensions(file, proposed); });
        return answer;
    }
    void Progress(const CopyProgress& step) override
    {
        const bool news = step.file != m_lastFile || step.step != m_lastStep || step.workDone == step.workTotal;
        m_lastFile = step.file;
        m_lastStep = step.step;
        SiteReporter* gui = &m_gui;
        m_relay.Post(news, [gui, step] { gui->Progress(step); });
    }
    std::string StringText(res::StringId stringId) const override
    {
        std::string text;
        m_relay.Wait([&] { text = m_gui.StringText(stringId); });
        return text;
    }

private:
    SiteReporter& m_gui;
    GuiRelay m_relay;
    std::string m_lastFile;
    BuildStep m_lastStep = BuildStep::Copy;
};

} // namespace

bool BuildSiteInBackground(const Project& project, const std::string& folder, SiteContext& ctx,
                           WizardReporter& reporter)
{
    // Lives on this thread: the worker's calls are delivered to it. Calls still queued
    // when it goes are dropped with it.
    QObject relay;
    RelayReporter worker(reporter, &relay);
    ctx.reporter = &worker;
    std::atomic<bool> cancel{false};
    ctx.cancel = &cancel;

    // The window opens with the first step of the writing, so that it never stands
    // behind the engine's questions about the folder; its Cancel is there from then on.
    reporter.OfferCancel([&cancel] { cancel = true; });

    QEventLoop loop;
    bool ok = false;
    std::thread thread([&] {
        ok = BuildSite(project, folder, ctx);
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    reporter.OfferCancel({});
    ctx.reporter = &reporter;
    ctx.cancel = nullptr;
    return ok;
}

} // namespace kestrune
