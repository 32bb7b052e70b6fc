// Writing the site and after: the progress window, failures that keep the page, the
// finished dialog and the preview server it starts.

#include "WizardFixture.h"

// The fixture supplies the files, the frame and the way to a given page. Fake prompters answer the
// dialogs from handlers queued beforehand and record the messages, so a test sets up its answers
// first, acts, and then compares what was recorded.
class BuildAndFinishTest : public WizardFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareFiles(); }

    // Each choice of the finished dialog and what it launches.
    void finishedDialogChoices()
    {
        // One case: the button pressed, how the fake launcher behaves, and what must have happened
        // by the time the dialog is done.
        struct Row
        {
            const char* name;
            std::function<int(QDialog&)> answer;
            bool openResult, startResult;
            QString opened; // what was opened, empty for nothing
            bool upload;    // the upload tool was started
            int message;    // message shown, 0 none
            bool endsWizard;
            // The two server fields come last and have defaults, so rows without a preview server
            // can leave them out.
            QString serverLine = {}; // what the preview server printed first
            QString url = {};        // the address opened in the browser, empty for none
        };
        // The trailing slash matters, as the expected start page is made by appending index.htm
        // directly.
        const QString folder = path(QStringLiteral("web/"));
        const std::vector<Row> rows = {
            {"close", PressButton(ctl::finished::kClose), true, true, {}, false, 0, true},
            {"open folder", PressButton(ctl::finished::kOpenFolder), true, true, folder, false, 0, true},
            {"escape",
             [](QDialog& d) {
                 // Escape is expected to open the folder, just like the Open Folder button and
                 // unlike Close.
                 QTest::keyClick(&d, Qt::Key_Escape);
                 return d.result();
             },
             true, true, folder, false, 0, true},
            {"view without a server", PressButton(ctl::finished::kViewProject), true, true,
             folder + QStringLiteral("index.htm"), false, 0, true},
            {"view fails", PressButton(ctl::finished::kViewProject), false, true, folder + QStringLiteral("index.htm"),
             false, res::IDS_BROWSER_FAILED, true},
            {"view through the server",
             PressButton(ctl::finished::kViewProject),
             true,
             true,
             {},
             false,
             0,
             true,
             QStringLiteral("http://127.0.0.1:4321/"),
             QStringLiteral("http://127.0.0.1:4321/index.htm")},
            {"view, browser fails",
             PressButton(ctl::finished::kViewProject),
             false,
             true,
             {},
             false,
             res::IDS_BROWSER_FAILED,
             true,
             QStringLiteral("http://127.0.0.1:4321/"),
             QStringLiteral("http://127.0.0.1:4321/index.htm")},
            {"view, a line that is not the server's address", PressButton(ctl::finished::kViewProject), true, true,
             folder + QStringLiteral("index.htm"), false, 0, true, QStringLiteral("http://example.com:80/")},
            {"upload", PressButton(ctl::finished::kUpload), true, true, {}, true, 0, true},
            {"upload fails",
             PressButton(ctl::finished::kUpload),
             true,
             false,
             {},
             true,
             res::IDS_UPLOAD_TOOL_FAILED,
             false},
        };
        // Each row gets new fakes and a new frame, so nothing recorded in one row can satisfy the
        // checks of the next.
        for (const Row& r : rows) {
            FakePrompter prompter;
            FakeLauncher launcher;
            launcher.openResult = r.openResult;
            launcher.startResult = r.startResult;
            launcher.serverLine = r.serverLine;
            auto frame = makeFrame(prompter, launcher);
            frame->SetProgramFolder(path(QStringLiteral("bin")));
            // Queued before the call, because RunFinishedDialog returns only after the dialog has
            // been answered.
            prompter.dialogHandlers.push_back(r.answer);
            // The result tells whether the wizard ends. A failed upload is the one row that keeps
            // it open; a browser that fails shows its message and still ends it.
            QVERIFY2(frame->RunFinishedDialog(folder.toStdString()) == r.endsWizard, r.name);
            QVERIFY2(launcher.opened == (r.opened.isEmpty() ? QStringList() : QStringList{r.opened}), r.name);
            QVERIFY2(launcher.openedUrls == (r.url.isEmpty() ? QStringList() : QStringList{r.url}), r.name);
            // The name of a row decides which checks run: a row that presses View Project must
            // have a name starting with "view", and no other row may.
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
                // This also holds for the row where the upload tool fails to start, since the fake
                // records the attempt.
                QCOMPARE(launcher.startedProgram, path(QStringLiteral("bin/Ferrolink")));
                QCOMPARE(launcher.startedArguments, QStringList{folder});
            } else {
                QVERIFY2(launcher.startedProgram.isEmpty(), r.name);
            }
            QVERIFY2(prompter.lastId() == r.message, r.name);
        }
    }

    // View Project with the real launcher and the real kestrune-cli beside the test: the
    // browser is sent to a server that serves the site; with no kestrune-cli there, to
    // the start page as a file. Only the browser is left out.
    void viewProjectStartsTheRealPreviewServer()
    {
        // Passes only the start of the server on to the real launcher. Files and addresses go into
        // one list, so a single size check shows that exactly one of the two was opened.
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
                // Replaces the last argument, so the idle time has to stay at the end of the list,
                // behind --idle-exit. Any argument added after it would be overwritten here.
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
            // The first round looks for kestrune-cli in the folder of the test program, the second
            // in a folder that has none.
            frame->SetProgramFolder(withServer ? QCoreApplication::applicationDirPath() : path(QStringLiteral("none")));
            prompter.dialogHandlers.push_back(PressButton(ctl::finished::kViewProject));
            QVERIFY(frame->RunFinishedDialog(site.toStdString()));
            QCOMPARE(launcher.opened.size(), 1);
            if (!withServer) {
                QCOMPARE(launcher.opened.first(), site + QStringLiteral("index.htm"));
                continue;
            }
            // The port differs from run to run, so the pattern captures it for the request below.
            // It also demands the loopback address and the start page.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral(R"(^http://127\.0\.0\.1:(\d+)/index\.htm$)"))
                    .match(launcher.opened.first());
            QVERIFY2(m.hasMatch(), qPrintable(launcher.opened.first()));
            // The request has to arrive before the shortened idle time runs out, so nothing slow
            // belongs between the start and this line.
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
        // 512 of 2048 MiB is a quarter, hence 250 per mille below. The ull suffix is needed: 2048
        // << 20 is 2 to the power 31, which does not fit a 32-bit int.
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
        // Finish has to take the window away, as a finished or failed copy must not leave one on
        // the screen.
        reporter.Finish();
        QVERIFY(!reporter.GetProgressWindow());

        VideoDimensions asked{};
        // Lets the queued handler answer the real dialog. It presses OK without typing, so the
        // dimensions passed in, 1024 by 768, must come back unchanged.
        prompter.answerDimensionsByHandler = true;
        prompter.dialogHandlers.push_back(PressButton(ctl::dimensions::kOk));
        asked = reporter.AskVideoDimensions("/v/x.avi", {1024, 768});
        QCOMPARE(asked.width, 1024);
        QCOMPARE(asked.height, 768);
    }

    // A build or a save that fails shows its message once and leaves the wizard on its
    // page with what was typed there: no finished dialog, no progress window left open,
    // and Back, Next and Cancel go on working.
    void failuresKeepThePage_data()
    {
        // The enum value travels through the table as an int and is cast back in the test; it also
        // names the folder of the row.
        QTest::addColumn<int>("failure");
        QTest::newRow("video deleted before page 7") << int(Failure::VideoDeleted);
        QTest::newRow("read-only file in the destination") << int(Failure::ReadOnlyFileInSite);
        QTest::newRow("damaged template") << int(Failure::DamagedTemplate);
        QTest::newRow("save on page 6 fails") << int(Failure::SaveFails);
    }

    void failuresKeepThePage()
    {
        QFETCH(int, failure);
        // Each failure works in a folder of its own, so a read-only or damaged file cannot disturb
        // the other rows.
        const QString root = path(QStringLiteral("failures/%1/").arg(failure));
        const QString video = root + QStringLiteral("clip.gif");
        const QString site = root + QStringLiteral("site/");
        WriteFile(video, TinyGif());
        QString templates = m_templates;
        if (failure == int(Failure::DamagedTemplate)) {
            templates = root + QStringLiteral("templates/");
            QVERIFY(QDir().mkpath(templates));
            // The whole set is copied and then one file overwritten, because m_templates is shared
            // with the other tests and must stay intact.
            for (const QString& name : QDir(m_templates).entryList(QDir::Files))
                QVERIFY(QFile::copy(m_templates + name, templates + name));
            WriteFile(templates + QStringLiteral("blue_800_sideframe.htm"), "<a>menu without its blocks</a>");
        }

        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = std::make_unique<WizardFrame>(prompter, launcher, templates.toStdString());
        frame->show();
        // The save is tried on page 6; the other failures come up on page 7, where Next writes the
        // site.
        const int page = failure == int(Failure::SaveFails) ? 6 : 7;
        advanceTo(*frame, prompter, page, video);

        QList<int> expected;
        // Declared outside the switch so that it lives to the end of the test, beyond the build
        // that has to meet the read-only file.
        ReadOnlyMark unlock;
        QString named;
        switch (Failure(failure)) {
        case Failure::VideoDeleted:
            // Removed only after the wizard accepted it and reached page 7, so the loss is first
            // noticed when the site is written.
            QVERIFY(QFile::remove(video));
            expected = {res::IDS_VIDEO_NOT_FOUND};
            named = video;
            break;
        case Failure::ReadOnlyFileInSite: {
            // The build writes the copy of clip.gif under this name, with the index of the video
            // appended, so the locked file stands exactly in its way.
            const QString copy = site + QStringLiteral("clip_0.gif");
            WriteFile(copy, "an older copy");
            if (!test::MakeReadOnly(copy.toStdString()))
                QSKIP("the file system cannot make a file read-only for root");
            unlock.path = copy.toStdString();
            // The older copy makes the folder non-empty, so the question about that comes before
            // the write error.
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
            // The parent folders do not exist, so the project file cannot be created.
            named = root + QStringLiteral("no/such/folder/show.ksp");
            break;
        }

        if (page == 6) {
            // This is the file name the save dialog will return, so it has to be queued before the
            // click on Save.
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
        // Compares the whole list, so a message shown twice, or in another order, fails as well.
        QCOMPARE(shown, expected);
        // The last message must name the file at fault, not just the kind of error.
        QVERIFY2(prompter.messages.back().text.contains(named), qPrintable(prompter.messages.back().text));
        QCOMPARE(frame->CurrentPage(), page);
        QVERIFY(frame->isVisible());
        QCOMPARE(prompter.finishedDialogs, 0);
        // Looks through all top-level windows, so a progress window left open is found even though
        // the test holds no pointer to it.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(w == frame.get() || !w->isVisible(), qPrintable(w->metaObject()->className()));
        if (page == 7)
            QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(), site);

        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), page - 1);
        frame->OnButtonNext();
        QCOMPARE(frame->CurrentPage(), page);
        // Going back and forward again must not repeat the message or bring up a new one.
        QCOMPARE(qsizetype(prompter.messages.size()), expected.size());
        // Connected before Cancel is clicked, as the signal is sent during that click.
        QSignalSpy finished(frame.get(), &QDialog::finished);
        Click(frame.get(), ctl::frame::kCancel);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        // The video added is not saved: Cancel asks once before it is lost.
        QCOMPARE(qsizetype(prompter.messages.size()), expected.size() + 1);
        QCOMPARE(prompter.lastId(), int(res::IDS_QUIT_UNSAVED));
    }
};

QTEST_MAIN(BuildAndFinishTest)
#include "BuildAndFinishTest.moc"
