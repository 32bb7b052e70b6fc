// Measures the video list with many entries: how long the user-interface thread is held
// when a folder of videos is dropped at once, the longest pause of its event loop while
// the entries are checked in the background, and when every entry shows what was found.
// bench/video-list makes the files and runs it.
//
//   kestrune-bench-video-list FOLDER     (every file in FOLDER, as one drop)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

#include "wizard/VideoListPage.h"

#include "WizardTestSupport.h"

using namespace kestrune;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrune-bench-video-list FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QList<QUrl> urls;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        urls << QUrl::fromLocalFile(folder.filePath(name));

    test::FakePrompter prompter;
    Project project;
    VideoListPage page(project, prompter, nullptr);
    page.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    page.AddDroppedFiles(urls);
    const double addMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    // The event loop's longest pause while the checks come in: a timer that should fire
    // every millisecond.
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longestPauseMs = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestPauseMs = std::max(longestPauseMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        if (!page.ChecksPending())
            QApplication::exit(0); // not quit(): the page takes no close event
    });
    tick.start(1);
    QApplication::exec();
    const double allMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

    int checked = 0;
    for (int i = 0; i < page.GetVideoCount(); ++i)
        checked += page.GetVideoState(i) != VideoListPage::EntryState::Checking;
    std::printf("files %lld\nentries %d\nchecked %d\nadd_ms %.2f\nlongest_pause_ms %.2f\nall_checked_ms %.1f\n",
                static_cast<long long>(urls.size()), page.GetVideoCount(), checked, addMs, longestPauseMs, allMs);
    return checked == page.GetVideoCount() ? 0 : 1;
}
