// How the wizard looks and speaks: German in every dialog, help and About from the
// dialog that asked, outlines and pictures on scaled screens, the frame at 120 dpi.

#include "WizardFixture.h"

class LookAndLanguageTest : public WizardFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareFiles(); }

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

    // Why a video is damaged is the check's own finding, so its words follow the module
    // too: in the question before the build and beside the converter's output when the
    // conversion then fails, which stays as the converter wrote it.
    void damageReasonsInGerman()
    {
        const QString dir = path(QStringLiteral("german-damage/"));
        const QByteArray avi = test::TinyAvi();
        QByteArray noFrames = avi.chopped(12);
        for (int i = 0; i < 4; ++i)
            noFrames[4 + i] = char(((noFrames.size() - 8) >> (8 * i)) & 0xFF);
        struct Row
        {
            const char* file;
            QByteArray bytes;
            const char* german; // a part of the reason
        };
        const Row rows[] = {
            {"cut.avi", avi.left(avi.size() / 2), "die Datei endet nach %1 der %2 Bytes, die ihr Kopf angibt"},
            {"no-frames.avi", noFrames, "die Datei endet vor ihren Bildern (keine movi-Liste)"},
            {"cut.gif", TinyGif().left(TinyGif().size() - 4), "das Bild endet vor seinem Abschlussbyte"},
        };
        QVERIFY(RegisterLanguageModule(QStringLiteral(KESTRUNE_BIN_DIR "/LanDEU/LDravellin.DLL")));
        FakePrompter prompter;
        Project project;
        VideoListPage page(project, prompter, nullptr);
        for (const Row& r : rows) {
            QVERIFY(WriteFile(dir + QLatin1String(r.file), r.bytes));
            page.AddVideo((dir + QLatin1String(r.file)).toStdString(), r.file);
        }
        page.FinishChecks();
        QStringList details;
        QCOMPARE(page.ProblemLines(&details).size(), qsizetype(std::size(rows)));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            QString german = QString::fromUtf8(rows[i].german);
            if (german.contains(QStringLiteral("%1")))
                german = german.arg(rows[i].bytes.size()).arg(avi.size());
            QVERIFY2(details.at(i).endsWith(german), qPrintable(details.at(i)));
            QCOMPARE(page.GetVideoDetail(i), german);
        }

        const std::string cut = (dir + QStringLiteral("cut.avi")).toStdString();
        QWidget owner;
        WizardReporter reporter(prompter, &owner);
        reporter.SetVideoTitles({"cut_0.avi"}, {"Schnitt"}, {cut}, {page.GetVideoProblem(0)}, {page.GetVideoDetail(0)});
        const std::string raw = "[avi @ 0x55d0c0ffee00] stream 0: not enough frames";
        reporter.ShowConversionFailures({{cut, raw}});
        const test::ShownMessage& failed = prompter.messages.back();
        QVERIFY2(failed.text.contains(QString::fromUtf8("dieses Video ist an seinem Ende beschädigt")),
                 qPrintable(failed.text));
        QVERIFY2(failed.details.contains(page.GetVideoDetail(0) + QLatin1Char('\n') + QString::fromStdString(raw)),
                 qPrintable(failed.details));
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

    // The template chooser on a dense screen (run again at QT_SCALE_FACTOR 1.25 and 2):
    // a shipped design's thumbnail and preview are drawn from their 2x pictures, so
    // what shows is nearer the 2x art than the 1x art scaled up; at 1 the 1x art shows.
    void templatePicturesAreSharp()
    {
        const std::string templates = KESTRUNE_BIN_DIR "/DravellinTemplates/";
        const std::string thumbnail = ThumbnailPathForTemplate("aurora_1024", templates);
        TemplateChooser chooser(templates, nullptr);
        chooser.resize(720, 300);
        chooser.ShowTemplatesForWidth(1024);
        chooser.SelectItemByPath(thumbnail);
        QCOMPARE(chooser.PreviewIndex(), 0);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        const qreal ratio = chooser.devicePixelRatioF();
        // Mean difference per channel between the shot's device pixels at `logical` and
        // the art scaled to them.
        auto differenceTo = [ratio](const QImage& shot, QRect logical, const QString& art) {
            const QRect device(int(std::ceil(logical.x() * ratio)) + 1, int(std::ceil(logical.y() * ratio)) + 1,
                               int(std::floor(logical.width() * ratio)) - 3,
                               int(std::floor(logical.height() * ratio)) - 3);
            const QImage seen = shot.copy(device).convertToFormat(QImage::Format_RGB32);
            const QImage full = QImage(art).convertToFormat(QImage::Format_RGB32);
            const QImage scaled =
                full.scaled(QSize(int(std::round(logical.width() * ratio)), int(std::round(logical.height() * ratio))),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .copy(1, 1, device.width(), device.height());
            double sum = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x) {
                    const QRgb a = seen.pixel(x, y);
                    const QRgb b = scaled.pixel(x, y);
                    sum +=
                        std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            return sum / (3.0 * seen.width() * seen.height());
        };
        const QString preview = QString::fromStdString(PreviewPathForThumbnail(thumbnail));
        const QString sharpPreview = QString::fromStdString(DoubledPicturePath(preview.toStdString()));
        const QString sharpThumbnail = QString::fromStdString(DoubledPicturePath(thumbnail));
        QVERIFY2(!sharpPreview.isEmpty() && !sharpThumbnail.isEmpty(), "the shipped design has its 2x pictures");

        const QImage shot = chooser.grab().toImage();
        const QRect area = Ctl<QWidget>(&chooser, ctl::chooser::kPreview)->geometry();
        const QRect shown = FitKeepingAspect(QSize(296, 222), area.adjusted(14, 14, -14, -14));
        const double toSharp = differenceTo(shot, shown, sharpPreview);
        const double toPlain = differenceTo(shot, shown, preview);
        const QString said = QStringLiteral("preview at ratio %1: %2 from the 2x art, %3 from the 1x art")
                                 .arg(ratio)
                                 .arg(toSharp)
                                 .arg(toPlain);
        QVERIFY2(ratio > 1.0 ? toSharp < toPlain : toPlain < toSharp, qPrintable(said));

        ImageGridList* list = chooser.List();
        const QImage cells = list->viewport()->grab().toImage();
        const QRect cell = FitPictureInCell(QSize(120, 90), list->ItemRect(0), QSize(167, 135));
        const double cellToSharp = differenceTo(cells, cell, sharpThumbnail);
        const double cellToPlain = differenceTo(cells, cell, QString::fromStdString(thumbnail));
        QVERIFY2(ratio > 1.0 ? cellToSharp < cellToPlain : cellToPlain < cellToSharp,
                 qPrintable(QStringLiteral("thumbnail at ratio %1: %2 from the 2x art, %3 from the 1x art")
                                .arg(ratio)
                                .arg(cellToSharp)
                                .arg(cellToPlain)));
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
        // Nor an empty band under them: the page ends its margin below its tab.
        const QRect tabRect = Ctl<TabStrip>(page, ctl::page::kTab)->geometry();
        QVERIFY2(page->height() - tabRect.bottom() - 1 <= tabRect.top() + 1,
                 qPrintable(QStringLiteral("page %1 high, tab %2..%3")
                                .arg(page->height())
                                .arg(tabRect.top())
                                .arg(tabRect.bottom())));
        if (ScreenDpiX() == 120) {
            auto* tab = Ctl<TabStrip>(page, ctl::page::kTab);
            QVERIFY2(std::abs(tab->width() - 651) <= 1 && std::abs(tab->height() - 302) <= 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(tab->width()).arg(tab->height())));
        }
    }
};

QTEST_MAIN(LookAndLanguageTest)
#include "LookAndLanguageTest.moc"
