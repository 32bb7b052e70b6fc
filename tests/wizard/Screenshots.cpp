// Renders every wizard page and dialog to PNG files, filled in as a user would fill
// them, for a person to look at (scripts/screenshot runs it under Xvfb).
//
//   kestrune-screenshots OUTDIR [MEDIA_FOLDER]   (default OUTDIR/media)
//
// KESTRUNE_LANGUAGE=DEU shows everything through that language module (beside the
// program) and Qt's own texts in its language, as the program chooses them; QT_SCALE_FACTOR=1.25 or 2 renders a scaled
// screen. With ffmpeg on the path the videos are real clips of several kinds, and the site is really written into
// OUTDIR/site, so that the progress window and the finished dialog are shot as a build
// shows them; every message box the run shows is shot too (message-N-ID.png).

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <utility>

#include "app/Application.h"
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
// Counts the pictures that could not be written. A failed one does not stop the run, so the rest
// are still made, and main() turns a count above 0 into exit code 1.
int g_failures = 0;

// Handling one event can post others, such as a layout request followed by a paint, so the queue
// is run five times before a picture is taken.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Draws the widget through QWidget::grab(), not from the screen, so windows lying over it do not
// show. g_out must be set and its folder made before the first call.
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

// Gives back what FindControlAs finds, without a check. The calls in main() use the result
// directly, apart from the description field, which is tested for null first.
template <class T> T* Ctl(QWidget* w, int id)
{
    return FindControlAs<T>(w, id);
}

// A clip of `seconds` of ffmpeg's test picture; false without ffmpeg.
bool MakeClip(const QString& file, const QStringList& codec, int seconds)
{
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                     QStringLiteral("error"),    QStringLiteral("-y"),
                     QStringLiteral("-f"),       QStringLiteral("lavfi"),
                     QStringLiteral("-i"),       QStringLiteral("testsrc=size=1280x720:rate=25"),
                     QStringLiteral("-t"),       QString::number(seconds)};
    args << codec << file;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The message box the program would show, shot before the fake prompter answers it:
// closed, and for one with details, opened once more with its details shown.
void ShootMessage(const test::ShownMessage& m, MessageButtons buttons)
{
    static int count = 0;
    QMessageBox::Icon icon = QMessageBox::Warning;
    if (m.icon == BoxIcon::Stop)
        icon = QMessageBox::Critical;
    else if (m.icon == BoxIcon::Question)
        icon = QMessageBox::Question;
    else if (m.icon == BoxIcon::Information)
        icon = QMessageBox::Information;
    QMessageBox box(icon, LoadResString(res::IDS_CAPTION), m.text,
                    buttons == MessageButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
    if (!m.details.isEmpty())
        box.setDetailedText(m.details);
    box.show();
    const QString name = QStringLiteral("message-%1-%2").arg(++count).arg(m.stringId);
    Save(&box, name);
    if (m.details.isEmpty())
        return;
    for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole)
            b->click();
    Save(&box, name + QStringLiteral("-details"));
}

// The program's application object, its language setting taken from KESTRUNE_LANGUAGE
// instead of the user's settings: the module and Qt's own translation are chosen by the
// program's code, so that the shots show what a user of that language sees.
class ShotApplication final : public Application
{
public:
    using Application::Application;

    QString ReadSettingString(const QString& section, const QString& value, const QString& fallback) const override
    {
        if (section == QLatin1String("Options") && value == QLatin1String("Language"))
            return qEnvironmentVariable("KESTRUNE_LANGUAGE");
        return fallback;
    }
    int ReadSettingInt(const QString&, const QString&, int fallback) const override { return fallback; }
};

} // namespace

int main(int argc, char** argv)
{
    ShotApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrune-screenshots OUTDIR [MEDIA_FOLDER]\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    if (!qEnvironmentVariable("KESTRUNE_LANGUAGE").isEmpty() && !app.LoadLanguageModule(QStringLiteral("LDravellin")))
        std::fprintf(stderr, "no language module at %s\n", qPrintable(app.GetLanguageModulePath()));
    else if (app.IsLanguageModuleLoaded() && app.GetQtTranslationLocale().isEmpty())
        std::fprintf(stderr, "Qt's own texts stay English: no Qt translation for the module's language\n");
    QDir().mkpath(g_out);
    const QString media = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir(g_out).filePath(QStringLiteral("media"));
    // The title page's Next wants the picture to exist.
    if (!QFileInfo::exists(media + QStringLiteral("/logo.gif")))
        test::WriteFile(media + QStringLiteral("/logo.gif"), test::TinyGif());
    // The videos the list shows, one of each kind it tells apart: real clips where
    // ffmpeg can make them, small stand-ins otherwise. The boat trip stays missing, the
    // harbour clip is cut short, and the notes are no video at all.
    struct Clip
    {
        const char* name;
        QStringList codec;
        QByteArray standIn;
    };
    const QStringList h264{QStringLiteral("-c:v"),     QStringLiteral("libx264"),  QStringLiteral("-preset"),
                           QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    const Clip clips[] = {
        {"/beach.avi",
         {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("3")},
         test::TinyAvi()},
        {"/web.mp4", h264 + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")}, {}},
        {"/phone.mov", h264, {}},
        {"/intro.swf", {QStringLiteral("-c:v"), QStringLiteral("flv1")}, test::TinySwf()},
        {"/dance.gif", {QStringLiteral("-vf"), QStringLiteral("scale=240:-1")}, test::TinyGif()},
        {"/harbour.avi", {QStringLiteral("-c:v"), QStringLiteral("mpeg4")}, test::TinyAvi()},
    };
    QFile::remove(media + QStringLiteral("/harbour.avi"));
    for (const Clip& c : clips) {
        const QString file = media + QLatin1String(c.name);
        const bool gif = file.endsWith(QStringLiteral(".gif"));
        if (!QFileInfo::exists(file) && !MakeClip(file, c.codec, gif ? 2 : 30) && !c.standIn.isEmpty())
            test::WriteFile(file, c.standIn);
    }
    if (QFile harbour(media + QStringLiteral("/harbour.avi"));
        harbour.size() > 4096 && harbour.open(QIODevice::ReadWrite))
        harbour.resize(harbour.size() / 2);
    else
        test::WriteFile(media + QStringLiteral("/harbour.avi"), test::TinyAvi().left(test::TinyAvi().size() / 2));
    test::WriteFile(media + QStringLiteral("/notes.avi"), "Shopping list: milk, eggs, bread\n");

    test::FakePrompter prompter;
    prompter.onMessage = ShootMessage;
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
    VideoListPage* list = frame.GetVideoListPage();
    const std::pair<const char*, const char*> entries[] = {
        {"/beach.avi", "At the beach"},
        {"/web.mp4", "Sunset from the pier"},
        {"/phone.mov", "On the phone: the kids in the waves"},
        {"/boat.wmv", "The boat trip"},
        {"/intro.swf", "Intro"},
        {"/dance.gif", "Dancing"},
        {"/harbour.avi", "Evening in the harbour with the whole family and the dog"},
    };
    for (const auto& [file, title] : entries)
        list->AddVideo((media + QLatin1String(file)).toStdString(), title);
    // A file that is no video, dropped as a user would: refused with a message.
    list->AddDroppedFiles({QUrl::fromLocalFile(media + QStringLiteral("/notes.avi"))});
    list->FinishChecks();
    Save(&frame, QStringLiteral("page5"));
    // The missing boat trip would stop the build: it goes before the site is written.
    auto* videoList = list->findChild<QListWidget*>();
    videoList->setCurrentRow(3);
    if (auto* remove = Ctl<QAbstractButton>(list, ctl::video_list::kRemove))
        remove->click();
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
    reporter.SetVideoTitles(
        {"beach_0.avi", "harbour_1.avi", "boat_2.avi"},
        {"At the beach", "Evening in the harbour with the whole family and the dog", "The boat trip"});
    CopyProgress step;
    step.file = "beach_0.avi";
    step.videosTotal = 3;
    step.bytesDone = 700ull << 20;
    step.bytesTotal = 2300ull << 20;
    reporter.Progress(step);
    if (reporter.GetProgressWindow())
        Save(reporter.GetProgressWindow(), QStringLiteral("dialog-progress"));
    // Two conversions side by side, named by their titles.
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

    // The site written for real: the progress window as the build shows it (at first
    // sight and once it tells a time left), the finished dialog, and each message.
    const QString site = QDir(g_out).filePath(QStringLiteral("site/"));
    QDir(site).removeRecursively();
    Ctl<QLineEdit>(frame.GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
    int shots = 0;
    bool shooting = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (shooting)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ProgressWindow*>(w);
            if (!window || !window->isVisible())
                continue;
            if (shots == 0 || (shots == 1 && !window->TimeLeftText().isEmpty())) {
                shooting = true;
                Save(window, QStringLiteral("build-progress-%1").arg(++shots));
                shooting = false;
            }
        }
    });
    watcher.start(200);
    prompter.dialogHandlers.push_back([](QDialog& d) {
        Save(&d, QStringLiteral("build-finished"));
        if (auto* close = Ctl<QAbstractButton>(&d, ctl::finished::kClose))
            close->click();
        return d.result();
    });
    frame.OnButtonNext();
    watcher.stop();

    prompter.dialogHandlers.push_back([](QDialog& about) {
        Save(&about, QStringLiteral("dialog-about"));
        return 1;
    });
    frame.OnAbout();
    return g_failures ? 1 : 0;
}
