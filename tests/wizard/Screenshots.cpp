// Renders every wizard page and dialog to PNG files, filled in as a user would fill
// them, for a person to look at (scripts/screenshot runs it under Xvfb).
//
//   kestrune-screenshots OUTDIR [MEDIA_FOLDER]   (default OUTDIR/media)
//
// KESTRUNE_LANGUAGE=DEU shows everything through that language module (beside the
// program); QT_SCALE_FACTOR=1.25 or 2 renders a scaled screen.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <utility>

#include "support/Controls.h"
#include "ui/ImageGridList.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"
#include "wizard/CreateOrOpenPage.h"
#include "wizard/CreateSitePage.h"
#include "wizard/FinishedDialog.h"
#include "wizard/PageSizePage.h"
#include "wizard/ProgressWindow.h"
#include "wizard/SaveProjectPage.h"
#include "wizard/TemplateChooser.h"
#include "wizard/TemplatePage.h"
#include "wizard/TitlePage.h"
#include "wizard/VideoDimensionsDialog.h"
#include "wizard/VideoEntryDialog.h"
#include "wizard/VideoListPage.h"
#include "wizard/WizardFrame.h"
#include "wizard/WizardReporter.h"

#include "WizardTestSupport.h"

using namespace kestrune;
namespace ctl = kestrune::res::ctl;

namespace {

QString g_out;
int g_failures = 0;

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void Save(QWidget* w, const QString& name)
{
    Settle();
    const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(file));
}

template <class T> T* Ctl(QWidget* w, int id)
{
    return FindControlAs<T>(w, id);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrune-screenshots OUTDIR [MEDIA_FOLDER]\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    if (const QString language = qEnvironmentVariable("KESTRUNE_LANGUAGE"); !language.isEmpty())
        RegisterLanguageModule(QCoreApplication::applicationDirPath() + QStringLiteral("/Lan") + language +
                               QStringLiteral("/LDravellin.DLL"));
    QDir().mkpath(g_out);
    const QString media = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir(g_out).filePath(QStringLiteral("media"));
    // The title page's Next wants the picture to exist.
    if (!QFileInfo::exists(media + QStringLiteral("/logo.gif")))
        test::WriteFile(media + QStringLiteral("/logo.gif"), test::TinyGif());
    // Small stand-ins for the videos the list shows; the boat trip stays missing and the
    // harbour clip is cut short, so that the list shows those marks too.
    const std::pair<const char*, QByteArray> standIns[] = {{"/beach.avi", test::TinyAvi()},
                                                           {"/intro.swf", test::TinySwf()},
                                                           {"/dance.gif", test::TinyGif()},
                                                           {"/harbour.avi", test::TinyAvi().chopped(8)}};
    for (const auto& [name, bytes] : standIns)
        if (!QFileInfo::exists(media + QLatin1String(name)))
            test::WriteFile(media + QLatin1String(name), bytes);

    test::FakePrompter prompter;
    test::FakeLauncher launcher;
    WizardFrame frame(prompter, launcher);
    frame.SetCommandLinePath(QDir(g_out).filePath(QStringLiteral("My Show.ksp")).toStdString());
    frame.show();
    Save(&frame, QStringLiteral("page1-open-existing"));
    Ctl<QRadioButton>(frame.GetCreateOrOpenPage(), ctl::create_or_open::kNewProject)->click();
    Save(&frame, QStringLiteral("page1-new"));
    frame.OnButtonNext();
    Save(&frame, QStringLiteral("page2-no-size"));
    Ctl<QRadioButton>(frame.GetPageSizePage(), ctl::page_size::k1024x768)->click();
    frame.OnButtonNext();
    if (frame.GetTemplatePage()->Chooser()->List()->GetCount() > 0)
        frame.GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
    frame.GetTemplatePage()->Chooser()->SelectItemByPath(frame.GetTemplatePage()->Chooser()->GetSelectedPath());
    Save(&frame, QStringLiteral("page3"));
    frame.OnButtonNext();
    Ctl<QLineEdit>(frame.GetTitlePage(), ctl::title_page::kTitle)->setText(QStringLiteral("Summer Holidays 2026"));
    if (auto* d = Ctl<QPlainTextEdit>(frame.GetTitlePage(), ctl::title_page::kDescription))
        d->setPlainText(QStringLiteral("Two weeks at the sea.\nFilmed with the old camera."));
    Ctl<QLineEdit>(frame.GetTitlePage(), ctl::title_page::kPicture)->setText(media + QStringLiteral("/logo.gif"));
    Save(&frame, QStringLiteral("page4"));
    frame.OnButtonNext();
    frame.GetVideoListPage()->AddVideo((media + QStringLiteral("/beach.avi")).toStdString(), "At the beach");
    frame.GetVideoListPage()->AddVideo((media + QStringLiteral("/boat.wmv")).toStdString(), "The boat trip");
    frame.GetVideoListPage()->AddVideo((media + QStringLiteral("/intro.swf")).toStdString(), "Intro");
    frame.GetVideoListPage()->AddVideo((media + QStringLiteral("/dance.gif")).toStdString(), "Dancing");
    frame.GetVideoListPage()->AddVideo((media + QStringLiteral("/harbour.avi")).toStdString(),
                                       "Evening in the harbour with the whole family and the dog");
    frame.GetVideoListPage()->FinishChecks();
    Save(&frame, QStringLiteral("page5"));
    frame.OnButtonNext();
    Save(&frame, QStringLiteral("page6"));
    frame.OnButtonNext();
    Ctl<QLineEdit>(frame.GetCreateSitePage(), ctl::create_site::kFolder)
        ->setText(QDir::homePath() + QStringLiteral("/Sites/holidays/"));
    Save(&frame, QStringLiteral("page7"));

    VideoEntryDialog entry(prompter, &frame);
    entry.m_videoFile = (media + QStringLiteral("/beach.avi")).toStdString();
    entry.m_videoTitle = "At the beach";
    entry.show();
    Save(&entry, QStringLiteral("dialog-video-entry"));
    entry.hide();

    VideoDimensionsDialog dims(prompter, &frame);
    dims.m_width = 1024;
    dims.m_height = 768;
    dims.m_fileName = media + QStringLiteral("/boat.wmv");
    dims.show();
    Save(&dims, QStringLiteral("dialog-dimensions"));
    dims.hide();

    FinishedDialog finished(QDir::homePath() + QStringLiteral("/Sites/holidays/"), &frame);
    finished.show();
    Save(&finished, QStringLiteral("dialog-finished"));
    finished.hide();

    WizardReporter reporter(prompter, &frame);
    CopyProgress step;
    step.file = "beach_0.avi";
    step.bytesDone = 700ull << 20;
    step.bytesTotal = 2300ull << 20;
    reporter.Progress(step);
    if (reporter.GetProgressWindow())
        Save(reporter.GetProgressWindow(), QStringLiteral("dialog-progress"));
    // Two conversions side by side, named by their titles.
    reporter.SetVideoTitles(
        {}, {"At the beach", "Evening in the harbour with the whole family and the dog", "The boat trip"});
    step.step = BuildStep::Convert;
    step.videos = {1, 2};
    step.videosDone = 1;
    step.videosTotal = 3;
    step.workDone = 120;
    step.workTotal = 1000;
    reporter.Progress(step);
    if (reporter.GetProgressWindow())
        Save(reporter.GetProgressWindow(), QStringLiteral("dialog-progress-converting"));
    reporter.Finish();

    prompter.dialogHandlers.push_back([](QDialog& about) {
        Save(&about, QStringLiteral("dialog-about"));
        return 1;
    });
    frame.OnAbout();
    return g_failures ? 1 : 0;
}
