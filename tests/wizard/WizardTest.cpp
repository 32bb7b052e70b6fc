// The wizard driven as a user drives it, from page to page: a new project to a written
// site, the Next checks, Back/Cancel and the keys, reading projects, the quit question
// and the remembered destination. Every modal question is answered through the fake
// prompter, no timers.

#include "WizardFixture.h"

// Qt Test runs the private slots on a single object, so all of them share the temporary folder and
// nothing is cleaned between them. Each test therefore uses file and folder names of its own, such
// as "rules/" or "replace/"; a new test must do the same. Frames, prompters and launchers are made
// afresh inside each test.
class WizardTest : public WizardFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the others, and skips them if it fails, so no test runs
    // without the design files.
    void initTestCase() { PrepareFiles(); }

    // A new project from page 1 to a written site, then saved, reopened from the
    // command line and written again.
    void newProjectWritesSiteAndReopens()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        // Page 1 has nothing to go back to, so Back is hidden there and comes into view on page 2.
        QVERIFY(!FindControl(frame.get(), ctl::frame::kBack)->isVisible());

        frame->OnButtonNext(); // new project: nothing checked
        QCOMPARE(frame->CurrentPage(), 2);
        QVERIFY(FindControl(frame.get(), ctl::frame::kBack)->isVisible());
        Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->click();
        frame->OnButtonNext();
        QCOMPARE(frame->CurrentPage(), 3);
        // One design exists for 800, so the list holds exactly one entry.
        QCOMPARE(frame->GetTemplatePage()->Chooser()->List()->GetCount(), 1);
        frame->GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
        QCOMPARE(frame->GetTemplatePage()->GetTemplateName(), std::string("blue_800"));
        frame->OnButtonNext();

        Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kTitle)->setText(QStringLiteral("My Show"));
        SetMultiLine(Ctl<QWidget>(frame->GetTitlePage(), ctl::title_page::kDescription),
                     QStringLiteral("line one\nline two"));
        Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kPicture)->setText(m_media + QStringLiteral("logo.gif"));
        frame->OnButtonNext();
        // Leaving the page moves its fields into the project, and the line break typed as "\n" is
        // held there as "\r\n".
        QCOMPARE(frame->GetProject().DescriptionText, std::string("line one\r\nline two"));

        prompter.dialogHandlers.push_back(EnterVideo(m_media + QStringLiteral("anim.gif"), QStringLiteral("Anim")));
        Click(frame->GetVideoListPage(), ctl::video_list::kAdd);
        // The handler ran inside the click, so the entry is already in the list here.
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 1);
        frame->OnButtonNext();

        const QString project = path(QStringLiteral("saved/show.ksp"));
        QDir().mkpath(path(QStringLiteral("saved")));
        prompter.fileAnswers.push_back(path(QStringLiteral("saved/show"))); // ".ksp" appended
        Click(frame->GetSaveProjectPage(), ctl::save_project::kSave);
        QVERIFY(QFileInfo::exists(project));
        // No question and no error so far: the first save to a new name passes in silence.
        QVERIFY(prompter.messages.empty());
        frame->OnButtonNext();

        const QString site = path(QStringLiteral("site one"));
        Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
        // The test design is a frame design.
        Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
        // The closing dialog opens inside the last Next, so its answer must be queued first. The
        // spy on the next line must likewise exist before the signal is sent.
        prompter.dialogHandlers.push_back(PressButton(ctl::finished::kClose)); // Close
        QSignalSpy finished(frame.get(), &QDialog::finished);
        frame->OnButtonNext();
        QCOMPARE(finished.count(), 1);
        // The value 1 is QDialog::Accepted: a written site ends the wizard as accepted, not as
        // cancelled.
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QVERIFY(prompter.messages.empty());
        for (const char* f : {"index.htm", "default.htm", "blue_800_sideframe.htm", "blue_800_topframe.htm",
                              "blue_800_videoframe.htm", "blue_800_style.css", "logo.gif"})
            QVERIFY2(QFileInfo::exists(site + QLatin1Char('/') + QLatin1String(f)), f);
        // The names of the copied video and of its page come from the same functions the site code
        // offers, with index 0 for the first video, so the test does not fix their pattern.
        const std::string videoFile = (m_media + QStringLiteral("anim.gif")).toStdString();
        QVERIFY(QFileInfo::exists(site + QLatin1Char('/') + QString::fromStdString(MakeVideoCopyName(videoFile, 0))));
        QVERIFY(QFileInfo::exists(site + QLatin1Char('/') + QString::fromStdString(MakeVideoPageName(videoFile, 0))));

        // Reopen from the command line, quoted and followed by blanks, and write again.
        FakePrompter again;
        auto reopened = makeFrame(again, launcher, project.toStdString());
        // A path from the command line selects "open existing" and enables the path field and
        // Browse, as if the user had chosen it.
        QVERIFY(Ctl<QRadioButton>(reopened->GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->isChecked());
        QVERIFY(Ctl<QLineEdit>(reopened->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->isEnabled());
        QVERIFY(Ctl<QAbstractButton>(reopened->GetCreateOrOpenPage(), ctl::create_or_open::kBrowse)->isEnabled());
        // The project is read when Next leaves page 1. From here on each page is checked for the
        // value saved in the first run, and Next is pressed with nothing entered again.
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
        // An empty file name is enough, because this click only serves to see which path the save
        // dialog proposes.
        again.fileAnswers.push_back({});
        Click(reopened->GetSaveProjectPage(), ctl::save_project::kSave);
        QCOMPARE(again.lastSaveInitial, project); // proposes the opened project's path
        reopened->OnButtonNext();
        Ctl<QLineEdit>(reopened->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
        // The test design is a frame design.
        Ctl<QRadioButton>(reopened->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
        // The folder already holds the site of the first run, so Next asks before writing into it;
        // Yes lets it go on.
        again.yesNoAnswers.push_back(MessageAnswer::Yes);
        again.dialogHandlers.push_back(PressButton(ctl::finished::kOpenFolder)); // Open Folder
        reopened->OnButtonNext();
        QCOMPARE(again.lastId(), int(res::IDS_FOLDER_NOT_EMPTY));
        // The folder was typed without a slash at its end, and the launcher receives it with one.
        QCOMPARE(launcher.opened.last(), site + QLatin1Char('/'));
    }

    // Every check of Next, with its message, leaves the page as it was.
    void nextChecksStayOnPage()
    {
        // Gives the last case a folder that is not empty, and the count at the end of the test
        // something to compare with.
        QDir().mkpath(path(QStringLiteral("full")));
        WriteFile(path(QStringLiteral("full/old.htm")), "x");
        // One refused Next. The frame is first walked to `page`, `set` then makes the input
        // invalid, and Next must show `message` and stay on `page`. An empty `quoted` means that
        // the message text is not looked at, only its id.
        struct Case
        {
            const char* name;
            int page;
            std::function<void(WizardFrame&)> set;
            int message;
            QString quoted;
        };
        // The folder "nothing" is never made, so neither the file nor its parent exists.
        const QString missing = path(QStringLiteral("nothing/here.ksp"));
        const QString pipe = path(QStringLiteral("pipe.ksp"));
        // Opening a pipe for reading normally waits until some program writes to it, and none does
        // here. A wizard that simply opened the path would hang the test instead of failing it, so
        // this case needs a real pipe. mkfifo also fails if the name is taken, hence the check for
        // 0.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Another program's .ksp: not opened as an empty project, its path not taken.
        const QString sheet = path(QStringLiteral("sheet.ksp"));
        WriteFile(sheet, "PK\x03\x04 mimetypeapplication/x-kspread");
        const std::vector<Case> cases = {
            {"open without path",
             1,
             [](WizardFrame& f) {
                 // Only the choice is made and the path stays empty, which has a message of its
                 // own, apart from that for a file not found.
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
                 // Starts on page 3, goes back, picks 1024 and returns to page 3, where the loop
                 // expects to be. The only design is for 800, so no template is selected for the
                 // new size and Next asks for one.
                 f.OnButtonBack();
                 Ctl<QRadioButton>(f.GetPageSizePage(), ctl::page_size::k1024x768)->click();
                 f.OnButtonNext();
             },
             res::IDS_SELECT_TEMPLATE,
             {}},
            {"missing picture",
             4,
             [&](WizardFrame& f) {
                 // The check comes when Next leaves the page, not while typing. The case after
                 // this one gives an existing folder and expects the same message: a path that
                 // exists is not enough, it must be a file.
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
                 // The message quotes the folder with a slash at its end: "site" is shown as
                 // "site/".
                 Ctl<QLineEdit>(f.GetCreateSitePage(), ctl::create_site::kFolder)->setText(QStringLiteral("site"));
             },
             res::IDS_FOLDER_NOT_CREATED, QStringLiteral("site/")},
            {"folder not empty, No",
             7,
             [&](WizardFrame& f) {
                 // The folder exists and holds old.htm, so Next asks; the No queued in the loop
                 // must stop the writing.
                 Ctl<QLineEdit>(f.GetCreateSitePage(), ctl::create_site::kFolder)
                     ->setText(path(QStringLiteral("full")));
             },
             res::IDS_FOLDER_NOT_EMPTY,
             {}},
        };
        for (const Case& c : cases) {
            // New objects for each case, so that lastId() and dialogsRun speak of this case alone.
            FakePrompter prompter;
            // Needed for the folder that is not empty, the case whose name ends in "No".
            prompter.yesNoAnswers.push_back(MessageAnswer::No);
            FakeLauncher launcher;
            auto frame = makeFrame(prompter, launcher);
            advanceTo(*frame, prompter, c.page);
            c.set(*frame);
            // Read after the case is set up and before Next, so that only a change made by the
            // refused Next can show up.
            const QString title = frame->windowTitle();
            frame->OnButtonNext();
            QVERIFY2(frame->CurrentPage() == c.page, c.name);
            QVERIFY2(prompter.lastId() == c.message, c.name);
            QVERIFY2(c.quoted.isEmpty() || prompter.messages.back().text.contains(c.quoted), c.name);
            QVERIFY2(frame->windowTitle() == title, c.name);
            // Matters most for the cases on page 1: a file that was refused must not become the
            // project's path, neither as the one loaded nor as the one to save to.
            QVERIFY2(frame->GetProject().SaveProjectPath.empty() && frame->LoadedProjectPath().empty(), c.name);
            QVERIFY2(frame->isVisible(), c.name);
            // advanceTo gets no video here, so no entry dialog has run either and the count must
            // be exactly zero.
            QVERIFY2(prompter.dialogsRun == 0, c.name); // the finished dialog never came
        }
        // Still just old.htm: after the answer No nothing was written to the folder.
        QCOMPARE(QDir(path(QStringLiteral("full"))).entryList(QDir::Files).size(), 1);
    }

    // Back runs no checks and no data exchange; Cancel ends at once; Enter and Esc do nothing.
    void backCancelAndKeys()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        advanceTo(*frame, prompter, 4);
        // Next refuses this path, as the test above shows, so it tells whether Back runs the same
        // check.
        Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kPicture)->setText(path(QStringLiteral("no.gif")));
        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), 3);
        QVERIFY(prompter.messages.empty());
        frame->OnButtonNext();
        // The page keeps what was typed even though it is invalid. Next could return here because
        // the template chosen earlier is still selected on page 3.
        QCOMPARE(Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kPicture)->text(),
                 path(QStringLiteral("no.gif")));
        // Three steps, from page 4 to page 1.
        frame->OnButtonBack();
        frame->OnButtonBack();
        frame->OnButtonBack();
        QCOMPARE(frame->CurrentPage(), 1);
        QVERIFY(!FindControl(frame.get(), ctl::frame::kBack)->isVisible());

        frame->OnButtonNext();
        // By default a QDialog presses its default button on Enter and closes on Esc. Each key
        // goes once to a control inside the page and once to the frame, as either could react.
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600),
                            static_cast<Qt::Key>(key));
            QTest::keyClick(frame.get(), static_cast<Qt::Key>(key));
        }
        QCOMPARE(frame->CurrentPage(), 2);
        QVERIFY(frame->isVisible());
        // The page is checked besides the frame, since a page can be hidden while the frame around
        // it stays.
        QVERIFY(frame->GetPageSizePage()->isVisible());

        int helpAsked = 0;
        // The button and F1 must both arrive here with the frame as the asker, even when F1 is
        // pressed in a control of a page. One click and one key give the 2 checked below.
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
        // Cancel ends with Rejected, where a written site ends with 1.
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
        // These names differ only in the letter S, and both files are written. The test needs a
        // file system that tells the two apart: otherwise the second write would replace the
        // first, and the count of 2 below would fail.
        const QString upper = path(QStringLiteral("rules/Show.ksp"));
        const QString lower = path(QStringLiteral("rules/show.ksp"));
        QDir().mkpath(path(QStringLiteral("rules")));
        QVERIFY(WriteProject(upper.toStdString(), a));
        Project b = a;
        b.TitleText = "Second";
        b.TemplateName.clear(); // an empty name keeps the one held
        b.ClearVideos();
        // A single video with another title. If the list were read from this file it would show
        // "Other", so the title tells a kept list from a re-read one.
        b.AddVideo((m_media + QStringLiteral("logo.gif")).toStdString(), "Other");
        QVERIFY(WriteProject(lower.toStdString(), b));

        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher, upper.toStdString());
        frame->OnButtonNext();
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 2);
        frame->GetVideoListPage()->findChild<QListWidget*>()->setCurrentRow(0);
        // Leaves only "Two" in the list, an edit that exists in the frame and not in either file.
        Click(frame->GetVideoListPage(), ctl::video_list::kRemove); // remove "One"
        frame->OnButtonBack();
        Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(lower);
        frame->OnButtonNext();
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 1);
        // The count alone proves nothing, as the kept list and the second file both have one
        // video; "Two" shows that the list was kept. The title "Second" below shows that the other
        // fields did come from the file.
        QCOMPARE(frame->GetVideoListPage()->GetVideoTitle(0), std::string("Two"));
        QCOMPARE(Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kTitle)->text(), QStringLiteral("Second"));
        QCOMPARE(frame->GetProject().TemplateName, std::string("blue_800"));
        // The window title follows the path opened last, with its small "s".
        QCOMPARE(frame->windowTitle(), QStringLiteral("Kestrune - show.ksp"));

        frame->OnButtonBack();
        Ctl<QRadioButton>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kNewProject)->click();
        // Choosing "New project" only disables the path field and leaves its text in place, so
        // switching back does not lose it.
        QVERIFY(!Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->isEnabled());
        QCOMPARE(Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->text(), lower);
        frame->OnButtonNext();
        // From here to the window title, all values must be the ones held before: Next with "New
        // project" does not reset the wizard.
        QVERIFY(Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->isChecked());
        QCOMPARE(Ctl<QLineEdit>(frame->GetTitlePage(), ctl::title_page::kTitle)->text(), QStringLiteral("Second"));
        QCOMPARE(frame->GetVideoListPage()->GetVideoCount(), 1);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Kestrune - show.ksp"));

        // A size the wizard does not know unchecks the one chosen before.
        Project odd = b;
        // An index that belongs to neither of the sizes offered, 800x600 and 1024x768.
        odd.PageWidthIndex = -1;
        const QString oddPath = path(QStringLiteral("rules/odd.ksp"));
        QVERIFY(WriteProject(oddPath.toStdString(), odd));
        frame->OnButtonBack();
        Ctl<QRadioButton>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kOpenExisting)->click();
        Ctl<QLineEdit>(frame->GetCreateOrOpenPage(), ctl::create_or_open::kPath)->setText(oddPath);
        frame->OnButtonNext();
        QVERIFY(!Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->isChecked());
        QVERIFY(!Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k1024x768)->isChecked());
        // With no button checked the page is treated as if nothing had been chosen yet: Next asks
        // for a size and stays on page 2.
        frame->OnButtonNext();
        QCOMPARE(prompter.lastId(), int(res::IDS_SELECT_PAGE_SIZE));
        QCOMPARE(frame->CurrentPage(), 2);
    }

    // Opening the same project again keeps the list as the user left it: entries,
    // selection and scroll position.
    void reReadingTheSameProjectKeepsTheList()
    {
        Project p;
        p.SetPageWidth(800);
        // Enough entries that the list must scroll; a list that fits its window would have no
        // scroll position to keep.
        for (int i = 0; i < 40; ++i)
            p.AddVideo((m_media + QStringLiteral("anim.gif")).toStdString(), "Clip " + std::to_string(i));
        p.DestinationFolder = path(QStringLiteral("site-of-long/")).toStdString();
        const QString file = path(QStringLiteral("long.ksp"));
        QVERIFY(WriteProject(file.toStdString(), p));
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher, file.toStdString());
        frame->OnButtonNext();
        // Reading the project fills the field of page 7 already, while page 2 is the one shown.
        QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(),
                 path(QStringLiteral("site-of-long/")));
        // Goes from page 2 to page 5. The template is selected by hand because this project names
        // none, and Next on page 3 would refuse without one. Handling the waiting events lets the
        // list take its layout, so that its scroll range is right.
        auto toVideoList = [&] {
            frame->OnButtonNext();
            frame->GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
            frame->OnButtonNext();
            frame->OnButtonNext();
            QCOMPARE(frame->CurrentPage(), 5);
            QApplication::processEvents();
        };
        toVideoList();
        // This pointer is used again after the second reading, so the page must fill or keep the
        // same list widget and not replace it.
        auto* list = frame->GetVideoListPage()->findChild<QListWidget*>();
        list->setCurrentRow(7);
        // Set after the row, since making a row current can scroll the list to it. setValue also
        // limits the value to the range, so the check that follows proves that the list really
        // scrolled to 5.
        list->verticalScrollBar()->setValue(5);
        QCOMPARE(list->verticalScrollBar()->value(), 5);
        // Four steps back, from page 5 to page 1; the next Next reads the same file once more.
        for (int i = 0; i < 4; ++i)
            frame->OnButtonBack();
        frame->OnButtonNext();
        toVideoList();
        QCOMPARE(list->count(), 40);
        QCOMPARE(list->currentRow(), 7);
        // In Qt the current row and the selection are separate, so a list can restore the one and
        // lose the other.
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
        // One way of quitting. `act` brings the frame into the state to be left, `asks` says
        // whether the question must come, and `answer` counts only if it does. `byCloseBox` picks
        // the close box in place of Cancel.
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
                 // The page size comes from the file. The template picked is the one the file
                 // names, so the title typed at the end is what differs from the saved project.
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
            // The start of the case's name decides whether the saved project is opened, so a case
            // that needs it must be named "opened...". "opened, unchanged" gets the path; "video
            // added, Yes quits" gets an empty one.
            const bool opens = std::string(c.name).rfind("opened", 0) == 0;
            auto frame = makeFrame(prompter, launcher, opens ? saved.toStdString() : std::string());
            c.act(*frame, prompter);
            // Drops whatever the setup brought up, so that lastId() below can only speak of the
            // quit question.
            prompter.messages.clear();
            prompter.yesNoAnswers.push_back(c.answer);
            QSignalSpy finished(frame.get(), &QDialog::finished);
            if (c.byCloseBox)
                frame->close();
            else
                frame->OnButtonCancel();
            // Compares two yes/no values: the question must appear when expected and must be
            // absent when not.
            QVERIFY2((prompter.lastId() == res::IDS_QUIT_UNSAVED) == c.asks, c.name);
            // For "title typed, No stays" this is false: no finished signal, and the frame stays
            // visible. For "nothing typed" it is true without a question, so the frame closes and
            // the signal comes once.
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
        // Written by hand so that it has no destination folder and does have a comment line, whose
        // survival is checked at the end.
        WriteFile(file, "[TemplateDesign]\r\nPageWidth=800\r\nTemplateName=blue_800\r\n; kept\r\n");
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher, file.toStdString());
        advanceTo(*frame, prompter, 7, m_media + QStringLiteral("anim.gif"));
        // The file names no destination, so the field starts empty instead of offering some
        // default.
        QCOMPARE(Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->text(), QString());
        const QString site = path(QStringLiteral("remembered-site/"));
        Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);
        // The test design is a frame design.
        Ctl<QRadioButton>(frame->GetCreateSitePage(), ctl::create_site::kLayoutFrames)->setChecked(true);
        prompter.dialogHandlers.push_back(PressButton(ctl::finished::kClose));
        frame->OnButtonNext();
        QVERIFY(!frame->isVisible());
        // Reads the file from disk again, because the frame's own project would not show whether
        // the folder was stored.
        ProjectFileContents read;
        QVERIFY(ReadProjectFile(file.toStdString(), read));
        QCOMPARE(QString::fromStdString(read.destinationFolder), site);
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The comment line is no project value, so it survives only if the file is updated in
        // place of being written anew from the project.
        QVERIFY(stored.readAll().contains("; kept")); // the rest of the file stays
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
        // Starts as a new project, so no file belongs to it yet and any existing file counts as
        // another one.
        advanceTo(*frame, prompter, 6, m_media + QStringLiteral("anim.gif"));
        // One press of Save with its answers queued. Messages are cleared first, so each check
        // sees this save alone. std::nullopt queues no answer, for saves where no question is
        // expected.
        auto save = [&](const QString& file, std::optional<MessageAnswer> answer) {
            prompter.messages.clear();
            if (answer)
                prompter.yesNoAnswers.push_back(*answer);
            prompter.fileAnswers.push_back(file);
            Click(frame->GetSaveProjectPage(), ctl::save_project::kSave);
        };
        // Gives an empty array if the file cannot be opened, which fails the comparisons below
        // instead of stopping the test.
        auto contents = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        save(other, MessageAnswer::No);
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.lastId(), int(res::IDS_REPLACE_PROJECT));
        QVERIFY(prompter.messages.back().text.contains(other));
        // Compared byte for byte, so after No the file must not have been touched at all.
        QCOMPARE(contents(other), QByteArray("[Videos]\r\n"));

        // After this Yes the file belongs to the project, which is why the same call further down
        // must pass without a question.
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
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
