// The pages and dialogs that take the videos: the Flash box, the entry dialog and the
// list, drops and several files at once, the size question.

#include "WizardFixture.h"

class VideoPagesTest : public WizardFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareFiles(); }

    // The Get Flash Player box: enabled on each arrival with a Flash movie, checked only
    // by the user (the site carries its own Flash player), and the check kept.
    void flashBoxRules()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = makeFrame(prompter, launcher);
        // The extension is in capitals, so this also checks that a Flash movie is recognised
        // whatever the letter case.
        advanceTo(*frame, prompter, 7, m_media + QStringLiteral("clip.SWF"));
        auto* box = Ctl<QCheckBox>(frame->GetCreateSitePage(), ctl::create_site::kGetFlash);
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        QVERIFY(!frame->GetCreateSitePage()->IsGetFlashButtonWanted());
        box->click();
        QVERIFY(frame->GetCreateSitePage()->IsGetFlashButtonWanted());
        // Back and Next leave page 7 and arrive on it again, which is the moment the box is set
        // up. The user's check mark must survive that.
        frame->OnButtonBack();
        frame->OnButtonNext();
        QVERIFY(box->isChecked());
        QVERIFY(frame->GetCreateSitePage()->IsGetFlashButtonWanted());

        // Without a Flash movie the box is disabled; its old check mark means nothing.
        frame->OnButtonBack();
        frame->OnButtonBack();
        // Two steps back from page 7 lead to page 5, where the list is emptied. Two steps forward
        // then make page 7 look at a project without videos.
        frame->GetVideoListPage()->ClearVideos();
        frame->OnButtonNext();
        frame->OnButtonNext();
        QVERIFY(!box->isEnabled());
        // The check mark stays while the box is disabled, so IsGetFlashButtonWanted() cannot go by
        // the mark alone.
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
        // The file is checked before the title: the third row has both wrong and must report the
        // file. A folder does not count as a video file. Two blanks do count as a title and are
        // stored untrimmed.
        const Row rows[] = {
            {path(QStringLiteral("none.avi")), QStringLiteral("T"), res::IDS_VIDEO_NOT_FOUND_ENTRY},
            {m_media, QStringLiteral("T"), res::IDS_VIDEO_NOT_FOUND_ENTRY},
            {path(QStringLiteral("none.avi")), QString(), res::IDS_VIDEO_NOT_FOUND_ENTRY},
            {gif, QString(), res::IDS_VIDEO_TITLE_MISSING},
            {gif, QStringLiteral("  "), 0},
        };
        for (const Row& r : rows) {
            prompter.messages.clear();
            // One dialog serves all rows, so the result is put back to 0 (Rejected). Otherwise an
            // Accepted left from an earlier row could pass for this one.
            dialog.setResult(0);
            dialog.show();
            Ctl<QLineEdit>(&dialog, ctl::video_entry::kFile)->setText(r.file);
            Ctl<QLineEdit>(&dialog, ctl::video_entry::kTitle)->setText(r.title);
            Ctl<QAbstractButton>(&dialog, ctl::video_entry::kOk)->click();
            if (r.message) {
                // A refused entry gives exactly one message and leaves the dialog open for the
                // user to correct it.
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
        // The click on Add returns after the dialog has been answered, so its handler must be in
        // the queue first. The same file is added three times, and duplicates are allowed.
        for (const char* title : {"A", "B", "C"}) {
            prompter.dialogHandlers.push_back(EnterVideo(gif, QString::fromLatin1(title)));
            Click(&page, ctl::video_list::kAdd);
        }
        page.AddVideo(backslashed.toStdString(), "D"); // the other separator made native
        QCOMPARE(page.GetVideoFile(3), gif.toStdString());
        // The list holds indexes 0 to 3. Asking for index 4, one past the end, gives an empty
        // string.
        QCOMPARE(page.GetVideoFile(4), std::string());
        list->setCurrentRow(0);
        // The QCOMPARE macros return without a value and so do not fit a handler that returns int.
        // A wrong starting title therefore gives Rejected, and the checks after the click fail.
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
        // Editing takes the entry out and adds it again at the end: A, B, C, D becomes B, C, D,
        // A2. The current row follows the entry to 3.
        QCOMPARE(page.GetVideoTitle(0), std::string("B"));
        QCOMPARE(page.GetVideoTitle(3), std::string("A2"));
        QCOMPARE(list->currentRow(), 3);
        QVERIFY(Ctl<QAbstractButton>(&page, ctl::video_list::kRemove)->isEnabled());
        QVERIFY(Ctl<QAbstractButton>(&page, ctl::video_list::kEdit)->isEnabled());

        // Cancel on a double-clicked entry leaves it in its place.
        list->setCurrentRow(1);
        prompter.dialogHandlers.push_back(PressButton(ctl::video_entry::kCancel));
        // The signal is emitted directly, so no mouse position is needed. Row 1 now holds C, and
        // Cancel must not move it to the end as an accepted edit would.
        emit list->itemDoubleClicked(list->item(1));
        QCOMPARE(page.GetVideoTitle(1), std::string("C"));

        // Removes C, the current row. Afterwards no entry counts as chosen, so Remove and Edit are
        // disabled until the user selects one.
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
        // Named as a video, but text: refused once checked, in the same one message.
        const QString fake = m_media + QStringLiteral("fake.avi");
        WriteFile(fake, QByteArray("not a video"));
        const QString remote = QStringLiteral("https://example.com/a.mp4");

        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(mov), QUrl::fromLocalFile(m_media), QUrl::fromLocalFile(notes),
                      QUrl::fromLocalFile(webm), QUrl(remote), QUrl::fromLocalFile(fake)});
        const QPoint at = list->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        QVERIFY(prompter.messages.empty()); // until the files taken in are checked
        QTRY_VERIFY(!page.ChecksPending());
        QCOMPARE(page.GetVideoCount(), 2);
        QCOMPARE(page.GetVideoFile(0), mov.toStdString());
        QCOMPARE(page.GetVideoTitle(0), std::string("IMG 0001"));
        QCOMPARE(page.GetVideoTitle(1), std::string("screen.rec"));
        QCOMPARE(prompter.messages.size(), size_t(1));
        QCOMPARE(prompter.lastId(), int(res::IDS_NOT_VIDEO_FILES));
        const QString refused = prompter.messages.back().text;
        for (const QString& named : {notes, m_media, remote, fake + QStringLiteral(": this file is not a video")})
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
        // The Flash movie once more, compressed as authoring tools write it: "CWS", the
        // version, the inflated length, then the rest of the movie deflated.
        {
            QFile in(dir + QStringLiteral("movie.swf"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray plain = in.readAll();
            QByteArray packed = plain.left(8);
            packed[0] = 'C';
            packed += qCompress(plain.mid(8), 9).mid(4); // qCompress puts the length first
            QVERIFY(WriteFile(dir + QStringLiteral("packed.swf"), packed));
        }
        // Cut in half: a recording that stopped, a copy that broke off.
        for (const char* name :
             {"whole.mp4", "old.avi", "old.wmv", "movie.swf", "packed.swf", "anim.gif", "clip.webm"}) {
            QFile in(dir + QLatin1String(name));
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray all = in.readAll();
            QVERIFY(WriteFile(dir + QStringLiteral("cut-") + QLatin1String(name), all.left(all.size() / 2)));
        }
        // A whole picture that a program padded after its trailer.
        {
            QFile in(dir + QStringLiteral("anim.gif"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(WriteFile(dir + QStringLiteral("padded.gif"), in.readAll() + QByteArray(16, '\0') + "\n"));
        }
        // Sizes as real writers get them a little wrong, and cuts that lose real data:
        // each a clip above with one field patched or its tail cut.
        auto read = [&](const char* name) {
            QFile in(dir + QLatin1String(name));
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        auto putLE = [](QByteArray& b, qsizetype at, quint64 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b[at + i] = char((value >> (8 * i)) & 0xFF);
        };
        auto getLE = [](const QByteArray& b, qsizetype at, int bytes) {
            quint64 v = 0;
            for (int i = bytes - 1; i >= 0; --i)
                v = (v << 8) | quint8(b[at + i]);
            return v;
        };
        auto getBE32 = [](const QByteArray& b, qsizetype at) {
            return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
                   (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
        };
        auto putBE32 = [](QByteArray& b, qsizetype at, quint32 value) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
        };
        // The offset of a top-level box of an ISO media file.
        auto boxAt = [&](const QByteArray& b, const char* type) -> qsizetype {
            for (qsizetype at = 0; at + 8 <= b.size(); at += getBE32(b, at))
                if (b.mid(at + 4, 4) == type)
                    return at;
                else if (getBE32(b, at) < 8)
                    break;
            return -1;
        };
        {
            const QByteArray avi = read("old.avi");
            QByteArray riff = avi;
            // The RIFF size counting its own header; a last pad byte counted, never written.
            putLE(riff, 4, getLE(avi, 4, 4) + 8, 4);
            QVERIFY(WriteFile(dir + QStringLiteral("riff-counts-header.avi"), riff));
            putLE(riff, 4, getLE(avi, 4, 4) + 1, 4);
            QVERIFY(WriteFile(dir + QStringLiteral("riff-no-pad.avi"), riff));
            // The recording without its index: all frames there, the RIFF size as written.
            const qsizetype index = avi.lastIndexOf("idx1");
            QVERIFY(index > 0);
            QVERIFY(WriteFile(dir + QStringLiteral("no-index.avi"), avi.left(index)));
            // Headers and no frames, the RIFF size fitting them: a recorder stopped at once.
            QByteArray headers = test::TinyAvi().chopped(12);
            putLE(headers, 4, quint64(headers.size() - 8), 4);
            QVERIFY(WriteFile(dir + QStringLiteral("no-frames.avi"), headers));
            // Clips of under a second (one frame of 0.4 s, one of 0.6 s): the main header's
            // frame time and count, after "RIFF....AVI LIST....hdrlavih....".
            QCOMPARE(avi.mid(20, 8), QByteArray("hdrlavih"));
            const std::pair<const char*, quint64> briefs[] = {{"brief-0.avi", 400000}, {"brief-1.avi", 600000}};
            for (const auto& [name, microseconds] : briefs) {
                QByteArray brief = avi;
                putLE(brief, 32, microseconds, 4);
                putLE(brief, 48, 1, 4);
                QVERIFY(WriteFile(dir + QLatin1String(name), brief));
            }
            // A stray tail after the movie (a copy tool's leftovers) is no chunk of it.
            QVERIFY(
                WriteFile(dir + QStringLiteral("tail.avi"), avi + QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)));
        }
        {
            // The samples' box last (the index at the front) claiming 4 bytes more; the
            // movie box last claiming them.
            QByteArray web = read("web.mp4");
            const qsizetype mdat = boxAt(web, "mdat");
            QVERIFY(mdat > 0);
            putBE32(web, mdat, getBE32(web, mdat) + 4);
            QVERIFY(WriteFile(dir + QStringLiteral("mdat-over.mp4"), web));
            QByteArray whole = read("whole.mp4");
            const qsizetype moov = boxAt(whole, "moov");
            QVERIFY(moov > 0);
            putBE32(whole, moov, getBE32(whole, moov) + 4);
            QVERIFY(WriteFile(dir + QStringLiteral("moov-over.mp4"), whole));
        }
        {
            // A live recording: the segment's size "unknown" (eight bytes of ones).
            QByteArray webm = read("clip.webm");
            const qsizetype segment = webm.indexOf("\x18\x53\x80\x67");
            QVERIFY(segment > 0);
            QCOMPARE(quint8(webm[segment + 4]), quint8(0x01)); // an eight-byte size
            webm.replace(segment + 4, 8, QByteArray("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
            QVERIFY(WriteFile(dir + QStringLiteral("live.webm"), webm));
        }
        {
            // A live recorder's WMV: the broadcast flag, file and data sizes of 0. And a
            // file whose properties name no size, cut short: its data object tells.
            const QByteArray wmv = read("old.wmv");
            const qsizetype props = wmv.indexOf(QByteArray("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11", 8));
            QVERIFY(props > 0);
            const qsizetype header = qsizetype(getLE(wmv, 16, 8));
            QCOMPARE(wmv.mid(header, 4), QByteArray("\x36\x26\xB2\x75", 4));
            QByteArray live = wmv;
            putLE(live, props + 40, 0, 8);
            putLE(live, props + 88, getLE(live, props + 88, 4) | 1, 4);
            putLE(live, header + 16, 0, 8);
            QVERIFY(WriteFile(dir + QStringLiteral("live.wmv"), live));
            QByteArray unsized = wmv;
            putLE(unsized, props + 40, 0, 8);
            QVERIFY(WriteFile(dir + QStringLiteral("cut-unsized.wmv"), unsized.left(unsized.size() / 2)));
        }
        {
            // A picture whose writer left off the trailer byte: every frame whole.
            const QByteArray gif = read("anim.gif");
            QVERIFY(gif.endsWith(';'));
            QVERIFY(WriteFile(dir + QStringLiteral("no-trailer.gif"), gif.chopped(1)));
        }
        QVERIFY(WriteFile(dir + QStringLiteral("notes.avi"), "Shopping list: milk, eggs\n"));
        QVERIFY(WriteFile(dir + QStringLiteral("empty.mp4"), QByteArray()));

        using State = VideoListPage::EntryState;
        struct Row
        {
            const char* file;
            bool refused;
            State state;
            const char* kind; // what the line under the title starts with (empty: no kind)
            const char* note; // a part of that line
        };
        const Row rows[] = {
            {"web.mp4", false, State::PlaysAsIs, "MP4", "64 \u00D7 48 \u00B7 0:01 \u00B7 plays as it is"},
            {"phone.mov", false, State::IndexMoved, "QuickTime", "64 \u00D7 48 \u00B7 0:01 \u00B7 index moved"},
            {"old.avi", false, State::Converted, "AVI", "64 \u00D7 48 \u00B7 0:01 \u00B7 converted to MP4"},
            {"old.wmv", false, State::Converted, "Windows Media", "64 \u00D7 48 \u00B7 "},
            {"movie.swf", false, State::PlaysAsIs, "Flash", "64 \u00D7 48 \u00B7 "},
            {"anim.gif", false, State::PlaysAsIs, "GIF", "64 \u00D7 48 \u00B7 plays as it is"},
            {"padded.gif", false, State::PlaysAsIs, "GIF", "64 \u00D7 48 \u00B7 plays as it is"},
            {"no-trailer.gif", false, State::PlaysAsIs, "GIF", "64 \u00D7 48 \u00B7 plays as it is"},
            {"clip.mkv", false, State::Converted, "Matroska", "64 \u00D7 48 \u00B7 0:01 \u00B7 converted"},
            {"clip.webm", false, State::PlaysAsIs, "WebM", "64 \u00D7 48 \u00B7 0:01 \u00B7 plays as it is"},
            {"live.webm", false, State::PlaysAsIs, "WebM", "64 \u00D7 48 \u00B7 "},
            {"brief-0.avi", false, State::Converted, "AVI", "64 \u00D7 48 \u00B7 0:00 \u00B7 converted to MP4"},
            {"brief-1.avi", false, State::Converted, "AVI", "64 \u00D7 48 \u00B7 0:01 \u00B7 converted to MP4"},
            {"riff-counts-header.avi", false, State::Converted, "AVI", "converted to MP4"},
            {"riff-no-pad.avi", false, State::Converted, "AVI", "converted to MP4"},
            {"tail.avi", false, State::Converted, "AVI", "converted to MP4"},
            {"mdat-over.mp4", false, State::PlaysAsIs, "MP4", "plays as it is"},
            {"live.wmv", false, State::Converted, "Windows Media", "64 \u00D7 48 \u00B7 "},
            {"cut-whole.mp4", false, State::Damaged, "MP4", "damaged"},
            {"moov-over.mp4", false, State::Damaged, "MP4", "damaged"},
            {"cut-old.avi", false, State::Damaged, "AVI", "64 \u00D7 48 \u00B7 0:01 \u00B7 damaged"},
            {"no-index.avi", false, State::Damaged, "AVI", "damaged"},
            {"no-frames.avi", false, State::Damaged, "AVI", "64 \u00D7 48 \u00B7 0:01 \u00B7 damaged"},
            {"cut-old.wmv", false, State::Damaged, "Windows Media", "damaged"},
            {"cut-unsized.wmv", false, State::Damaged, "Windows Media", "damaged"},
            {"cut-movie.swf", false, State::Damaged, "Flash", "damaged"},
            {"packed.swf", false, State::PlaysAsIs, "Flash", "64 \u00D7 48 \u00B7 0:01 \u00B7 plays as it is"},
            {"cut-packed.swf", false, State::Damaged, "Flash", "64 \u00D7 48 \u00B7 "},
            {"cut-anim.gif", false, State::Damaged, "GIF", "damaged"},
            {"cut-clip.webm", false, State::Damaged, "WebM", "damaged"},
            {"notes.avi", true, State::NotVideo, "", ""},
            {"empty.mp4", true, State::NotVideo, "", ""},
            {"gone.avi", false, State::Missing, "", "file missing"},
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
            const QString note = page.GetVideoNote(at);
            QVERIFY2(note.contains(QString::fromUtf8(r.note)), qPrintable(note));
            // Every line starts with the kind, also as the list draws it at its width.
            const QString kind = QString::fromUtf8(r.kind);
            if (!kind.isEmpty()) {
                QVERIFY2(note.startsWith(kind + QStringLiteral(" \u00B7 ")), qPrintable(note));
                QVERIFY2(page.GetVideoLine(at).startsWith(kind + QStringLiteral(" \u00B7 ")),
                         qPrintable(page.GetVideoLine(at)));
            }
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
        QCOMPARE(problems.size(), std::count_if(std::begin(rows), std::end(rows),
                                                [](const Row& r) { return r.state == State::Damaged; }));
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

    // The dimensions dialog takes 1 to 2000 only and cannot be escaped.
    void dimensionsDialogRange()
    {
        FakePrompter prompter;
        VideoDimensionsDialog dialog(prompter);
        dialog.m_width = 1024;
        dialog.m_height = 768;
        // The percent sign checks that a file name passes through the message text unchanged, and
        // that it stands on a line of its own.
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
        // The values lie on both sides of each limit: 0 and 2001 are refused, 1 and 2000 are
        // taken. Each bad value is paired with a good 5, so that one field alone can cause the
        // refusal.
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
                // On OK the members take the typed numbers, which is how the caller gets the
                // answer.
                QCOMPARE(dialog.m_width, QString::fromLatin1(r.width).toInt());
                QCOMPARE(dialog.m_height, QString::fromLatin1(r.height).toInt());
            } else {
                QVERIFY(prompter.messages.back().text.contains(QStringLiteral("integer")));
            }
        }
    }
};

// Supplies main() with an application object. The class is declared in a .cpp file, so its moc
// output has to be included below.
QTEST_MAIN(VideoPagesTest)
#include "VideoPagesTest.moc"
