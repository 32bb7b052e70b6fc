// The wizard's build with browser-playable copies: the page 7 box kept in the
// project, and Cancel during a conversion (a stand-in ffmpeg that writes half a file
// and then waits) stopping at once with nothing left behind and the wizard on page 7.

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>

#include "WizardTestSupport.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "support/Controls.h"
#include "ui/ImageGridList.h"
#include "ui/LayoutHelpers.h"
#include "wizard/CreateSitePage.h"
#include "wizard/PageSizePage.h"
#include "wizard/ProgressWindow.h"
#include "wizard/TemplateChooser.h"
#include "wizard/TemplatePage.h"
#include "wizard/VideoListPage.h"
#include "wizard/WizardFrame.h"

using namespace kestrune;
namespace ctl = kestrune::res::ctl;
using kestrune::test::FakeLauncher;
using kestrune::test::FakePrompter;
using kestrune::test::WriteFile;

namespace {

// Never returns null: a missing id ends the whole test program through qFatal, so callers can use
// the result without a check.
template <class T> T* Ctl(QWidget* w, int id)
{
    T* c = FindControlAs<T>(w, id);
    if (!c)
        qFatal("control %d missing", id);
    return c;
}

void Click(QWidget* w, int id)
{
    Ctl<QAbstractButton>(w, id)->click();
}

// The strings are captured by value because the handler runs later, when the wizard opens the
// dialog. Its return value is whatever result the OK click left in the dialog.
std::function<int(QDialog&)> EnterVideo(const QString& file, const QString& title)
{
    return [file, title](QDialog& d) {
        Ctl<QLineEdit>(&d, ctl::video_entry::kFile)->setText(file);
        Ctl<QLineEdit>(&d, ctl::video_entry::kTitle)->setText(title);
        Ctl<QAbstractButton>(&d, ctl::video_entry::kOk)->click();
        return d.result();
    };
}

} // namespace

class BuildCancelTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& rel) const { return m_dir.filePath(rel); }

    // Every file under a folder, as paths relative to it.
    static QStringList FilesUnder(const QString& folder)
    {
        // A folder that does not exist gives an empty list, so the cache can be polled before
        // anything has created it.
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        // QDirIterator promises no order; sorting makes the lists comparable.
        out.sort();
        return out;
    }

    // A frame on page 7 with one AVI video in the list, the shipped designs.
    std::unique_ptr<WizardFrame> FrameOnPage7(FakePrompter& prompter, FakeLauncher& launcher)
    {
        auto frame = std::make_unique<WizardFrame>(prompter, launcher, std::string(KESTRUNE_TEMPLATES) + "/");
        frame->show();
        // Each OnButtonNext moves one page on, so the six calls here lead from page 1 to page 7.
        frame->OnButtonNext();
        Ctl<QRadioButton>(frame->GetPageSizePage(), ctl::page_size::k800x600)->click();
        frame->OnButtonNext();
        frame->GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
        frame->OnButtonNext();
        frame->OnButtonNext();
        // Queued before the click, because Add opens the entry dialog and the prompter then needs
        // its handler.
        prompter.dialogHandlers.push_back(EnterVideo(path(QStringLiteral("media/holiday.avi")), QStringLiteral("Hol")));
        Click(frame->GetVideoListPage(), ctl::video_list::kAdd);
        frame->OnButtonNext();
        frame->OnButtonNext();
        return frame;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir().mkpath(path(QStringLiteral("media")));
        // A real AVI header: the list takes only videos.
        WriteFile(path(QStringLiteral("media/holiday.avi")), test::TinyAvi());
        // The stand-in: writes part of its output, then works "forever".
        const QString fake = path(QStringLiteral("slow-ffmpeg"));
        // The loop leaves the last argument, the output, in $out, and ${out#file:} strips a
        // "file:" prefix to get a plain path. With exec, sleep takes over the shell's process, so
        // killing the started process leaves no sleeping child behind.
        WriteFile(fake,
                  QByteArray("#!/bin/sh\nfor a; do out=$a; done\nprintf partial > \"${out#file:}\"\nexec sleep 600\n"));
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("KESTRUNE_FFMPEG", fake.toLocal8Bit());
        // Keeps the user's own cache out of the test: whatever turns up in this folder was put
        // there by this run.
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toLocal8Bit());
    }

    void convertBoxIsCheckedByDefaultAndKeptInTheProject()
    {
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = FrameOnPage7(prompter, launcher);
        auto* box = Ctl<QCheckBox>(frame->GetCreateSitePage(), ctl::create_site::kConvertVideos);
        QVERIFY(box->isChecked());
        QCOMPARE(box->text(), QString::fromUtf8(res::BuiltInString(res::IDS_CONVERT_VIDEOS).data()));
        box->setChecked(false);
        frame->GetCreateSitePage()->updateData(true);
        QVERIFY(!frame->GetProject().ConvertVideos);
    }

    void cancelDuringAConversionStopsAtOnceAndLeavesNothing()
    {
        // Declared before the frame, which is built on references to both, so that they outlive
        // it.
        FakePrompter prompter;
        FakeLauncher launcher;
        auto frame = FrameOnPage7(prompter, launcher);
        const QString site = path(QStringLiteral("site"));
        Ctl<QLineEdit>(frame->GetCreateSitePage(), ctl::create_site::kFolder)->setText(site);

        // Press Cancel once the stand-in has written its partial file.
        bool pressed = false;
        // OnButtonNext does not return until the build ends, so Cancel has to be pressed from a
        // timer that fires while the build is handling events.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (pressed)
                return;
            const QStringList cache = FilesUnder(path(QStringLiteral("cache")));
            ProgressWindow* window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<ProgressWindow*>(w); p && p->isVisible())
                    window = p;
            if (window && !cache.isEmpty() && window->CancelButton()->isVisible()) {
                // Set before the click, so that a tick arriving while the click is handled does
                // not press again.
                pressed = true;
                QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
            }
        });
        watcher.start(20);
        frame->OnButtonNext();
        watcher.stop();

        QVERIFY(pressed);
        QCOMPARE(frame->CurrentPage(), 7);
        QCOMPARE(prompter.finishedDialogs, 0);
        // Must come before back(), which is undefined on an empty list.
        QVERIFY(!prompter.messages.empty());
        QCOMPARE(prompter.messages.back().stringId, int(res::IDS_BUILD_CANCELLED));
        QCOMPARE(FilesUnder(path(QStringLiteral("cache"))), QStringList()); // the partial file is gone
        const QStringList written = FilesUnder(site);
        // The copy of holiday.avi, finished before the conversion, stays in the site as
        // holiday_0.avi. The exact comparison fails on any further file, such as a half-converted
        // one or a page.
        QVERIFY2(written == QStringList{QStringLiteral("holiday_0.avi")}, qPrintable(written.join(u',')));
    }
};

QTEST_MAIN(BuildCancelTest)
#include "BuildCancelTest.moc"
