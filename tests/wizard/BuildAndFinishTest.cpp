// Writing the site and after: the progress window, failures that keep the page, the
// finished dialog and the preview server it starts.

#include "WizardFixture.h"

// Drives the last steps of the wizard, from writing the site to closing its finished dialog,
// through WizardFrame or WizardReporter, and compares what was shown and launched with what is
// expected. Dialogs are modal, so their handlers, yes/no answers and file answers are queued on a
// FakePrompter before the call that opens them; the messages and launches recorded are read once
// that call returns. QVERIFY and QCOMPARE leave the test function at the first failure, so cleanup
// that must happen sits in destructors. The prepared files are shared by the tests, so each test
// writes into a subfolder of its own and puts back what it changes outside it.
class BuildAndFinishTest : public WizardFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, not before each one. The templates
    // are therefore common to all tests: damagedVideoAskedBeforeTheBuild restores the one it
    // rewrites, and failuresKeepThePage damages a copy.
    void initTestCase() { PrepareFiles(); }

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
        // The trailing slash matters: the index path and the upload and preview server arguments
        // are all built from this exact string, and the results are compared character for
        // character.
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
            // Fresh fakes for each row, because they collect messages and launches; with shared
            // ones, the exact list comparisons below would also see the rows before.
            FakePrompter prompter;
            FakeLauncher launcher;
            launcher.openResult = r.openResult;
            launcher.startResult = r.startResult;
            launcher.serverLine = r.serverLine;
            auto frame = makeFrame(prompter, launcher);
            frame->SetProgramFolder(path(QStringLiteral("bin")));
            bool stayed = false;
            QString uploadText;
            // Runs in place of the user while the dialog is up. It captures local variables by
            // reference, which holds because RunFinishedDialog returns before they go out of
            // scope.
            prompter.dialogHandlers.push_back([&](QDialog& d) {
                uploadText = Ctl<QAbstractButton>(&d, ctl::finished::kUpload)->text();
                // Esc ends the dialog by itself, so no Close follows and stayed keeps its false,
                // which is what the check after the call expects for button 0.
                if (r.button == 0) {
                    QTest::keyClick(&d, Qt::Key_Escape);
                    return d.result();
                }
                Ctl<QAbstractButton>(&d, r.button)->click();
                // Both conditions are needed: QDialog::Rejected is 0 too, so the result alone
                // could not tell a dialog that is still open from one that was rejected.
                stayed = d.isVisible() && d.result() == 0;
                // The choices that leave the dialog open need this second press to end it; without
                // it a row such as "upload" would never finish in an orderly way. The "close" row
                // has already pressed it.
                if (r.button != ctl::finished::kClose)
                    Ctl<QAbstractButton>(&d, ctl::finished::kClose)->click();
                return d.result();
            });
            // True is expected in every row, including those whose launch fails: a failed launch
            // is told by a message, not by the return value.
            QVERIFY2(frame->RunFinishedDialog(folder.toStdString()), r.name);
            QCOMPARE(uploadText, QStringLiteral("Upload..."));
            QVERIFY2(stayed == (r.button != 0 && r.button != ctl::finished::kClose), r.name);
            // The whole list is compared, so a second opening of the same folder fails the row as
            // much as a missing one.
            QVERIFY2(launcher.opened == (r.opened.isEmpty() ? QStringList() : QStringList{r.opened}), r.name);
            QVERIFY2(launcher.openedUrls == (r.url.isEmpty() ? QStringList() : QStringList{r.url}), r.name);
            // The row's name selects this check, so a new row that presses View Project must have
            // a name starting with "view", and no other row may.
            if (QString::fromLatin1(r.name).startsWith(QStringLiteral("view"))) {
                // The preview server beside the program, for this folder, ending when idle.
                QCOMPARE(launcher.serverProgram, path(QStringLiteral("bin/kestrune-cli")));
                // The start is expected even in the rows that end up with the local file, since
                // the choice is made from the line the server prints. The idle value must stay
                // last: viewProjectStartsTheRealPreviewServer replaces the last argument.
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
            // With nothing shown, lastId() has to give 0, the same value the rows use for no
            // message.
            QVERIFY2(prompter.lastId() == r.message, r.name);
            // Checked besides the id, so that a failure told twice does not pass.
            QCOMPARE(prompter.messages.size(), size_t(r.message ? 1 : 0));
        }

        // One visit of the site, then the upload: both from the same dialog.
        FakePrompter prompter;
        FakeLauncher launcher;
        launcher.serverLine = server;
        auto frame = makeFrame(prompter, launcher);
        frame->SetProgramFolder(path(QStringLiteral("bin")));
        // The order is the point: the upload can only be clicked if View Project left the dialog
        // open, and Close comes last because it ends it.
        prompter.dialogHandlers.push_back([](QDialog& d) {
            for (int id : {ctl::finished::kViewProject, ctl::finished::kUpload, ctl::finished::kClose})
                Ctl<QAbstractButton>(&d, id)->click();
            return d.result();
        });
        QVERIFY(frame->RunFinishedDialog(folder.toStdString()));
        QCOMPARE(launcher.openedUrls, QStringList{page});
        QCOMPARE(launcher.startedArguments, QStringList{folder});
        // One dialog served both choices; it was not closed and shown again between them.
        QCOMPARE(prompter.finishedDialogs, 1);
    }

    // View Project with the real launcher and the real kestrune-cli beside the test: the
    // browser is sent to a server that serves the site; with no kestrune-cli there, to
    // the start page as a file. Only the browser is left out.
    void viewProjectStartsTheRealPreviewServer()
    {
        // Starts the server for real through QtLauncher but only records what would go to the
        // browser or the file manager. Paths and addresses share one list, so a size of 1 proves
        // that exactly one of the two ways was taken.
        class NoBrowserLauncher final : public Launcher
        {
        public:
            QtLauncher real;
            QStringList opened;
            bool OpenLocalPath(const QString& path) override
            {
                opened << path;
                return true;
            }
            // Only the upload would need this, and this test does not press it.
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
                // Relies on the idle time being the last argument, the order that
                // finishedDialogChoices pins down; with another order this would overwrite a
                // different argument.
                args.last() = QStringLiteral("3");
                return real.StartReadingFirstLine(program, args);
            }
        };
        const QString site = path(QStringLiteral("served/"));
        // The text is asked for again over HTTP below, which ties the answer to this folder and
        // not just to any server that replies.
        QVERIFY(WriteFile(site + QStringLiteral("index.htm"), "<p>served</p>"));
        for (const bool withServer : {true, false}) {
            FakePrompter prompter;
            NoBrowserLauncher launcher;
            auto frame = std::make_unique<WizardFrame>(prompter, launcher, m_templates.toStdString());
            // The folder "none" is not created here, so no program can be started from it, no
            // address is read, and the local file has to be opened instead.
            frame->SetProgramFolder(withServer ? QCoreApplication::applicationDirPath() : path(QStringLiteral("none")));
            prompter.dialogHandlers.push_back(PressButton(ctl::finished::kViewProject));
            QVERIFY(frame->RunFinishedDialog(site.toStdString()));
            QCOMPARE(launcher.opened.size(), 1);
            if (!withServer) {
                QCOMPARE(launcher.opened.first(), site + QStringLiteral("index.htm"));
                continue;
            }
            // The port is not known beforehand, so it is captured from the address. The anchors
            // make the rest exact: loopback host, index.htm and nothing after it.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral(R"(^http://127\.0\.0\.1:(\d+)/index\.htm$)"))
                    .match(launcher.opened.first());
            QVERIFY2(m.hasMatch(), qPrintable(launcher.opened.first()));
            // The test takes the browser's place and fetches the page itself. This has to follow
            // soon after the start, as the server was given a short idle time.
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
        // The ull suffix keeps the shift in 64 bits: 2048 << 20 is 2147483648, one more than a
        // 32-bit int can hold. Done over total is 512/2048, a quarter, hence 250 permille below.
        step.bytesDone = 512ull << 20;
        step.bytesTotal = 2048ull << 20;
        reporter.Progress(step);
        QVERIFY(reporter.GetProgressWindow());
        QVERIFY(reporter.GetProgressWindow()->isVisible());
        QVERIFY(reporter.GetProgressWindow()->FileText().contains(QStringLiteral("big_0.avi")));
        QCOMPARE(reporter.GetProgressWindow()->Permille(), 250);
        // A later step goes to the same reporter, and equal byte counts must give the full 1000,
        // not a value rounded below it.
        step.file = "next_1.avi";
        step.bytesDone = step.bytesTotal;
        reporter.Progress(step);
        QCOMPARE(reporter.GetProgressWindow()->Permille(), 1000);
        // Finish gives up the window, so the getter returns null from here on and must not be
        // dereferenced.
        reporter.Finish();
        QVERIFY(!reporter.GetProgressWindow());

        // Starts as 0 x 0, so the sizes compared below can only come from the answer.
        VideoDimensions asked{};
        prompter.answerDimensionsByHandler = true;
        prompter.dialogHandlers.push_back(PressButton(ctl::dimensions::kOk));
        // Pressing OK without typing returns the offered 1024 x 768 unchanged. The question is
        // asked after Finish, so it has to work with no progress window open.
        asked = reporter.AskVideoDimensions("/v/x.avi", {1024, 768});
        QCOMPARE(asked.width, 1024);
        QCOMPARE(asked.height, 768);
    }

    // The window names the videos by their titles, says what the bar measures (videos
    // done of all), tells a quick copy from a conversion, and speaks of several videos
    // in the plural.
    void progressWindowNamesVideos()
    {
        // The videos are indexes into the titles given to SetVideoTitles. Copy steps leave them
        // empty and are named through the file instead.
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
        // A copied file is looked up among the site's file names: beach_1.avi gives "Beach day",
        // while the style sheet is not a video and keeps its own name. The other steps carry the
        // file "x", which must not show up. Titles follow the order of the indexes, so {1, 0}
        // gives "Beach day, Harbour".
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
            // The two lists run in parallel: beach_1.avi at index 1 belongs to "Beach day" at
            // index 1.
            reporter.SetVideoTitles({"harbour_0.avi", "beach_1.avi"}, {"Harbour", "Beach day"});
            CopyProgress step;
            step.step = r.step;
            step.file = r.file;
            step.videos = r.videos;
            step.quickCopy = r.quick;
            // The bytes are set to finished on purpose: 13 of 13 MiB would give 1000 permille, the
            // work 120 of 1000 gives 120. The 120 expected below shows that work counts, when
            // given, come before bytes.
            step.bytesDone = 13ull << 20;
            step.bytesTotal = 13ull << 20;
            step.workDone = 120;
            step.workTotal = 1000;
            step.videosDone = 1;
            step.videosTotal = 2;
            reporter.Progress(step);
            ProgressWindow* window = reporter.GetProgressWindow();
            QVERIFY2(window, r.name);
            QVERIFY2(window->FileText() == FormatResString(r.id, r.names), qPrintable(window->FileText()));
            QCOMPARE(window->Permille(), 120);
            QCOMPARE(window->CountText(), QStringLiteral("1 of 2 videos done"));
        }

        // Many long titles stay within the label's two lines as it wraps them, shortened
        // in their middle; the sentence around them stays whole.
        FakePrompter prompter;
        QWidget owner;
        WizardReporter reporter(prompter, &owner);
        std::vector<std::string> titles;
        for (int i = 0; i < 8; ++i)
            titles.push_back("The long summer holiday by the sea, part " + std::to_string(i + 1));
        // No file names are needed here, since a conversion finds its titles by index alone.
        reporter.SetVideoTitles({}, titles);
        CopyProgress step;
        step.step = BuildStep::Convert;
        step.videos = {0, 1, 2, 3, 4, 5, 6, 7};
        reporter.Progress(step);
        const QString text = reporter.GetProgressWindow()->FileText();
        // The first title's start and the last title's "part 8" both survive, so the cut falls
        // between them and not at the end.
        QVERIFY2(text.startsWith(QStringLiteral("Converting The long summer")) &&
                     text.contains(QStringLiteral("part 8")),
                 qPrintable(text));
        // U+2026 is the ellipsis that marks the cut. The ending shows that only the titles were
        // shortened, not the finished sentence.
        QVERIFY2(text.contains(QChar(0x2026)) && text.endsWith(QStringLiteral(" for web browsers")), qPrintable(text));
        // Takes the window's first label for the one with the file text; the comparison that
        // follows fails if another label ever comes before it.
        QLabel* label = reporter.GetProgressWindow()->findChildren<QLabel*>().front();
        QCOMPARE(label->text(), text);
        const QFontMetrics metrics(label->font());
        // Lays the text out again at the label's real width. The height of 10000 is only a bound
        // large enough not to limit the result, so the returned height tells how many lines the
        // text needs.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, text);
        QVERIFY2(wrapped.height() <= 2 * metrics.lineSpacing(), qPrintable(text));
        QVERIFY2(label->height() >= wrapped.height(), qPrintable(text));
    }

    // The progress window opens once the site is being written: never behind the
    // question about a folder that is not empty, and not at all when it is answered No.
    void progressWindowOnlyOnceWritingStarts()
    {
        const QString site = path(QStringLiteral("busy/"));
        // One file is enough to make the folder not empty, which is what brings up the question.
        QVERIFY(WriteFile(site + QStringLiteral("old.txt"), "kept"));
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            FakePrompter prompter;
            FakeLauncher launcher;
            auto frame = makeFrame(prompter, launcher);
            advanceTo(*frame, prompter, 7, m_media + QStringLiteral("anim.gif"));
            Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
            Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
            // Stays -1 if no message was shown at all, so the 0 expected later proves both that
            // the question came and that no progress window was visible at that moment.
            int windowsDuringQuestion = -1;
            prompter.onMessage = [&](const test::ShownMessage&, MessageButtons) {
                windowsDuringQuestion = 0;
                // The window is looked for among all top-level widgets, as the frame may build it
                // at any time. Each visible one adds 1, the condition being a bool.
                for (QWidget* w : QApplication::topLevelWidgets())
                    windowsDuringQuestion += qobject_cast<ProgressWindow*>(w) && w->isVisible();
            };
            bool progressSeen = false;
            prompter.dialogHandlers.push_back([&](QDialog& d) {
                Ctl<QAbstractButton>(&d, ctl::finished::kClose)->click();
                return d.result();
            });
            prompter.yesNoAnswers.push_back(answer);
            // OnButtonNext does not return until the build is over, so the window is looked for
            // from a timer that fires whenever events are processed meanwhile. Once seen, the flag
            // stays set, even after the window is gone.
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
            // The dialog handler is queued for both answers but used only after Yes; after No the
            // finished dialog must not open.
            QCOMPARE(prompter.finishedDialogs, answer == MessageAnswer::Yes ? 1 : 0);
        }
    }

    // A damaged video is asked about before the build: No stays on page 7 and writes
    // nothing; Yes builds, and when its conversion then fails, the warning says what the
    // list found (damaged at its end) and keeps the converter's output for the details.
    void damagedVideoAskedBeforeTheBuild()
    {
        const QString dir = path(QStringLiteral("asked/"));
        const QString video = dir + QStringLiteral("broken.avi");
        const QByteArray avi = test::TinyAvi();
        // Cutting the file in half leaves the beginning with its header, which now declares more
        // bytes than follow. That is how the video list can find the damage before any conversion.
        QVERIFY(WriteFile(video, avi.left(avi.size() / 2)));
        // A converter that fails as ffmpeg does on such a file.
        const QString fake = dir + QStringLiteral("failing-ffmpeg");
        // The lines carry what a user should not have to read: a memory address, level tags and
        // ffmpeg's wording. The checks at the end of the loop look for these in the message and in
        // its details.
        QVERIFY(WriteFile(fake, "#!/bin/sh\necho '[avi @ 0x55d0c0ffee00] [error] stream 0: not enough frames' >&2\n"
                                "echo '[fatal] Error opening input file' >&2\nexit 1\n"));
        // Without the execute permission the script could not be started, and the test would see
        // another failure than the converter's own.
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("KESTRUNE_FFMPEG", fake.toLocal8Bit());
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        // Gives the test a cache folder of its own, away from the one the user's programs share.
        qputenv("XDG_CACHE_HOME", (dir + QStringLiteral("cache")).toLocal8Bit());
        // The design's player takes a playable copy, so that the video is converted.
        const QString embed = m_templates + QString::fromLatin1(kMediaPlayerEmbedTemplate);
        QFile original(embed);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray embedBefore = original.readAll();
        original.close();
        QVERIFY(WriteFile(embed, "<video src=_INSERT_PLAYABLE_FILE_NAME_></video>"));
        // Puts back the environment and the shared template from its destructor, because a failing
        // check returns from the middle of the test and later tests use both. The old values have
        // to be read before they are replaced, as is done above.
        struct Restore
        {
            QString embed;
            QByteArray embedText, cache;
            ~Restore()
            {
                qunsetenv("KESTRUNE_FFMPEG");
                qputenv("XDG_CACHE_HOME", cache);
                WriteFile(embed, embedText);
            }
        } restore{embed, embedBefore, cacheBefore};
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            FakePrompter prompter;
            FakeLauncher launcher;
            auto frame = makeFrame(prompter, launcher);
            advanceTo(*frame, prompter, 7, video);
            // Each answer gets a folder that does not exist yet. No question about a non-empty
            // folder can then come first, and the folder's existence afterwards tells whether
            // anything was written.
            const QString site = dir + (answer == MessageAnswer::Yes ? QStringLiteral("yes") : QStringLiteral("no"));
            Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
            Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
            prompter.yesNoAnswers.push_back(answer);
            prompter.dialogHandlers.push_back(PressButton(ctl::finished::kClose));
            frame->OnButtonNext();
            QVERIFY(!prompter.messages.empty());
            const test::ShownMessage& asked = prompter.messages.front();
            QCOMPARE(asked.stringId, int(res::IDS_ASK_BUILD_DAMAGED_ONE));
            // A video is named by its title followed by its full path in parentheses, then what is
            // wrong with it.
            QVERIFY2(asked.text.contains(QStringLiteral("Clip (") + video + QStringLiteral("): this video is damaged")),
                     qPrintable(asked.text));
            QVERIFY2(asked.details.contains(QStringLiteral("bytes its header declares")), qPrintable(asked.details));
            // Yes writes the site and reaches the finished dialog even though the video's
            // conversion fails; that failure is a warning and does not stop the build.
            QCOMPARE(QFileInfo::exists(site), answer == MessageAnswer::Yes);
            QCOMPARE(prompter.finishedDialogs, answer == MessageAnswer::Yes ? 1 : 0);
            if (answer == MessageAnswer::No) {
                QCOMPARE(prompter.messages.size(), size_t(1));
                continue;
            }
            // The question before the build and the warning about the conversion, nothing more.
            QCOMPARE(prompter.messages.size(), size_t(2));
            const test::ShownMessage& failed = prompter.messages.back();
            QCOMPARE(failed.stringId, int(res::IDS_VIDEO_NOT_CONVERTED));
            QVERIFY2(failed.text.contains(QStringLiteral("Clip (") + video +
                                          QStringLiteral("): this video is damaged at its end")),
                     qPrintable(failed.text));
            QVERIFY2(!failed.text.contains(QStringLiteral("@ 0x")), qPrintable(failed.text));
            // The details keep the address but not the level: "[error] " is taken out of the line
            // the script printed, so the text searched for is not the script's line as it stands.
            QVERIFY2(failed.details.contains(QStringLiteral("[avi @ 0x55d0c0ffee00] stream 0: not enough frames")),
                     qPrintable(failed.details));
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
            // Four parallel lists, by index: name in the site, title, source path and what the
            // video list found. The failures below carry only source paths, so the path is what
            // leads back to title and reason.
            reporter.SetVideoTitles({"notes_0.avi", "fine_1.avi"}, {"Shopping", "Holiday"},
                                    {notVideo.toStdString(), fine.toStdString()},
                                    {media::FileProblem::NotVideo, media::FileProblem::None});
            // notes.avi is known not to be a video and is explained by that finding. fine.avi has
            // no finding, so its failure gets the general sentence about the conversion program.
            std::vector<std::pair<std::string, std::string>> failures{{notVideo.toStdString(), raw}};
            if (several)
                failures.emplace_back(fine.toStdString(), "Conversion failed!");
            reporter.ShowConversionFailures(failures);
            // Two failures still make one message; only its id changes, from the singular to the
            // plural.
            QCOMPARE(prompter.messages.size(), size_t(1));
            const test::ShownMessage& m = prompter.messages.back();
            QCOMPARE(m.stringId, int(several ? res::IDS_VIDEOS_NOT_CONVERTED : res::IDS_VIDEO_NOT_CONVERTED));
            QVERIFY2(m.text.contains(QStringLiteral("Shopping (") + notVideo +
                                     QStringLiteral("): this file is not a video")),
                     qPrintable(m.text));
            QVERIFY2(!m.text.contains(QStringLiteral("@ 0x")) && !m.text.contains(QStringLiteral("Error opening")),
                     qPrintable(m.text));
            // The output is expected unchanged, including its line break, in contrast to the
            // message text, which must hold none of it.
            QVERIFY2(m.details.contains(QString::fromStdString(raw)), qPrintable(m.details));
            if (several)
                QVERIFY2(m.text.contains(QStringLiteral("Holiday (") + fine +
                                         QStringLiteral("): the conversion program could not convert it")),
                         qPrintable(m.text));
        }
    }

    // A build or a save that fails shows its message once and leaves the wizard on its
    // page with what was typed there: no finished dialog, no progress window left open,
    // and Back, Next and Cancel go on working.
    void failuresKeepThePage_data()
    {
        // Qt Test runs failuresKeepThePage once for each row here. The enum travels as an int and
        // is turned back with Failure(failure); the same number names the row's folder.
        QTest::addColumn<int>("failure");
        QTest::newRow("video deleted before page 7") << int(Failure::VideoDeleted);
        QTest::newRow("read-only file in the destination") << int(Failure::ReadOnlyFileInSite);
        QTest::newRow("damaged template") << int(Failure::DamagedTemplate);
        QTest::newRow("save on page 6 fails") << int(Failure::SaveFails);
    }

    void failuresKeepThePage()
    {
        QFETCH(int, failure);
        // A folder for each failure keeps a read-only file or a half-written site of one row out
        // of the next.
        const QString root = path(QStringLiteral("failures/%1/").arg(failure));
        const QString video = root + QStringLiteral("clip.gif");
        const QString site = root + QStringLiteral("site/");
        WriteFile(video, TinyGif());
        QString templates = m_templates;
        // Works on a copy of the templates, since the originals serve the other tests. The frame
        // must be made after this, as it is given the folder's path.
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
        // Page 6 saves the project and page 7 creates the site; the wizard is stopped on the page
        // whose action is to fail.
        const int page = failure == int(Failure::SaveFails) ? 6 : 7;
        advanceTo(*frame, prompter, page, video);

        QList<int> expected;
        // Declared outside the switch so that it lasts through the build further down. Its path is
        // set only once the file really is read-only.
        ReadOnlyMark unlock;
        QString named;
        switch (Failure(failure)) {
        case Failure::VideoDeleted:
            // Removed only after advanceTo has added it, so the wizard already holds the video and
            // it is the build that finds it gone.
            QVERIFY(QFile::remove(video));
            expected = {res::IDS_VIDEO_NOT_FOUND};
            named = video;
            break;
        case Failure::ReadOnlyFileInSite: {
            // The name the build gives clip.gif, the first video: its base name plus index 0. The
            // copy therefore runs into this file and cannot replace it.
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
            // The folders in this path do not exist, so the save cannot create its file.
            named = root + QStringLiteral("no/such/folder/show.ksp");
            break;
        }

        // Saving asks for a file name, so the answer is queued before the click; it is the same
        // path the error message must then contain.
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
        // Comparing the whole list checks number and order together: a message shown twice fails
        // just as a missing one does.
        QCOMPARE(shown, expected);
        QVERIFY2(prompter.messages.back().text.contains(named), qPrintable(prompter.messages.back().text));
        QCOMPARE(frame->CurrentPage(), page);
        QVERIFY(frame->isVisible());
        QCOMPARE(prompter.finishedDialogs, 0);
        // Closed windows may still be listed among the top-level widgets, so only visible ones
        // other than the frame count as left open.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w == frame.get() || !w->isVisible(), qPrintable(w->metaObject()->className()));
        if (page == 7)
            QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(), site);

        // Goes one page back and returns, for example 7, 6, 7. The message count afterwards shows
        // that neither step raised the failure again.
        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), page - 1);
        frame->OnButtonNext();
        QCOMPARE(frame->CurrentPage(), page);
        QCOMPARE(qsizetype(prompter.messages.size()), expected.size());
        // The spy has to be connected before the click, as it records only signals sent after
        // that.
        QSignalSpy finished(frame.get(), &QDialog::finished);
        Click(frame.get(), ctl::frame::kCancel);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        // The video added is not saved: Cancel asks once before it is lost.
        QCOMPARE(qsizetype(prompter.messages.size()), expected.size() + 1);
        QCOMPARE(prompter.lastId(), int(res::IDS_QUIT_UNSAVED));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots. The moc
// include after it is required because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(BuildAndFinishTest)
#include "BuildAndFinishTest.moc"
