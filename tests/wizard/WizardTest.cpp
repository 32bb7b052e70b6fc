// The wizard driven as a user drives it: real pages and dialogs, every modal question
// answered through the fake prompter, no timers.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>

#include "../serve/HttpClient.h"
#include "project/ProjectFile.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "site/SiteWriter.h"
#include "site/TemplateCatalogue.h"
#include "ui/AboutDialog.h"
#include "ui/Colors.h"
#include "ui/Display.h"
#include "ui/HelpViewer.h"
#include "ui/ImageGridList.h"
#include "ui/LayoutHelpers.h"
#include "ui/PictureBrowseDialog.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"
#include "wizard/BuildHelpers.h"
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
#include "wizard/WizardPage.h"
#include "wizard/WizardReporter.h"

#include "WizardTestSupport.h"
#include "support/Files.h"
#include "support/Process.h"

using namespace kestrune;
namespace ctl = kestrune::res::ctl;
using kestrune::test::FakeLauncher;
using kestrune::test::FakePrompter;
using kestrune::test::TinyGif;
using kestrune::test::WriteFile;
using wizard::MessageAnswer;

namespace {

template <class T> T* Ctl(QWidget* w, int id)
{
    T* c = ControlById<T>(w, id);
    if (!c)
        qFatal("control %d missing", id);
    return c;
}

void SetMultiLine(QWidget* w, const QString& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
}

void Click(QWidget* w, int id)
{
    QAbstractButton* b = Ctl<QAbstractButton>(w, id);
    QVERIFY2(b->isEnabled(), qPrintable(QStringLiteral("button %1 disabled").arg(id)));
    b->click();
}

// A dialog handler that fills the video entry dialog and presses OK.
std::function<int(QDialog&)> EnterVideo(const QString& file, const QString& title)
{
    return [file, title](QDialog& d) {
        Ctl<QLineEdit>(&d, ctl::video_entry::kFile)->setText(file);
        Ctl<QLineEdit>(&d, ctl::video_entry::kTitle)->setText(title);
        Ctl<QAbstractButton>(&d, ctl::video_entry::kOk)->click();
        return d.result();
    };
}

// The text a control shows: a button's, a group's caption, a label's.
QString TextOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return QStringLiteral("<no text control>");
}

// Catches the right-clicks that reach a widget, so that no menu opens in the test.
class ContextMenuCatcher final : public QObject
{
public:
    int caught = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        ++caught;
        return true;
    }
};

std::function<int(QDialog&)> PressButton(int id)
{
    return [id](QDialog& d) {
        Ctl<QAbstractButton>(&d, id)->click();
        return d.result();
    };
}

enum class Failure
{
    VideoDeleted,
    ReadOnlyFileInSite,
    DamagedTemplate,
    SaveFails,
};

// Lifts a read-only mark when the test ends, however it ends.
struct ReadOnlyMark
{
    std::string path;
    ~ReadOnlyMark()
    {
        if (!path.empty())
            test::MakeWritable(path);
    }
};

} // namespace

class WizardTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_templates;
    QString m_media;

    QString path(const QString& rel) const { return m_dir.filePath(rel); }

    // One design for 800 ("blue_800") that holds every placeholder and block.
    void makeTemplates()
    {
        m_templates = path(QStringLiteral("templates/"));
        const QString T = m_templates + QStringLiteral("blue_800");
        WriteFile(T + QStringLiteral(".page_tn.gif"), TinyGif());
        WriteFile(T + QStringLiteral("_frameset.htm"),
                  "<frameset><frame src=blue_800_sideframe.htm><frame src=blue_800_topframe.htm>"
                  "<frame src=blue_800_videoframe.htm></frameset>");
        WriteFile(T + QStringLiteral("_sideframe.htm"),
                  "<a>_INSERT_HOME_BUTTON_TEXT_</a>_GET_FLASH_BUTTON_BLOCK_BEGIN_<a>_INSERT_GET_FLASH_PLAYER_TEXT_</a>"
                  "_GET_FLASH_BUTTON_BLOCK_END__BUTTON_BLOCK_BEGIN_<a href=_INSERT_VIDEO_PAGE_FILENAME_>"
                  "_INSERT_VIDEO_TITLE_</a>_BUTTON_BLOCK_END_");
        WriteFile(T + QStringLiteral("_topframe.htm"), "<h1>_INSERT_TOP_TITLE_</h1>");
        WriteFile(T + QStringLiteral("_videoframe.htm"),
                  "<h2>_INSERT_TITLE_TEXT_</h2><p>_INSERT_DESCRIPTION_TEXT_</p>"
                  "_IMAGE_BLOCK_BEGIN_<img src=_INSERT_IMAGE_FILE_NAME_>_IMAGE_BLOCK_END_");
        WriteFile(T + QStringLiteral("_style.css"), "body{}");
        for (const char* embed : {kFlashEmbedTemplate, kGifEmbedTemplate, kMediaPlayerEmbedTemplate})
            WriteFile(m_templates + QString::fromLatin1(embed),
                      "<embed src=_INSERT_VIDEO_FILE_NAME_ width=_INSERT_PLAYER_WIDTH_ height=_INSERT_PLAYER_HEIGHT_>");
    }

    std::unique_ptr<WizardFrame> makeFrame(FakePrompter& prompter, FakeLauncher& launcher,
                                           const std::string& commandLine = {})
    {
        auto frame = std::make_unique<WizardFrame>(prompter, launcher, m_templates.toStdString());
        frame->SetCommandLinePath(commandLine);
        frame->show();
        return frame;
    }

    // Walks a fresh frame with valid input up to page `target`.
    void advanceTo(WizardFrame& frame, FakePrompter& prompter, int target, const QString& video = {})
    {
        if (target >= 2)
            frame.OnButtonNext();
        if (target >= 3) {
            Ctl<QRadioButton>(frame.GetPageSizePage(), ctl::page_size::k800x600)->click();
            frame.OnButtonNext();
        }
        if (target >= 4) {
            frame.GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
            frame.OnButtonNext();
        }
        if (target >= 5)
            frame.OnButtonNext();
        if (target >= 6) {
            if (!video.isEmpty()) {
                prompter.dialogHandlers.push_back(EnterVideo(video, QStringLiteral("Clip")));
                Click(frame.GetVideoListPage(), ctl::video_list::kAdd);
            }
            frame.OnButtonNext();
        }
        if (target >= 7)
            frame.OnButtonNext();
        QCOMPARE(frame.CurrentPage(), target);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        makeTemplates();
        m_media = path(QStringLiteral("media/"));
        WriteFile(m_media + QStringLiteral("anim.gif"), TinyGif());
        WriteFile(m_media + QStringLiteral("clip.SWF"), test::TinySwf());
        WriteFile(m_media + QStringLiteral("movie.avi"), test::TinyAvi());
        WriteFile(m_media + QStringLiteral("logo.gif"), TinyGif());
    }

    // A new project from page 1 to a written site, then saved, reopened from the
    // command line and written again.
    void newProjectWritesSiteAndReopens()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        QVERIFY(!FindControl(frame.get(), ctl::frame::kBack)->isVisible());

        frame->OnButtonNext(); // new project: nothing checked
        QCOMPARE(frame->CurrentPage(), 2);
        QVERIFY(FindControl(frame.get(), ctl::frame::kBack)->isVisible());
        Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->click();
        frame->OnButtonNext();
        QCOMPARE(frame->CurrentPage(), 3);
        QCOMPARE(frame->GetTemplatePage()->Chooser()->List()->GetCount(), 1);
        frame->GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
        QCOMPARE(frame->GetTemplatePage()->GetTemplateName(), std::string("blue_800"));
        frame->OnButtonNext();

        Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kTitle)->setText(QStringLiteral("My Show"));
        SetMultiLine(Ctl<QWidget>(frame->GetTitlePage(), ctl::title_page::kDescription),
                     QStringLiteral("line one\nline two"));
        Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kPicture)->setText(m_media + QStringLiteral("logo.gif"));
        frame->OnButtonNext();
        QCOMPARE(frame->GetProject().DescriptionText, std::string("line one\r\nline two"));

        prompter.dialogHandlers.push_back(EnterVideo(m_media + QStringLiteral("anim.gif"), QStringLiteral("Anim")));
        Click(frame->GetVideoListPage(), ctl::video_list::kAdd);
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 1);
        frame->OnButtonNext();

        const QString project = path(QStringLiteral("saved/show.ksp"));
        QDir().mkpath(path(QStringLiteral("saved")));
        prompter.fileAnswers.push_back(path(QStringLiteral("saved/show"))); // ".ksp" appended
        Click(frame->GetSaveProjectPage(), ctl::save_project::kSave);
        QVERIFY(QFileInfo::exists(project));
        QVERIFY(prompter.messages.empty());
        frame->OnButtonNext();

        const QString site = path(QStringLiteral("site one"));
        Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
        // The test design is a frame design.
        Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
        prompter.dialogHandlers.push_back(PressButton(ctl::finished::kClose)); // Close
        QSignalSpy finished(frame.get(), &QDialog::finished);
        frame->OnButtonNext();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QVERIFY(prompter.messages.empty());
        for (const char* f : {"index.htm", "default.htm", "blue_800_sideframe.htm", "blue_800_topframe.htm",
                              "blue_800_videoframe.htm", "blue_800_style.css", "logo.gif"})
            QVERIFY2(QFileInfo::exists(site + QLatin1Char('/') + QLatin1String(f)), f);
        const std::string videoFile = (m_media + QStringLiteral("anim.gif")).toStdString();
        QVERIFY(QFileInfo::exists(site + QLatin1Char('/') + QString::fromStdString(MakeVideoCopyName(videoFile, 0))));
        QVERIFY(QFileInfo::exists(site + QLatin1Char('/') + QString::fromStdString(MakeVideoPageName(videoFile, 0))));

        // Reopen from the command line, quoted and followed by blanks, and write again.
        FakePrompter again;
        auto reopened = makeFrame(again, launcher, project.toStdString());
        QVERIFY(Ctl<QRadioButton>(reopened->GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->isChecked());
        QVERIFY(Ctl<QLineEdit>(reopened->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->isEnabled());
        QVERIFY(Ctl<QAbstractButton>(reopened->GetCreateOrOpenPage(), ctl::create_or_open::kBrowse)->isEnabled());
        reopened->OnButtonNext();
        QCOMPARE(reopened->windowTitle(), QStringLiteral("Kestrune - show.ksp"));
        QVERIFY(Ctl<QRadioButton>(reopened->GetPageSizePage(), ctl::page_size::k800x600)->isChecked());
        reopened->OnButtonNext();
        QCOMPARE(reopened->GetTemplatePage()->GetTemplateName(), std::string("blue_800"));
        QCOMPARE(reopened->GetTemplatePage()->Chooser()->PreviewIndex(), 0);
        reopened->OnButtonNext();
        QCOMPARE(Ctl<QLineEdit>(reopened->GetTitlePage(), ctl::title_page::kTitle)->text(), QStringLiteral("My Show"));
        reopened->OnButtonNext();
        QCOMPARE(reopened->GetVideoListPage()->GetVideoTitle(0), std::string("Anim"));
        reopened->OnButtonNext();
        again.fileAnswers.push_back({});
        Click(reopened->GetSaveProjectPage(), ctl::save_project::kSave);
        QCOMPARE(again.lastSaveInitial, project); // proposes the opened project's path
        reopened->OnButtonNext();
        Ctl<QLineEdit>(reopened->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
        // The test design is a frame design.
        Ctl<QRadioButton>(reopened->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
        again.yesNoAnswers.push_back(MessageAnswer::Yes);
        again.dialogHandlers.push_back(PressButton(ctl::finished::kOpenFolder)); // Open Folder
        reopened->OnButtonNext();
        QCOMPARE(again.lastId(), int(res::IDS_FOLDER_NOT_EMPTY));
        QCOMPARE(launcher.opened.last(), site + QLatin1Char('/'));
    }

    // Every check of Next, with its message, leaves the page as it was.
    void nextChecksStayOnPage()
    {
        QDir().mkpath(path(QStringLiteral("full")));
        WriteFile(path(QStringLiteral("full/old.htm")), "x");
        struct Case
        {
            const char* name;
            int page;
            std::function<void(WizardFrame&)> set;
            int message;
            QString quoted;
        };
        const QString missing = path(QStringLiteral("nothing/here.ksp"));
        const QString pipe = path(QStringLiteral("pipe.ksp"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Another program's .ksp: not opened as an empty project, its path not taken.
        const QString sheet = path(QStringLiteral("sheet.ksp"));
        WriteFile(sheet, "PK\x03\x04 mimetypeapplication/x-kspread");
        const std::vector<Case> cases = {
            {"open without path",
             1,
             [](WizardFrame& f) {
                 Ctl<QRadioButton>(f.GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->click();
             },
             res::IDS_NO_PROJECT_FILE,
             {}},
            {"open missing file", 1,
             [&](WizardFrame& f) {
                 Ctl<QRadioButton>(f.GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->click();
                 Ctl<QLineEdit>(f.GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(missing);
             },
             res::IDS_PROJECT_NOT_FOUND, missing},
            {"open a named pipe", 1,
             [&](WizardFrame& f) {
                 Ctl<QRadioButton>(f.GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->click();
                 Ctl<QLineEdit>(f.GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(pipe);
             },
             res::IDS_PROJECT_NOT_READ, pipe},
            {"not a project", 1,
             [&](WizardFrame& f) {
                 Ctl<QRadioButton>(f.GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->click();
                 Ctl<QLineEdit>(f.GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(sheet);
             },
             res::IDS_NOT_A_PROJECT, sheet + QStringLiteral("' is not a Kestrune project.")},
            {"no page size", 2, [](WizardFrame&) {}, res::IDS_SELECT_PAGE_SIZE, {}},
            {"no template for 1024",
             3,
             [](WizardFrame& f) {
                 f.OnButtonBack();
                 Ctl<QRadioButton>(f.GetPageSizePage(), ctl::page_size::k1024x768)->click();
                 f.OnButtonNext();
             },
             res::IDS_SELECT_TEMPLATE,
             {}},
            {"missing picture",
             4,
             [&](WizardFrame& f) {
                 Ctl<QLineEdit>(f.GetTitlePage(), ctl::title_page::kPicture)->setText(path(QStringLiteral("no.gif")));
             },
             res::IDS_IMAGE_NOT_FOUND,
             {}},
            {"picture is a folder",
             4,
             [&](WizardFrame& f) { Ctl<QLineEdit>(f.GetTitlePage(), ctl::title_page::kPicture)->setText(m_media); },
             res::IDS_IMAGE_NOT_FOUND,
             {}},
            {"no destination", 7, [](WizardFrame&) {}, res::IDS_NO_DEST_FOLDER, {}},
            {"relative destination", 7,
             [](WizardFrame& f) {
                 Ctl<QLineEdit>(f.GetCreateSitePage(), ctl::create_site::kFolder)->setText(QStringLiteral("site"));
             },
             res::IDS_FOLDER_NOT_CREATED, QStringLiteral("site/")},
            {"folder not empty, No",
             7,
             [&](WizardFrame& f) {
                 Ctl<QLineEdit>(f.GetCreateSitePage(), ctl::create_site::kFolder)
                     ->setText(path(QStringLiteral("full")));
             },
             res::IDS_FOLDER_NOT_EMPTY,
             {}},
        };
        for (const Case& c : cases) {
            FakePrompter prompter;
            prompter.yesNoAnswers.push_back(MessageAnswer::No);
            FakeLauncher launcher;
            auto frame = makeFrame(prompter, launcher);
            advanceTo(*frame, prompter, c.page);
            c.set(*frame);
            const QString title = frame->windowTitle();
            frame->OnButtonNext();
            QVERIFY2(frame->CurrentPage() == c.page, c.name);
            QVERIFY2(prompter.lastId() == c.message, c.name);
            QVERIFY2(c.quoted.isEmpty() || prompter.messages.back().text.contains(c.quoted), c.name);
            QVERIFY2(frame->windowTitle() == title, c.name);
            QVERIFY2(frame->GetProject().SaveProjectPath.empty() && frame->LoadedProjectPath().empty(), c.name);
            QVERIFY2(frame->isVisible(), c.name);
            QVERIFY2(prompter.dialogsRun == 0, c.name); // the finished dialog never came
        }
        QCOMPARE(QDir(path(QStringLiteral("full"))).entryList(QDir::Files).size(), 1);
    }

    // Back runs no checks and no data exchange; Cancel ends at once; Enter and Esc do nothing.
    void backCancelAndKeys()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        advanceTo(*frame, prompter, 4);
        Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kPicture)->setText(path(QStringLiteral("no.gif")));
        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), 3);
        QVERIFY(prompter.messages.empty());
        frame->OnButtonNext();
        QCOMPARE(Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kPicture)->text(),
                 path(QStringLiteral("no.gif")));
        frame->OnButtonBack();
        frame->OnButtonBack();
        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), 1);
        QVERIFY(!FindControl(frame.get(), ctl::frame::kBack)->isVisible());

        frame->OnButtonNext();
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600),
                            static_cast<Qt::Key>(key));
            QTest::keyClick(frame.get(), static_cast<Qt::Key>(key));
        }
        QCOMPARE(frame->CurrentPage(), 2);
        QVERIFY(frame->isVisible());
        QVERIFY(frame->GetPageSizePage()->isVisible());

        int helpAsked = 0;
        frame->onHelp = [&](QWidget* asker) {
            QCOMPARE(asker, frame.get());
            ++helpAsked;
        };
        Click(frame.get(), ctl::frame::kHelp);
        QTest::keyClick(Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600), Qt::Key_F1);
        QCOMPARE(helpAsked, 2);

        // A picture path was typed on the title page: Cancel asks before it is lost,
        // and Yes ends the wizard.
        QSignalSpy finished(frame.get(), &QDialog::finished);
        Click(frame.get(), ctl::frame::kCancel);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QCOMPARE(prompter.lastId(), int(res::IDS_QUIT_UNSAVED));
    }

    // Same path with other letter case keeps the edited list but re-reads the rest;
    // "New project" afterwards keeps every field.
    void projectReadingRules()
    {
        Project a;
        a.SetPageWidth(800);
        a.TemplateName = "blue_800";
        a.TitleText = "First";
        a.AddVideo((m_media + QStringLiteral("anim.gif")).toStdString(), "One");
        a.AddVideo((m_media + QStringLiteral("movie.avi")).toStdString(), "Two");
        const QString upper = path(QStringLiteral("rules/Show.ksp"));
        const QString lower = path(QStringLiteral("rules/show.ksp"));
        QDir().mkpath(path(QStringLiteral("rules")));
        QVERIFY(WriteProject(upper.toStdString(), a));
        Project b = a;
        b.TitleText = "Second";
        b.TemplateName.clear(); // an empty name keeps the one held
        b.ClearVideos();
        b.AddVideo((m_media + QStringLiteral("logo.gif")).toStdString(), "Other");
        QVERIFY(WriteProject(lower.toStdString(), b));

        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher, upper.toStdString());
        frame->OnButtonNext();
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 2);
        frame->GetVideoListPage()->findChild<QListWidget*>()->setCurrentRow(0);
        Click(frame->GetVideoListPage(), ctl::video_list::kRemove); // remove "One"
        frame->OnButtonBack();
        Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(lower);
        frame->OnButtonNext();
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 1);
        QCOMPARE(frame->GetVideoListPage()->GetVideoTitle(0), std::string("Two"));
        QCOMPARE(Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kTitle)->text(), QStringLiteral("Second"));
        QCOMPARE(frame->GetProject().TemplateName, std::string("blue_800"));
        QCOMPARE(frame->windowTitle(), QStringLiteral("Kestrune - show.ksp"));

        frame->OnButtonBack();
        Ctl<QRadioButton>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kNewProject)->click();
        QVERIFY(!Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->isEnabled());
        QCOMPARE(Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->text(), lower);
        frame->OnButtonNext();
        QVERIFY(Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->isChecked());
        QCOMPARE(Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kTitle)->text(), QStringLiteral("Second"));
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 1);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Kestrune - show.ksp"));

        // A size the wizard does not know unchecks the one chosen before.
        Project odd = b;
        odd.PageWidthIndex = -1;
        const QString oddPath = path(QStringLiteral("rules/odd.ksp"));
        QVERIFY(WriteProject(oddPath.toStdString(), odd));
        frame->OnButtonBack();
        Ctl<QRadioButton>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->click();
        Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(oddPath);
        frame->OnButtonNext();
        QVERIFY(!Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->isChecked());
        QVERIFY(!Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k1024x768)->isChecked());
        frame->OnButtonNext();
        QCOMPARE(prompter.lastId(), int(res::IDS_SELECT_PAGE_SIZE));
        QCOMPARE(frame->CurrentPage(), 2);
    }

    // The Get Flash Player box: enabled on each arrival with a Flash movie, checked only
    // by the user (the site carries its own Flash player), and the check kept.
    void flashBoxRules()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        advanceTo(*frame, prompter, 7, m_media + QStringLiteral("clip.SWF"));
        auto* box = Ctl<QCheckBox>(frame->GetCreateSitePage(), ctl::create_site::kGetFlash);
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        QVERIFY(!frame->GetCreateSitePage()->IsGetFlashButtonWanted());
        box->click();
        QVERIFY(frame->GetCreateSitePage()->IsGetFlashButtonWanted());
        frame->OnButtonBack();
        frame->OnButtonNext();
        QVERIFY(box->isChecked());
        QVERIFY(frame->GetCreateSitePage()->IsGetFlashButtonWanted());

        // Without a Flash movie the box is disabled; its old check mark means nothing.
        frame->OnButtonBack();
        frame->OnButtonBack();
        frame->GetVideoListPage()->ClearVideos();
        frame->OnButtonNext();
        frame->OnButtonNext();
        QVERIFY(!box->isEnabled());
        QVERIFY(box->isChecked());
        QVERIFY(!frame->GetCreateSitePage()->IsGetFlashButtonWanted());
    }

    // The entry dialog's checks, and Add / Edit / Remove on the list.
    void videoEntryAndList()
    {
        FakePrompter prompter;
        VideoEntryDialog dialog(prompter);
        const QString gif = m_media + QStringLiteral("anim.gif");
        struct Row
        {
            QString file, title;
            int message; // 0 = accepted
        };
        const Row rows[] = {
            {path(QStringLiteral("none.avi")), QStringLiteral("T"), res::IDS_VIDEO_NOT_FOUND_ENTRY},
            {m_media, QStringLiteral("T"), res::IDS_VIDEO_NOT_FOUND_ENTRY},
            {path(QStringLiteral("none.avi")), QString(), res::IDS_VIDEO_NOT_FOUND_ENTRY},
            {gif, QString(), res::IDS_VIDEO_TITLE_MISSING},
            {gif, QStringLiteral("  "), 0},
        };
        for (const Row& r : rows) {
            prompter.messages.clear();
            dialog.setResult(0);
            dialog.show();
            Ctl<QLineEdit>(&dialog, ctl::video_entry::kFile)->setText(r.file);
            Ctl<QLineEdit>(&dialog, ctl::video_entry::kTitle)->setText(r.title);
            Ctl<QAbstractButton>(&dialog, ctl::video_entry::kOk)->click();
            if (r.message) {
                QCOMPARE(prompter.messages.size(), size_t(1));
                QCOMPARE(prompter.lastId(), r.message);
                QVERIFY(dialog.isVisible());
            } else {
                QVERIFY(prompter.messages.empty());
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
                QCOMPARE(dialog.m_videoTitle, std::string("  "));
            }
        }

        Project project;
        VideoListPage page(project, prompter, nullptr);
        page.show();
        auto* list = page.findChild<QListWidget*>();
        QVERIFY(list);
        QString backslashed = gif;
        backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
        for (const char* title : {"A", "B", "C"}) {
            prompter.dialogHandlers.push_back(EnterVideo(gif, QString::fromLatin1(title)));
            Click(&page, ctl::video_list::kAdd);
        }
        page.AddVideo(backslashed.toStdString(), "D"); // the other separator made native
        QCOMPARE(page.GetVideoFile(3), gif.toStdString());
        QCOMPARE(page.GetVideoFile(4), std::string());
        list->setCurrentRow(0);
        prompter.dialogHandlers.push_back([&](QDialog& d) {
            auto& entry = static_cast<VideoEntryDialog&>(d);
            if (Ctl<QLineEdit>(&d, ctl::video_entry::kTitle)->text() != QStringLiteral("A"))
                return int(QDialog::Rejected);
            Ctl<QLineEdit>(&entry, ctl::video_entry::kTitle)->setText(QStringLiteral("A2"));
            Ctl<QAbstractButton>(&entry, ctl::video_entry::kOk)->click();
            return entry.result();
        });
        Click(&page, ctl::video_list::kEdit);
        QCOMPARE(page.GetVideoCount(), 4);
        QCOMPARE(page.GetVideoTitle(0), std::string("B"));
        QCOMPARE(page.GetVideoTitle(3), std::string("A2"));
        QCOMPARE(list->currentRow(), 3);
        QVERIFY(Ctl<QAbstractButton>(&page, ctl::video_list::kRemove)->isEnabled());
        QVERIFY(Ctl<QAbstractButton>(&page, ctl::video_list::kEdit)->isEnabled());

        // Cancel on a double-clicked entry leaves it in its place.
        list->setCurrentRow(1);
        prompter.dialogHandlers.push_back(PressButton(ctl::video_entry::kCancel));
        emit list->itemDoubleClicked(list->item(1));
        QCOMPARE(page.GetVideoTitle(1), std::string("C"));

        Click(&page, ctl::video_list::kRemove);
        QCOMPARE(page.GetVideoCount(), 3);
        QVERIFY(!Ctl<QAbstractButton>(&page, ctl::video_list::kRemove)->isEnabled());
        QVERIFY(!Ctl<QAbstractButton>(&page, ctl::video_list::kEdit)->isEnabled());
    }

    // Files dropped from a file manager, and several files picked at once with Browse,
    // each become an entry titled by the file name without its extension; folders,
    // other files and remote items are refused with one message naming them. One file
    // picked keeps the one-entry flow.
    void videoListDropAndMultiplePick()
    {
        FakePrompter prompter;
        Project project;
        VideoListPage page(project, prompter, nullptr);
        page.show();
        auto* list = page.findChild<QListWidget*>();
        QVERIFY(list);
        const QString mov = m_media + QStringLiteral("IMG 0001.MOV");
        const QString webm = m_media + QStringLiteral("screen.rec.webm");
        const QString notes = m_media + QStringLiteral("notes.txt");
        // The list tells files by their bytes: these two are AVI inside.
        for (const QString& f : {mov, webm})
            WriteFile(f, test::TinyAvi());
        WriteFile(notes, QByteArray("x"));
        const QString remote = QStringLiteral("https://example.com/a.mp4");

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(mov), QUrl::fromLocalFile(m_media), QUrl::fromLocalFile(notes),
                      QUrl::fromLocalFile(webm), QUrl(remote)});
        const QPoint at = list->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        QCOMPARE(page.GetVideoCount(), 2);
        QCOMPARE(page.GetVideoFile(0), mov.toStdString());
        QCOMPARE(page.GetVideoTitle(0), std::string("IMG 0001"));
        QCOMPARE(page.GetVideoTitle(1), std::string("screen.rec"));
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.lastId(), int(res::IDS_NOT_VIDEO_FILES));
        const QString refused = prompter.messages.back().text;
        for (const QString& named : {notes, m_media, remote})
            QVERIFY2(refused.contains(named), qPrintable(refused));
        QVERIFY(!refused.contains(mov) && !refused.contains(webm));

        // Several files picked: one entry each, in the picked order, no title asked.
        prompter.messages.clear();
        prompter.fileListAnswers.push_back({webm, mov});
        prompter.dialogHandlers.push_back(PressButton(1017));
        Click(&page, 1015);
        QVERIFY(prompter.lastOpenFilter.startsWith(QStringLiteral("All video files|*.avi;*.wmv;*.swf;*.gif;*.mp4;")));
        QCOMPARE(page.GetVideoCount(), 4);
        QCOMPARE(page.GetVideoTitle(2), std::string("screen.rec"));
        QCOMPARE(page.GetVideoTitle(3), std::string("IMG 0001"));
        QCOMPARE(page.GetVideoFile(3), mov.toStdString());
        QVERIFY(prompter.messages.empty());

        // One file picked: it fills the file field and the title is still required.
        prompter.fileListAnswers.push_back({mov});
        prompter.dialogHandlers.push_back([&](QDialog& d) {
            Ctl<QAbstractButton>(&d, 1017)->click();
            if (Ctl<QLineEdit>(&d, 1018)->text() != mov)
                return int(QDialog::Rejected);
            Ctl<QAbstractButton>(&d, 1020)->click(); // no title yet: message 112
            Ctl<QLineEdit>(&d, 1019)->setText(QStringLiteral("Phone"));
            Ctl<QAbstractButton>(&d, 1020)->click();
            return d.result();
        });
        Click(&page, 1015);
        QCOMPARE(prompter.lastId(), int(res::IDS_VIDEO_TITLE_MISSING));
        QCOMPARE(page.GetVideoCount(), 5);
        QCOMPARE(page.GetVideoTitle(4), std::string("Phone"));
    }

    // Each file added is checked in the background by its bytes: what it is, its size and
    // length, and what the site will do with it. Files that are no video are taken out
    // again with one message naming them; damaged and missing files stay, marked.
    void videoListChecksEachFile()
    {
        if (!test::HaveTool("ffmpeg"))
            QSKIP("ffmpeg makes the clips of this test");
        const QString dir = path(QStringLiteral("preflight/"));
        QDir().mkpath(dir);
        auto ffmpeg = [&](const QString& args, const QString& out) {
            const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 " +
                                        args.toStdString() + " " + test::ShellQuote((dir + out).toStdString());
            return test::RunShell(command).exitCode == 0;
        };
        const std::pair<const char*, const char*> clips[] = {
            {"web.mp4", "-c:v libx264 -pix_fmt yuv420p -movflags +faststart"},
            {"phone.mov", "-c:v libx264 -pix_fmt yuv420p"},
            {"old.avi", "-c:v mpeg4"},
            {"whole.mp4", "-c:v libx264 -pix_fmt yuv420p"},
            {"old.wmv", "-c:v wmv2"},
            {"movie.swf", "-c:v flv1"},
            {"anim.gif", ""},
            {"clip.mkv", "-c:v libx264 -pix_fmt yuv420p"},
            {"clip.webm", "-c:v libvpx -deadline realtime"},
        };
        for (const auto& [name, args] : clips)
            QVERIFY2(ffmpeg(QString::fromLatin1(args), QString::fromLatin1(name)), name);
        // Cut in half: a recording that stopped, a copy that broke off.
        for (const char* name : {"whole.mp4", "old.avi", "old.wmv", "movie.swf", "anim.gif", "clip.webm"}) {
            QFile in(dir + QLatin1String(name));
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray all = in.readAll();
            QVERIFY(WriteFile(dir + QStringLiteral("cut-") + QLatin1String(name), all.left(all.size() / 2)));
        }
        QVERIFY(WriteFile(dir + QStringLiteral("notes.avi"), "Shopping list: milk, eggs\n"));
        QVERIFY(WriteFile(dir + QStringLiteral("empty.mp4"), QByteArray()));

        using State = VideoListPage::EntryState;
        struct Row
        {
            const char* file;
            bool refused;
            State state;
            const char* note; // the line under the title, or a part of it
        };
        const Row rows[] = {
            {"web.mp4", false, State::PlaysAsIs, "MP4 \u00B7 64 \u00D7 48 \u00B7 0:01 \u00B7 plays as it is"},
            {"phone.mov", false, State::IndexMoved, "QuickTime \u00B7 64 \u00D7 48 \u00B7 0:01 \u00B7 index moved"},
            {"old.avi", false, State::Converted, "AVI \u00B7 64 \u00D7 48 \u00B7 0:01 \u00B7 converted to MP4"},
            {"old.wmv", false, State::Converted, "Windows Media \u00B7 64 \u00D7 48 \u00B7 "},
            {"movie.swf", false, State::PlaysAsIs, "Flash \u00B7 64 \u00D7 48 \u00B7 "},
            {"anim.gif", false, State::PlaysAsIs, "GIF \u00B7 64 \u00D7 48 \u00B7 plays as it is"},
            {"clip.mkv", false, State::Converted, "Matroska \u00B7 64 \u00D7 48 \u00B7 0:01 \u00B7 converted"},
            {"clip.webm", false, State::PlaysAsIs, "WebM \u00B7 64 \u00D7 48 \u00B7 0:01 \u00B7 plays as it is"},
            {"cut-whole.mp4", false, State::Damaged, "damaged"},
            {"cut-old.avi", false, State::Damaged, "AVI \u00B7 64 \u00D7 48 \u00B7 0:01 \u00B7 damaged"},
            {"cut-old.wmv", false, State::Damaged, "damaged"},
            {"cut-movie.swf", false, State::Damaged, "damaged"},
            {"cut-anim.gif", false, State::Damaged, "damaged"},
            {"cut-clip.webm", false, State::Damaged, "damaged"},
            {"notes.avi", true, State::NotVideo, ""},
            {"empty.mp4", true, State::NotVideo, ""},
            {"gone.avi", false, State::Missing, "file missing"},
        };
        FakePrompter prompter;
        Project project;
        VideoListPage page(project, prompter, nullptr);
        page.show();
        std::vector<std::string> files;
        for (const Row& r : rows)
            files.push_back((dir + QLatin1String(r.file)).toStdString());
        // All at once, as several files picked in the entry dialog.
        QStringList picked;
        for (const std::string& f : files)
            picked << QString::fromStdString(f);
        prompter.fileListAnswers.push_back(picked);
        prompter.dialogHandlers.push_back(PressButton(ctl::video_entry::kBrowse));
        Click(&page, ctl::video_list::kAdd);
        QCOMPARE(page.GetVideoCount(), int(std::size(rows)));
        QCOMPARE(page.GetVideoState(0), State::Checking);
        QVERIFY(page.GetVideoNote(0).contains(QStringLiteral("checking")));
        QTRY_VERIFY(!page.ChecksPending());

        int at = 0;
        for (const Row& r : rows) {
            if (r.refused)
                continue;
            QVERIFY2(page.GetVideoFile(at) == (dir + QLatin1String(r.file)).toStdString(), r.file);
            QVERIFY2(page.GetVideoState(at) == r.state, r.file);
            QVERIFY2(page.GetVideoNote(at).contains(QString::fromUtf8(r.note)), qPrintable(page.GetVideoNote(at)));
            ++at;
        }
        QCOMPARE(page.GetVideoCount(), at);
        // One message for the addition, naming each refused file and why, no other.
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.lastId(), int(res::IDS_NOT_VIDEOS_REFUSED));
        const QString refused = prompter.messages.back().text;
        QVERIFY2(refused.contains(dir + QStringLiteral("notes.avi: this file is not a video")), qPrintable(refused));
        QVERIFY2(refused.contains(dir + QStringLiteral("empty.mp4: this file is empty")), qPrintable(refused));
        QVERIFY(!refused.contains(QStringLiteral("cut-")));

        // The damaged entries and their reasons, for the question before the build.
        QStringList details;
        const QStringList problems = page.ProblemLines(&details);
        QCOMPARE(problems.size(), 6);
        QVERIFY2(problems.at(0).endsWith(QStringLiteral("cut-whole.mp4): this video is damaged at its end")),
                 qPrintable(problems.at(0)));
        QVERIFY2(details.join(u'\n').contains(QStringLiteral("bytes its header declares")),
                 qPrintable(details.join(u'|')));

        // One file that is no video, dropped alone: the message for one. An edit that
        // names such a file puts the entry back as it was.
        prompter.messages.clear();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir + QStringLiteral("notes.avi"))});
        page.AddDroppedFiles(mime.urls());
        QTRY_VERIFY(!page.ChecksPending());
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.lastId(), int(res::IDS_NOT_A_VIDEO_REFUSED));
        auto* list = page.findChild<QListWidget*>();
        list->setCurrentRow(0);
        prompter.dialogHandlers.push_back(EnterVideo(dir + QStringLiteral("notes.avi"), QStringLiteral("Notes")));
        Click(&page, ctl::video_list::kEdit);
        QTRY_VERIFY(!page.ChecksPending());
        QCOMPARE(prompter.messages.size(), size_t(2));
        QCOMPARE(page.GetVideoCount(), at);
        QCOMPARE(page.GetVideoFile(at - 1), files.front());
        QCOMPARE(page.GetVideoTitle(at - 1), std::string("web"));
        QCOMPARE(page.GetVideoState(at - 1), State::PlaysAsIs);

        // An opened project's entries are never taken out: they are marked.
        Project opened;
        opened.AddVideo((dir + QStringLiteral("notes.avi")).toStdString(), "Notes");
        opened.AddVideo(files[0], "Web");
        VideoListPage reopened(opened, prompter, nullptr);
        reopened.FinishChecks();
        QCOMPARE(reopened.GetVideoCount(), 2);
        QCOMPARE(reopened.GetVideoState(0), State::NotVideo);
        QCOMPARE(reopened.GetVideoState(1), State::PlaysAsIs);
        QCOMPARE(prompter.messages.size(), size_t(2));
    }

    // A damaged video is asked about before the build: No stays on page 7 and writes
    // nothing; Yes builds.
    void damagedVideoAskedBeforeTheBuild()
    {
        const QString dir = path(QStringLiteral("asked/"));
        const QString video = dir + QStringLiteral("broken.avi");
        const QByteArray avi = test::TinyAvi();
        QVERIFY(WriteFile(video, avi.left(avi.size() - 8)));
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            FakePrompter prompter;
            FakeLauncher launcher;
            auto frame = makeFrame(prompter, launcher);
            advanceTo(*frame, prompter, 7, video);
            const QString site = dir + (answer == MessageAnswer::Yes ? QStringLiteral("yes") : QStringLiteral("no"));
            Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
            Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
            prompter.yesNoAnswers.push_back(answer);
            prompter.dialogHandlers.push_back(PressButton(ctl::finished::kClose));
            frame->OnButtonNext();
            QVERIFY(!prompter.messages.empty());
            const test::ShownMessage& asked = prompter.messages.front();
            QCOMPARE(asked.stringId, int(res::IDS_ASK_BUILD_DAMAGED_ONE));
            QVERIFY2(asked.text.contains(QStringLiteral("Clip (") + video + QStringLiteral("): this video is damaged")),
                     qPrintable(asked.text));
            QVERIFY2(asked.details.contains(QStringLiteral("bytes its header declares")), qPrintable(asked.details));
            QCOMPARE(QFileInfo::exists(site), answer == MessageAnswer::Yes);
            QCOMPARE(prompter.finishedDialogs, answer == MessageAnswer::Yes ? 1 : 0);
        }
    }

    // Conversion failures are told in the user's words, by title, with the converter's
    // own output kept for the details.
    void conversionFailuresInPlainWords()
    {
        const QString dir = path(QStringLiteral("failed/"));
        const QString notVideo = dir + QStringLiteral("notes.avi");
        const QString fine = dir + QStringLiteral("fine.avi");
        QVERIFY(WriteFile(notVideo, "not a video at all"));
        QVERIFY(WriteFile(fine, test::TinyAvi()));
        const std::string raw = "[avi @ 0x55d0c0ffee00] invalid header\nError opening input";
        for (const bool several : {false, true}) {
            FakePrompter prompter;
            QWidget owner;
            WizardReporter reporter(prompter, &owner);
            reporter.SetVideoTitles({"notes_0.avi", "fine_1.avi"}, {"Shopping", "Holiday"},
                                    {notVideo.toStdString(), fine.toStdString()});
            std::vector<std::pair<std::string, std::string>> failures{{notVideo.toStdString(), raw}};
            if (several)
                failures.emplace_back(fine.toStdString(), "Conversion failed!");
            reporter.ShowConversionFailures(failures);
            QCOMPARE(prompter.messages.size(), size_t(1));
            const test::ShownMessage& m = prompter.messages.back();
            QCOMPARE(m.stringId, int(several ? res::IDS_VIDEOS_NOT_CONVERTED : res::IDS_VIDEO_NOT_CONVERTED));
            QVERIFY2(m.text.contains(QStringLiteral("Shopping (") + notVideo +
                                     QStringLiteral("): this file is not a video")),
                     qPrintable(m.text));
            QVERIFY2(!m.text.contains(QStringLiteral("@ 0x")) && !m.text.contains(QStringLiteral("Error opening")),
                     qPrintable(m.text));
            QVERIFY2(m.details.contains(QString::fromStdString(raw)), qPrintable(m.details));
            if (several)
                QVERIFY2(m.text.contains(QStringLiteral("Holiday (") + fine +
                                         QStringLiteral("): the conversion program could not convert it")),
                         qPrintable(m.text));
        }
    }

    // The dimensions dialog takes 1 to 2000 only and cannot be escaped.
    void dimensionsDialogRange()
    {
        FakePrompter prompter;
        VideoDimensionsDialog dialog(prompter);
        dialog.m_width = 1024;
        dialog.m_height = 768;
        dialog.m_fileName = QStringLiteral("/v/100%.avi");
        dialog.show();
        QVERIFY(Ctl<QLabel>(&dialog, ctl::dimensions::kMessage)->text().contains(QStringLiteral("\n/v/100%.avi\n")));
        QCOMPARE(Ctl<QLineEdit>(&dialog, ctl::dimensions::kWidth)->text(), QStringLiteral("1024"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        struct Row
        {
            const char* width;
            const char* height;
            bool accepted;
        };
        const Row rows[] = {{"0", "5", false},    {"2001", "5", false}, {"", "5", false},   {"5", "0", false},
                            {"5", "2001", false}, {"1", "2000", true},  {"2000", "1", true}};
        for (const Row& r : rows) {
            prompter.messages.clear();
            dialog.setResult(0);
            dialog.show();
            Ctl<QLineEdit>(&dialog, ctl::dimensions::kWidth)->setText(QString::fromLatin1(r.width));
            Ctl<QLineEdit>(&dialog, ctl::dimensions::kHeight)->setText(QString::fromLatin1(r.height));
            Ctl<QAbstractButton>(&dialog, ctl::dimensions::kOk)->click();
            QCOMPARE(dialog.result() == QDialog::Accepted, r.accepted);
            QCOMPARE(prompter.messages.size(), size_t(r.accepted ? 0 : 1));
            if (r.accepted) {
                QCOMPARE(dialog.m_width, QString::fromLatin1(r.width).toInt());
                QCOMPARE(dialog.m_height, QString::fromLatin1(r.height).toInt());
            } else {
                QVERIFY(prompter.messages.back().text.contains(QStringLiteral("integer")));
            }
        }
    }

    // Each choice of the finished dialog and what it launches. Open Folder, View Project
    // and Upload leave the dialog open (a launch that fails says so over it); Close ends
    // it, and Esc ends it opening the folder, as the platform's cancel code did.
    void finishedDialogChoices()
    {
        struct Row
        {
            const char* name;
            int button; // pressed before Close; 0: Esc instead of both
            bool openResult, startResult;
            QString opened;          // what was opened, empty for nothing
            bool upload;             // the upload tool was started
            int message;             // message shown, 0 none
            QString serverLine = {}; // what the preview server printed first
            QString url = {};        // the address opened in the browser, empty for none
        };
        const QString folder = path(QStringLiteral("web/"));
        const QString index = folder + QStringLiteral("index.htm");
        const QString server = QStringLiteral("http://127.0.0.1:4321/");
        const QString page = server + QStringLiteral("index.htm");
        const std::vector<Row> rows = {
            {"close", ctl::finished::kClose, true, true, {}, false, 0},
            {"open folder", ctl::finished::kOpenFolder, true, true, folder, false, 0},
            {"open folder fails", ctl::finished::kOpenFolder, false, true, folder, false, res::IDS_FOLDER_NOT_OPENED},
            {"escape", 0, true, true, folder, false, 0},
            {"view without a server", ctl::finished::kViewProject, true, true, index, false, 0},
            {"view fails", ctl::finished::kViewProject, false, true, index, false, res::IDS_BROWSER_FAILED},
            {"view through the server", ctl::finished::kViewProject, true, true, {}, false, 0, server, page},
            {"view, browser fails",
             ctl::finished::kViewProject,
             false,
             true,
             {},
             false,
             res::IDS_BROWSER_FAILED,
             server,
             page},
            {"view, a line that is not the server's address", ctl::finished::kViewProject, true, true, index, false, 0,
             QStringLiteral("http://example.com:80/")},
            {"upload", ctl::finished::kUpload, true, true, {}, true, 0},
            {"upload fails", ctl::finished::kUpload, true, false, {}, true, res::IDS_UPLOAD_TOOL_FAILED},
        };
        for (const Row& r : rows) {
            FakePrompter prompter;
            FakeLauncher launcher;
            launcher.openResult = r.openResult;
            launcher.startResult = r.startResult;
            launcher.serverLine = r.serverLine;
            auto frame = makeFrame(prompter, launcher);
            frame->SetProgramFolder(path(QStringLiteral("bin")));
            bool stayed = false;
            QString uploadText;
            prompter.dialogHandlers.push_back([&](QDialog& d) {
                uploadText = Ctl<QAbstractButton>(&d, ctl::finished::kUpload)->text();
                if (r.button == 0) {
                    QTest::keyClick(&d, Qt::Key_Escape);
                    return d.result();
                }
                Ctl<QAbstractButton>(&d, r.button)->click();
                stayed = d.isVisible() && d.result() == 0;
                if (r.button != ctl::finished::kClose)
                    Ctl<QAbstractButton>(&d, ctl::finished::kClose)->click();
                return d.result();
            });
            QVERIFY2(frame->RunFinishedDialog(folder.toStdString()), r.name);
            QCOMPARE(uploadText, QStringLiteral("Upload..."));
            QVERIFY2(stayed == (r.button != 0 && r.button != ctl::finished::kClose), r.name);
            QVERIFY2(launcher.opened == (r.opened.isEmpty() ? QStringList() : QStringList{r.opened}), r.name);
            QVERIFY2(launcher.openedUrls == (r.url.isEmpty() ? QStringList() : QStringList{r.url}), r.name);
            if (QString::fromLatin1(r.name).startsWith(QStringLiteral("view"))) {
                // The preview server beside the program, for this folder, ending when idle.
                QCOMPARE(launcher.serverProgram, path(QStringLiteral("bin/kestrune-cli")));
                QCOMPARE(launcher.serverArguments,
                         (QStringList{QStringLiteral("serve"), folder, QStringLiteral("--idle-exit"),
                                      QStringLiteral("1800")}));
            } else {
                QVERIFY2(launcher.serverProgram.isEmpty(), r.name);
            }
            if (r.upload) {
                QCOMPARE(launcher.startedProgram, path(QStringLiteral("bin/Ferrolink")));
                QCOMPARE(launcher.startedArguments, QStringList{folder});
            } else {
                QVERIFY2(launcher.startedProgram.isEmpty(), r.name);
            }
            QVERIFY2(prompter.lastId() == r.message, r.name);
            QCOMPARE(prompter.messages.size(), size_t(r.message ? 1 : 0));
        }

        // One visit of the site, then the upload: both from the same dialog.
        FakePrompter prompter;
        FakeLauncher launcher;
        launcher.serverLine = server;
        auto frame = makeFrame(prompter, launcher);
        frame->SetProgramFolder(path(QStringLiteral("bin")));
        prompter.dialogHandlers.push_back([](QDialog& d) {
            for (int id : {ctl::finished::kViewProject, ctl::finished::kUpload, ctl::finished::kClose})
                Ctl<QAbstractButton>(&d, id)->click();
            return d.result();
        });
        QVERIFY(frame->RunFinishedDialog(folder.toStdString()));
        QCOMPARE(launcher.openedUrls, QStringList{page});
        QCOMPARE(launcher.startedArguments, QStringList{folder});
        QCOMPARE(prompter.finishedDialogs, 1);
    }

    // View Project with the real launcher and the real kestrune-cli beside the test: the
    // browser is sent to a server that serves the site; with no kestrune-cli there, to
    // the start page as a file. Only the browser is left out.
    void viewProjectStartsTheRealPreviewServer()
    {
        class NoBrowserLauncher final : public wizard::Launcher
        {
        public:
            wizard::QtLauncher real;
            QStringList opened;
            bool OpenLocalPath(const QString& path) override
            {
                opened << path;
                return true;
            }
            bool StartDetached(const QString&, const QStringList&) override { return false; }
            bool OpenUrl(const QString& url) override
            {
                opened << url;
                return true;
            }
            QString StartReadingFirstLine(const QString& program, const QStringList& arguments) override
            {
                // The same start with a short idle time, so no server outlives the test long.
                QStringList args = arguments;
                args.last() = QStringLiteral("3");
                return real.StartReadingFirstLine(program, args);
            }
        };
        const QString site = path(QStringLiteral("served/"));
        QVERIFY(WriteFile(site + QStringLiteral("index.htm"), "<p>served</p>"));
        for (const bool withServer : {true, false}) {
            FakePrompter prompter;
            NoBrowserLauncher launcher;
            auto frame = std::make_unique<WizardFrame>(prompter, launcher, m_templates.toStdString());
            frame->SetProgramFolder(withServer ? QCoreApplication::applicationDirPath() : path(QStringLiteral("none")));
            prompter.dialogHandlers.push_back(PressButton(ctl::finished::kViewProject));
            QVERIFY(frame->RunFinishedDialog(site.toStdString()));
            QCOMPARE(launcher.opened.size(), 1);
            if (!withServer) {
                QCOMPARE(launcher.opened.first(), site + QStringLiteral("index.htm"));
                continue;
            }
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral(R"(^http://127\.0\.0\.1:(\d+)/index\.htm$)"))
                    .match(launcher.opened.first());
            QVERIFY2(m.hasMatch(), qPrintable(launcher.opened.first()));
            const test::HttpAnswer answer =
                test::Request(static_cast<std::uint16_t>(m.captured(1).toUInt()), "GET", "/index.htm");
            QCOMPARE(answer.status, 200);
            QCOMPARE(QString::fromStdString(answer.body), QStringLiteral("<p>served</p>"));
        }
    }

    // The copy shows which file and how much of the whole is done.
    void progressWindowShowsBytes()
    {
        FakePrompter prompter;
        QWidget owner;
        WizardReporter reporter(prompter, &owner);
        CopyProgress step;
        step.file = "big_0.avi";
        step.bytesDone = 512ull << 20;
        step.bytesTotal = 2048ull << 20;
        reporter.Progress(step);
        QVERIFY(reporter.GetProgressWindow());
        QVERIFY(reporter.GetProgressWindow()->isVisible());
        QVERIFY(reporter.GetProgressWindow()->FileText().contains(QStringLiteral("big_0.avi")));
        QCOMPARE(reporter.GetProgressWindow()->Permille(), 250);
        step.file = "next_1.avi";
        step.bytesDone = step.bytesTotal;
        reporter.Progress(step);
        QCOMPARE(reporter.GetProgressWindow()->Permille(), 1000);
        reporter.Finish();
        QVERIFY(!reporter.GetProgressWindow());

        VideoDimensions asked{};
        prompter.answerDimensionsByHandler = true;
        prompter.dialogHandlers.push_back(PressButton(ctl::dimensions::kOk));
        asked = reporter.AskVideoDimensions("/v/x.avi", {1024, 768});
        QCOMPARE(asked.width, 1024);
        QCOMPARE(asked.height, 768);
    }

    // The window names the videos by their titles, says what the bar measures (videos
    // done of all), tells a quick copy from a conversion, and speaks of several videos
    // in the plural.
    void progressWindowNamesVideos()
    {
        struct Row
        {
            const char* name;
            BuildStep step;
            std::vector<int> videos;
            std::string file;
            bool quick;
            res::StringId id;
            QString names;
        };
        const Row rows[] = {
            {"copy", BuildStep::Copy, {}, "beach_1.avi", false, res::IDS_COPYING_FILE, QStringLiteral("Beach day")},
            {"copy of a design file",
             BuildStep::Copy,
             {},
             "blue_800_style.css",
             false,
             res::IDS_COPYING_FILE,
             QStringLiteral("blue_800_style.css")},
            {"conversion", BuildStep::Convert, {0}, "x", false, res::IDS_CONVERTING_FILE, QStringLiteral("Harbour")},
            {"two conversions",
             BuildStep::Convert,
             {0, 1},
             "x",
             false,
             res::IDS_CONVERTING_FILES,
             QStringLiteral("Harbour, Beach day")},
            {"quick copy", BuildStep::Convert, {1}, "x", true, res::IDS_PREPARING_FILE, QStringLiteral("Beach day")},
            {"two quick copies",
             BuildStep::Convert,
             {1, 0},
             "x",
             true,
             res::IDS_PREPARING_FILES,
             QStringLiteral("Beach day, Harbour")},
            {"posters",
             BuildStep::Poster,
             {0, 1},
             "x",
             false,
             res::IDS_TAKING_POSTERS,
             QStringLiteral("Harbour, Beach day")},
        };
        for (const Row& r : rows) {
            FakePrompter prompter;
            QWidget owner;
            WizardReporter reporter(prompter, &owner);
            reporter.SetVideoTitles({"harbour_0.avi", "beach_1.avi"}, {"Harbour", "Beach day"});
            CopyProgress step;
            step.step = r.step;
            step.file = r.file;
            step.videos = r.videos;
            step.quickCopy = r.quick;
            step.bytesDone = 13ull << 20;
            step.bytesTotal = 13ull << 20;
            step.workDone = 120;
            step.workTotal = 1000;
            step.videosDone = 1;
            step.videosTotal = 2;
            reporter.Progress(step);
            ProgressWindow* window = reporter.GetProgressWindow();
            QVERIFY2(window, r.name);
            QVERIFY2(window->FileText() == wizard::FormatResString(r.id, r.names), qPrintable(window->FileText()));
            QCOMPARE(window->Permille(), 120);
            QCOMPARE(window->CountText(), QStringLiteral("1 of 2 videos done"));
        }

        // Many long titles stay within two lines, shortened in their middle.
        FakePrompter prompter;
        QWidget owner;
        WizardReporter reporter(prompter, &owner);
        std::vector<std::string> titles;
        for (int i = 0; i < 8; ++i)
            titles.push_back("The long summer holiday by the sea, part " + std::to_string(i + 1));
        reporter.SetVideoTitles({}, titles);
        CopyProgress step;
        step.step = BuildStep::Convert;
        step.videos = {0, 1, 2, 3, 4, 5, 6, 7};
        reporter.Progress(step);
        const QString text = reporter.GetProgressWindow()->FileText();
        QVERIFY2(text.startsWith(QStringLiteral("Converting The long summer")) &&
                     text.contains(QStringLiteral("part 8")),
                 qPrintable(text));
        QVERIFY2(text.contains(QChar(0x2026)), qPrintable(text));
        const int width = reporter.GetProgressWindow()->findChildren<QLabel*>().front()->width();
        QVERIFY2(QFontMetrics(reporter.GetProgressWindow()->font()).horizontalAdvance(text) <= 2 * width,
                 qPrintable(text));
    }

    // The progress window opens once the site is being written: never behind the
    // question about a folder that is not empty, and not at all when it is answered No.
    void progressWindowOnlyOnceWritingStarts()
    {
        const QString site = path(QStringLiteral("busy/"));
        QVERIFY(WriteFile(site + QStringLiteral("old.txt"), "kept"));
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            FakePrompter prompter;
            FakeLauncher launcher;
            auto frame = makeFrame(prompter, launcher);
            advanceTo(*frame, prompter, 7, m_media + QStringLiteral("anim.gif"));
            Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
            Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
            int windowsDuringQuestion = -1;
            prompter.onMessage = [&](const test::ShownMessage&) {
                windowsDuringQuestion = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    windowsDuringQuestion += qobject_cast<ProgressWindow*>(w) && w->isVisible();
            };
            bool progressSeen = false;
            prompter.dialogHandlers.push_back([&](QDialog& d) {
                Ctl<QAbstractButton>(&d, ctl::finished::kClose)->click();
                return d.result();
            });
            prompter.yesNoAnswers.push_back(answer);
            QTimer watcher;
            connect(&watcher, &QTimer::timeout, this, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    progressSeen = progressSeen || (qobject_cast<ProgressWindow*>(w) && w->isVisible());
            });
            watcher.start(1);
            frame->OnButtonNext();
            watcher.stop();
            QCOMPARE(prompter.messages.front().stringId, int(res::IDS_FOLDER_NOT_EMPTY));
            QCOMPARE(windowsDuringQuestion, 0);
            if (answer == MessageAnswer::No)
                QVERIFY(!progressSeen);
            QCOMPARE(prompter.finishedDialogs, answer == MessageAnswer::Yes ? 1 : 0);
        }
    }

    // Save on page 6 asks before it replaces another file; the project's own file is
    // saved over without a question.
    void saveAsksBeforeReplacingAnotherFile()
    {
        const QString dir = path(QStringLiteral("replace/"));
        const QString other = dir + QStringLiteral("other.ksp");
        QVERIFY(WriteFile(other, "[Videos]\r\n"));
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        advanceTo(*frame, prompter, 6, m_media + QStringLiteral("anim.gif"));
        auto save = [&](const QString& file, std::optional<MessageAnswer> answer) {
            prompter.messages.clear();
            if (answer)
                prompter.yesNoAnswers.push_back(*answer);
            prompter.fileAnswers.push_back(file);
            Click(frame->GetSaveProjectPage(), ctl::save_project::kSave);
        };
        auto contents = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        save(other, MessageAnswer::No);
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.lastId(), int(res::IDS_REPLACE_PROJECT));
        QVERIFY(prompter.messages.back().text.contains(other));
        QCOMPARE(contents(other), QByteArray("[Videos]\r\n"));

        save(other, MessageAnswer::Yes);
        QCOMPARE(prompter.lastId(), int(res::IDS_REPLACE_PROJECT));
        QVERIFY(contents(other).contains("Anim") || contents(other).contains("Clip"));

        // Now the project's own file: no question. A new file: none either.
        save(other, std::nullopt);
        QVERIFY(prompter.messages.empty());
        save(dir + QStringLiteral("new.ksp"), std::nullopt);
        QVERIFY(prompter.messages.empty());
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("new.ksp")));
    }

    // A build or a save that fails shows its message once and leaves the wizard on its
    // page with what was typed there: no finished dialog, no progress window left open,
    // and Back, Next and Cancel go on working.
    void failuresKeepThePage_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("video deleted before page 7") << int(Failure::VideoDeleted);
        QTest::newRow("read-only file in the destination") << int(Failure::ReadOnlyFileInSite);
        QTest::newRow("damaged template") << int(Failure::DamagedTemplate);
        QTest::newRow("save on page 6 fails") << int(Failure::SaveFails);
    }
    void failuresKeepThePage()
    {
        QFETCH(int, failure);
        const QString root = path(QStringLiteral("failures/%1/").arg(failure));
        const QString video = root + QStringLiteral("clip.gif");
        const QString site = root + QStringLiteral("site/");
        WriteFile(video, TinyGif());
        QString templates = m_templates;
        if (failure == int(Failure::DamagedTemplate)) {
            templates = root + QStringLiteral("templates/");
            QVERIFY(QDir().mkpath(templates));
            for (const QString& name : QDir(m_templates).entryList(QDir::Files))
                QVERIFY(QFile::copy(m_templates + name, templates + name));
            WriteFile(templates + QStringLiteral("blue_800_sideframe.htm"), "<a>menu without its blocks</a>");
        }

        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = std::make_unique<WizardFrame>(prompter, launcher, templates.toStdString());
        frame->show();
        const int page = failure == int(Failure::SaveFails) ? 6 : 7;
        advanceTo(*frame, prompter, page, video);

        QList<int> expected;
        ReadOnlyMark unlock;
        QString named;
        switch (Failure(failure)) {
        case Failure::VideoDeleted:
            QVERIFY(QFile::remove(video));
            expected = {res::IDS_VIDEO_NOT_FOUND};
            named = video;
            break;
        case Failure::ReadOnlyFileInSite: {
            const QString copy = site + QStringLiteral("clip_0.gif");
            WriteFile(copy, "an older copy");
            if (!test::MakeReadOnly(copy.toStdString()))
                QSKIP("the file system cannot make a file read-only for root");
            unlock.path = copy.toStdString();
            expected = {res::IDS_FOLDER_NOT_EMPTY, res::IDS_FILE_WRITE_ERROR}; // Yes, write into it
            named = copy;
            break;
        }
        case Failure::DamagedTemplate:
            expected = {res::IDS_FILE_READ_ERROR};
            named = templates + QStringLiteral("blue_800_sideframe.htm");
            break;
        case Failure::SaveFails:
            expected = {res::IDS_FILE_WRITE_ERROR};
            named = root + QStringLiteral("no/such/folder/show.ksp");
            break;
        }

        if (page == 6) {
            prompter.fileAnswers.push_back(named);
            Click(frame->GetSaveProjectPage(), ctl::save_project::kSave);
        } else {
            Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
            // The test design is a frame design.
            Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
            frame->OnButtonNext();
        }

        QList<int> shown;
        for (const auto& m : prompter.messages)
            shown.push_back(m.stringId);
        QCOMPARE(shown, expected);
        QVERIFY2(prompter.messages.back().text.contains(named), qPrintable(prompter.messages.back().text));
        QCOMPARE(frame->CurrentPage(), page);
        QVERIFY(frame->isVisible());
        QCOMPARE(prompter.finishedDialogs, 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w == frame.get() || !w->isVisible(), qPrintable(w->metaObject()->className()));
        if (page == 7)
            QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(), site);

        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), page - 1);
        frame->OnButtonNext();
        QCOMPARE(frame->CurrentPage(), page);
        QCOMPARE(qsizetype(prompter.messages.size()), expected.size());
        QSignalSpy finished(frame.get(), &QDialog::finished);
        Click(frame.get(), ctl::frame::kCancel);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        // The video added is not saved: Cancel asks once before it is lost.
        QCOMPARE(qsizetype(prompter.messages.size()), expected.size() + 1);
        QCOMPARE(prompter.lastId(), int(res::IDS_QUIT_UNSAVED));
    }

    // With the German module registered every dialog shows the module's texts: the
    // captions, buttons, radio buttons and group captions of the templates, and the
    // texts the program adds itself.
    void germanTextsInEveryDialog()
    {
        QVERIFY(RegisterLanguageModule(QStringLiteral(KESTRUNE_BIN_DIR "/LanDEU/LDravellin.DLL")));
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        VideoEntryDialog entry(prompter, frame.get());
        VideoDimensionsDialog dims(prompter, frame.get());
        FinishedDialog finished(QStringLiteral("/srv/fest/"), frame.get());
        AboutDialog about(frame.get());
        struct Row
        {
            const char* where;
            QWidget* dialog;
            int control;
            const char* text;
        };
        const Row rows[] = {
            {"frame", frame.get(), ctl::frame::kNext, "Weiter >"},
            {"frame", frame.get(), ctl::frame::kBack, "< Zurück"},
            {"frame", frame.get(), ctl::frame::kHelp, "Hilfe"},
            {"frame", frame.get(), ctl::frame::kCancel, "Abbrechen"},
            {"create or open", frame->GetCreateOrOpenPage(), ctl::create_or_open::kGroup, "Auswahl"},
            {"create or open", frame->GetCreateOrOpenPage(), ctl::create_or_open::kNewProject, "Neues Projekt"},
            {"create or open", frame->GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting,
             "Vorhandenes Projekt öffnen"},
            {"create or open", frame->GetCreateOrOpenPage(), ctl::create_or_open::kBrowse, "Durchsuchen"},
            {"page size", frame->GetPageSizePage(), ctl::page_size::kGroup, "Auswahl"},
            {"title page", frame->GetTitlePage(), ctl::title_page::kTitleGroup, "Titel"},
            {"title page", frame->GetTitlePage(), ctl::title_page::kPictureGroup, "Bild hinzufügen"},
            {"title page", frame->GetTitlePage(), ctl::title_page::kBrowse, "Durchsuchen"},
            {"video list", frame->GetVideoListPage(), ctl::video_list::kGroup, "Liste der Videotitel"},
            {"video list", frame->GetVideoListPage(), ctl::video_list::kAdd, "Hinzufügen"},
            {"video list", frame->GetVideoListPage(), ctl::video_list::kRemove, "Entfernen"},
            {"video list", frame->GetVideoListPage(), ctl::video_list::kEdit, "Bearbeiten"},
            {"save", frame->GetSaveProjectPage(), ctl::save_project::kSave, "Projekt speichern"},
            {"create site", frame->GetCreateSitePage(), ctl::create_site::kGroup, "Website exportieren nach"},
            {"create site", frame->GetCreateSitePage(), ctl::create_site::kBrowse, "Durchsuchen"},
            {"create site", frame->GetCreateSitePage(), ctl::create_site::kGetFlash,
             "Schaltfläche 'Flash Player herunterladen' ins Menü einfügen."},
            {"video entry", &entry, ctl::video_entry::kFileGroup, "Videodatei"},
            {"video entry", &entry, ctl::video_entry::kTitleGroup, "Videotitel"},
            {"video entry", &entry, ctl::video_entry::kBrowse, "Durchsuchen"},
            {"video entry", &entry, ctl::video_entry::kCancel, "Abbrechen"},
            {"video entry", &entry, ctl::video_entry::kHelp, "Hilfe"},
            {"finished", &finished, ctl::finished::kOpenFolder, "Ordner öffnen"},
            {"finished", &finished, ctl::finished::kViewProject, "Projekt ansehen"},
            {"finished", &finished, ctl::finished::kUpload, "Hochladen..."},
            {"finished", &finished, ctl::finished::kClose, "Schließen"},
        };
        for (const Row& r : rows) {
            QWidget* control = FindControl(r.dialog, r.control);
            QVERIFY2(control, r.where);
            QVERIFY2(TextOf(control).remove(QLatin1Char('&')) == QString::fromUtf8(r.text),
                     qPrintable(
                         QStringLiteral("%1 %2: %3").arg(QLatin1String(r.where)).arg(r.control).arg(TextOf(control))));
        }
        QCOMPARE(dims.windowTitle(), QString::fromUtf8("Videogröße angeben"));
        QCOMPARE(about.windowTitle(), QString::fromUtf8("Über Kestrune"));
        QCOMPARE(PictureBrowseDialog({}, {}).windowTitle(), QString::fromUtf8("Bild auswählen"));
        QCOMPARE(finished.MessageText(), QString::fromUtf8("Die Website ist fertig und liegt in '/srv/fest/'."));
        ProgressWindow progress(frame.get());
        CopyProgress step;
        step.file = "fest_0.avi";
        step.bytesDone = 1;
        step.bytesTotal = 2;
        progress.SetStep(step);
        QCOMPARE(progress.FileText(), QStringLiteral("fest_0.avi wird kopiert"));
        UnregisterLanguageModule();
    }

    // Help from any dialog belongs to that dialog, so it can be read while the dialog
    // is modal; F1 asks for it in every one of them.
    void helpBelongsToTheDialogThatAsked()
    {
        const QString help = path(QStringLiteral("help.html"));
        WriteFile(help, "<html><body><a name=\"context-10\"></a><p>Help</p></body></html>");
        SetHelpFilePath(help);
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        frame->onHelp = [](QWidget* asker) { ShowHelpContext(kHelpContextWizard, asker); };

        // The entry dialog's Help button, with the dialog open and modal.
        advanceTo(*frame, prompter, 5);
        QWidget* ownerSeen = nullptr;
        bool helpShown = false;
        bool toolWindow = false;
        prompter.dialogHandlers.push_back([&](QDialog& d) {
            d.setWindowModality(Qt::ApplicationModal);
            Ctl<QAbstractButton>(&d, ctl::video_entry::kHelp)->click();
            ownerSeen = SharedHelpWindow() && SharedHelpWindow()->parentWidget() == &d ? &d : nullptr;
            helpShown = SharedHelpWindow() && SharedHelpWindow()->isVisible();
            toolWindow = (d.windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
            return int(QDialog::Rejected);
        });
        Click(frame->GetVideoListPage(), ctl::video_list::kAdd);
        QVERIFY(ownerSeen); // the help window belonged to the entry dialog while it was open
        QVERIFY(helpShown);
        QVERIFY(toolWindow); // the entry dialog is a tool window

        VideoEntryDialog entry(prompter, frame.get());
        VideoDimensionsDialog dims(prompter, frame.get());
        FinishedDialog finished(QStringLiteral("/srv/"), frame.get());
        ProgressWindow progress(frame.get());
        PictureBrowseDialog picture({}, {}, frame.get());
        picture.setOption(QFileDialog::DontUseNativeDialog);
        QWidget* const dialogs[] = {frame.get(), &entry, &dims, &finished, &progress, &picture};
        for (QWidget* d : dialogs) {
            d->show();
            QTest::keyClick(d, Qt::Key_F1);
            QVERIFY2(SharedHelpWindow() && SharedHelpWindow()->parentWidget() == d, d->metaObject()->className());
            d->hide();
        }
    }

    // The About box: a right-click anywhere in the window reaches the frame's menu,
    // and Shift+F1 opens it too.
    void aboutFromAnywhere()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        ContextMenuCatcher catcher;
        frame->installEventFilter(&catcher);
        QWidget* const places[] = {FindControl(frame->GetCreateOrOpenPage(), ctl::page::kSidePicture),
                                   FindControl(frame->GetCreateOrOpenPage(), ctl::page::kTab),
                                   FindControl(frame->GetCreateOrOpenPage(), ctl::create_or_open::kGroup),
                                   frame->GetCreateOrOpenPage(), FindControl(frame.get(), ctl::frame::kHelp)};
        for (QWidget* w : places) {
            QVERIFY(w);
            const int before = catcher.caught;
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w, &click);
            QVERIFY2(catcher.caught == before + 1, w->metaObject()->className());
        }
        bool aboutShown = false;
        prompter.dialogHandlers.push_back([&](QDialog& d) {
            aboutShown = qobject_cast<AboutDialog*>(&d) != nullptr;
            return 1;
        });
        QTest::keyClick(Ctl<QRadioButton>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kNewProject), Qt::Key_F1,
                        Qt::ShiftModifier);
        QVERIFY(aboutShown);
    }

    // Opening the same project again keeps the list as the user left it: entries,
    // selection and scroll position.
    void reReadingTheSameProjectKeepsTheList()
    {
        Project p;
        p.SetPageWidth(800);
        for (int i = 0; i < 40; ++i)
            p.AddVideo((m_media + QStringLiteral("anim.gif")).toStdString(), "Clip " + std::to_string(i));
        p.DestinationFolder = path(QStringLiteral("site-of-long/")).toStdString();
        const QString file = path(QStringLiteral("long.ksp"));
        QVERIFY(WriteProject(file.toStdString(), p));
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher, file.toStdString());
        frame->OnButtonNext();
        QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(),
                 path(QStringLiteral("site-of-long/")));
        auto toVideoList = [&] {
            frame->OnButtonNext();
            frame->GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
            frame->OnButtonNext();
            frame->OnButtonNext();
            QCOMPARE(frame->CurrentPage(), 5);
            QApplication::processEvents();
        };
        toVideoList();
        auto* list = frame->GetVideoListPage()->findChild<QListWidget*>();
        list->setCurrentRow(7);
        list->verticalScrollBar()->setValue(5);
        QCOMPARE(list->verticalScrollBar()->value(), 5);
        for (int i = 0; i < 4; ++i)
            frame->OnButtonBack();
        frame->OnButtonNext();
        toVideoList();
        QCOMPARE(list->count(), 40);
        QCOMPARE(list->currentRow(), 7);
        QVERIFY(list->currentItem()->isSelected());
        QCOMPARE(list->verticalScrollBar()->value(), 5);
    }

    // Cancel and the close box quit at once with nothing to lose, and ask first when
    // the project has changes not saved.
    void quitAsksOnlyWithUnsavedChanges()
    {
        const QString saved = path(QStringLiteral("quit.ksp"));
        Project p;
        p.SetPageWidth(800);
        p.TemplateName = "blue_800";
        p.TitleText = "Kept";
        QVERIFY(WriteProject(saved.toStdString(), p));
        struct Case
        {
            const char* name;
            std::function<void(WizardFrame&, FakePrompter&)> act;
            bool asks;
            MessageAnswer answer;
            bool byCloseBox;
        };
        const std::vector<Case> cases = {
            {"nothing typed", [](WizardFrame&, FakePrompter&) {}, false, MessageAnswer::Yes, false},
            {"opened, unchanged", [](WizardFrame& f, FakePrompter&) { f.OnButtonNext(); }, false, MessageAnswer::Yes,
             true},
            {"title typed, No stays",
             [&](WizardFrame& f, FakePrompter& pr) {
                 advanceTo(f, pr, 4);
                 Ctl<QLineEdit>(f.GetTitlePage(), ctl::title_page::kTitle)->setText(QStringLiteral("Typed"));
             },
             true, MessageAnswer::No, false},
            {"video added, Yes quits",
             [&](WizardFrame& f, FakePrompter& pr) { advanceTo(f, pr, 6, m_media + QStringLiteral("anim.gif")); }, true,
             MessageAnswer::Yes, true},
            {"opened, title changed, close box No",
             [&](WizardFrame& f, FakePrompter&) {
                 f.OnButtonNext();
                 f.OnButtonNext();
                 f.GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
                 f.OnButtonNext();
                 Ctl<QLineEdit>(f.GetTitlePage(), ctl::title_page::kTitle)->setText(QStringLiteral("Changed"));
             },
             true, MessageAnswer::No, true},
        };
        for (const Case& c : cases) {
            FakePrompter prompter;
            FakeLauncher launcher;
            const bool opens = std::string(c.name).rfind("opened", 0) == 0;
            auto frame = makeFrame(prompter, launcher, opens ? saved.toStdString() : std::string());
            c.act(*frame, prompter);
            prompter.messages.clear();
            prompter.yesNoAnswers.push_back(c.answer);
            QSignalSpy finished(frame.get(), &QDialog::finished);
            if (c.byCloseBox)
                frame->close();
            else
                frame->OnButtonCancel();
            QVERIFY2((prompter.lastId() == res::IDS_QUIT_UNSAVED) == c.asks, c.name);
            const bool quits = !c.asks || c.answer == MessageAnswer::Yes;
            QVERIFY2(finished.count() == (quits ? 1 : 0), c.name);
            QVERIFY2(frame->isVisible() == !quits, c.name);
        }
    }

    // The destination folder comes from the project file and, after a site is written,
    // goes back into it.
    void destinationFolderRemembered()
    {
        const QString file = path(QStringLiteral("remember.ksp"));
        WriteFile(file, "[TemplateDesign]\r\nPageWidth=800\r\nTemplateName=blue_800\r\n; kept\r\n");
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher, file.toStdString());
        advanceTo(*frame, prompter, 7, m_media + QStringLiteral("anim.gif"));
        QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(), QString());
        const QString site = path(QStringLiteral("remembered-site/"));
        Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
        // The test design is a frame design.
        Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
        prompter.dialogHandlers.push_back(PressButton(ctl::finished::kClose));
        frame->OnButtonNext();
        QVERIFY(!frame->isVisible());
        ProjectFileContents read;
        QVERIFY(ReadProjectFile(file.toStdString(), read));
        QCOMPARE(QString::fromStdString(read.destinationFolder), site);
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains("; kept")); // the rest of the file stays
    }

    // Outlines and pictures on a scaled screen (run again at QT_SCALE_FACTOR 1.25 and 2):
    // the tab's slant has a pixel in every row down to its foot and meets the frame's
    // top edge there; the frame's edge runs on to the right without a gap; at 2 the
    // side picture and the button images are the 2x pictures, pixel for pixel.
    void scaledOutlinesAndPictures()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        QApplication::processEvents();
        auto* tab = Ctl<TabStrip>(frame->GetCreateOrOpenPage(), ctl::page::kTab);
        const QImage shot = tab->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        QCOMPARE(ratio, tab->devicePixelRatioF());
        const QRgb light = QColor(syscolor::BtnHighlight).rgb();
        const QRgb dark = QColor(syscolor::DkShadow3D).rgb();
        const TabItemRect t = tab->GetItemRect(0);
        const int h2 = (t.bottom - t.top) / 2;
        auto device = [ratio](int logical) { return static_cast<int>(std::floor(logical * ratio)); };
        auto rowHas = [&](int y, int x0, int x1, QRgb colour) {
            for (int x = std::max(0, x0); x <= std::min(shot.width() - 1, x1); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
            return false;
        };
        // Every device row of the slant holds a dark pixel between its two ends.
        const int slantLeft = device(t.right - h2) - 2;
        const int slantRight = device(t.right + h2) + 2;
        for (int y = device(t.top); y < device(t.bottom); ++y)
            QVERIFY2(rowHas(y, slantLeft, slantRight, dark), qPrintable(QStringLiteral("slant row %1").arg(y)));
        // The frame's top edge starts where the slant ends and runs to the right edge.
        const int top = device(t.bottom);
        const int rows = std::max(1, device(t.bottom + 1) - top);
        for (int x = device(t.right + h2) + 1; x < shot.width() - int(2 * ratio); ++x) {
            bool lit = false;
            for (int y = std::max(0, top - 1); y <= top + rows; ++y)
                lit = lit || (shot.pixel(x, y) & 0xFFFFFF) == (light & 0xFFFFFF);
            QVERIFY2(lit, qPrintable(QStringLiteral("frame top column %1").arg(x)));
        }
        // The tab's top edge and left side.
        for (int x = device(t.left) + 1; x < device(t.right - h2); ++x)
            QVERIFY2(rowHas(device(t.top), x, x, light) || rowHas(device(t.top) + 1, x, x, light),
                     qPrintable(QStringLiteral("tab top column %1").arg(x)));
        for (int y = device(t.top); y < shot.height() - int(2 * ratio); ++y)
            QVERIFY2(rowHas(y, device(2) - 1, device(2) + 2, light),
                     qPrintable(QStringLiteral("left edge row %1").arg(y)));

        if (ratio == 2.0) {
            QWidget* picture = FindControl(frame->GetCreateOrOpenPage(), ctl::page::kSidePicture);
            const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage sharp = LoadResImage(res::pic::kSidePicture, 2.0).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(sharp.size(), QSize(344, 508));
            QCOMPARE(shown.copy(0, 0, 344, 508), sharp);
            // The Next button's left border: two device pixels of the border colour, where
            // the 1x picture scaled up would blend border and fill.
            QWidget* next = FindControl(frame.get(), ctl::frame::kNext);
            const QImage button = next->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int midY = button.height() / 2;
            QCOMPARE(QColor(button.pixel(0, midY)), QColor(112, 112, 112));
            QCOMPARE(QColor(button.pixel(1, midY)), QColor(112, 112, 112));
        }
    }

    // Qt's scaling off and the fonts at 120 dpi (run so by test_wizard_120dpi): the
    // frame shrinks with its pages, without an empty band beside them, and the page
    // keeps its 96-dpi size to within the cut toward zero.
    void frameFitsItsPagesAt120Dpi()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        WizardPage* page = frame->GetCreateOrOpenPage();
        const QRect pageRect = page->geometry();
        QVERIFY2(frame->width() - pageRect.right() - 1 <= 4, qPrintable(QStringLiteral("frame %1, page %2..%3")
                                                                            .arg(frame->width())
                                                                            .arg(pageRect.left())
                                                                            .arg(pageRect.right())));
        QVERIFY(GetControlsBounds(frame.get(),
                                  {ctl::frame::kCancel, ctl::frame::kNext, ctl::frame::kBack, ctl::frame::kHelp}, false)
                    .right() <= pageRect.right());
        if (ScreenDpiX() == 120) {
            auto* tab = Ctl<TabStrip>(page, ctl::page::kTab);
            QVERIFY2(std::abs(tab->width() - 651) <= 1 && std::abs(tab->height() - 302) <= 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(tab->width()).arg(tab->height())));
        }
    }
};

QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
