/*
 * Builds real wizard frames over a temporary folder and steers them by direct calls. PrepareFiles
 * writes the design and the media, makeFrame shows a WizardFrame that is given that design's
 * folder, and advanceTo presses Next until the wanted page is reached. Dialogs are answered by
 * handlers such as EnterVideo or PressButton, which a test queues on the FakePrompter before the
 * step that opens the dialog. m_dir lives as long as the test object, so what one test writes is
 * still there for the next.
 */
#pragma once
// What the wizard's tests share: the helpers that drive pages and dialogs as a user
// does, and a fixture with one small design and a few media files in a temporary folder.
// Each test program derives from WizardFixture and calls PrepareFiles() first.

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
#include "support/Controls.h"
#include "ui/AboutDialog.h"
#include "ui/Colors.h"
#include "ui/Display.h"
#include "ui/HelpViewer.h"
#include "ui/ImageGridList.h"
#include "ui/LayoutHelpers.h"
#include "ui/PictureBrowseDialog.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"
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

namespace {

// Gives a control that is never null, so callers use the result without a check. A missing one
// ends the whole program through qFatal, which names the id; a plain null would crash later with
// no hint of which control was meant.
template <class T> T* Ctl(QWidget* w, int id)
{
    T* c = FindControlAs<T>(w, id);
    if (!c)
        qFatal("control %d missing", id);
    return c;
}

// Serves either kind of multi-line editor, so tests need not know which one a page uses. Any other
// widget is left unchanged without a failure.
inline void SetMultiLine(QWidget* w, const QString& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
}

// Refuses to press a disabled button, which a user could not press either. QVERIFY2 returns from
// this helper only: the failure is recorded, but the calling test runs on.
inline void Click(QWidget* w, int id)
{
    QAbstractButton* b = Ctl<QAbstractButton>(w, id);
    QVERIFY2(b->isEnabled(), qPrintable(QStringLiteral("button %1 disabled").arg(id)));
    b->click();
}

// A dialog handler that fills the video entry dialog and presses OK.
inline std::function<int(QDialog&)> EnterVideo(const QString& file, const QString& title)
{
    // The strings are captured by value because the handler runs later, when the dialog opens, and
    // the caller's temporaries are gone by then.
    return [file, title](QDialog& d) {
        Ctl<QLineEdit>(&d, ctl::video_entry::kFile)->setText(file);
        Ctl<QLineEdit>(&d, ctl::video_entry::kTitle)->setText(title);
        Ctl<QAbstractButton>(&d, ctl::video_entry::kOk)->click();
        return d.result();
    };
}

// The text a control shows: a button's, a group's caption, a label's.
inline QString TextOf(QWidget* w)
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
        // Works once installed as an event filter on the widget. Returning false lets every other
        // event through; returning true for the right-click stops it before the widget sees it.
        if (event->type() != QEvent::ContextMenu)
            return false;
        ++caught;
        return true;
    }
};

inline std::function<int(QDialog&)> PressButton(int id)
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
        // An empty path means that no file was marked, so there is nothing to undo.
        if (!path.empty())
            test::MakeWritable(path);
    }
};

} // namespace

class WizardFixture : public QObject
{
protected:
    // Deletes the folder and everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Like m_media, this ends in a slash, because file names are appended to it directly.
    QString m_templates;
    QString m_media;

    QString path(const QString& rel) const { return m_dir.filePath(rel); }

    // One design for 800 ("blue_800") that holds every placeholder and block.
    void makeTemplates()
    {
        m_templates = path(QStringLiteral("templates/"));
        // Common prefix of the design's files: with "_style.css" added it gives
        // "templates/blue_800_style.css".
        const QString T = m_templates + QStringLiteral("blue_800");
        WriteFile(T + QStringLiteral(".page_tn.gif"), TinyGif());
        WriteFile(T + QStringLiteral("_frameset.htm"),
                  "<frameset><frame src=blue_800_sideframe.htm><frame src=blue_800_topframe.htm>"
                  "<frame src=blue_800_videoframe.htm></frameset>");
        // Each marker carries its own leading and trailing underscore, so where one block's end
        // meets the next block's beginning two underscores stand side by side. Dropping one would
        // break a marker.
        WriteFile(T + QStringLiteral("_sideframe.htm"),
                  "<a>_INSERT_HOME_BUTTON_TEXT_</a>_GET_FLASH_BUTTON_BLOCK_BEGIN_<a>_INSERT_GET_FLASH_PLAYER_TEXT_</a>"
                  "_GET_FLASH_BUTTON_BLOCK_END__BUTTON_BLOCK_BEGIN_<a href=_INSERT_VIDEO_PAGE_FILENAME_>"
                  "_INSERT_VIDEO_TITLE_</a>_BUTTON_BLOCK_END_");
        WriteFile(T + QStringLiteral("_topframe.htm"), "<h1>_INSERT_TOP_TITLE_</h1>");
        WriteFile(T + QStringLiteral("_videoframe.htm"),
                  "<h2>_INSERT_TITLE_TEXT_</h2><p>_INSERT_DESCRIPTION_TEXT_</p>"
                  "_IMAGE_BLOCK_BEGIN_<img src=_INSERT_IMAGE_FILE_NAME_>_IMAGE_BLOCK_END_");
        WriteFile(T + QStringLiteral("_style.css"), "body{}");
        // The embed pages belong to no single design: they lie beside it in the folder, without
        // the "blue_800" prefix.
        for (const char* embed : {kFlashEmbedTemplate, kGifEmbedTemplate, kMediaPlayerEmbedTemplate})
            WriteFile(m_templates + QString::fromLatin1(embed),
                      "<embed src=_INSERT_VIDEO_FILE_NAME_ width=_INSERT_PLAYER_WIDTH_ height=_INSERT_PLAYER_HEIGHT_>");
    }

    std::unique_ptr<WizardFrame> makeFrame(FakePrompter& prompter, FakeLauncher& launcher,
                                           const std::string& commandLine = {})
    {
        // Callers declare the prompter and launcher before the frame, so that both are destroyed
        // after it.
        auto frame = std::make_unique<WizardFrame>(prompter, launcher, m_templates.toStdString());
        frame->SetCommandLinePath(commandLine);
        // show() returns at once, unlike exec(), so the test itself keeps control and presses the
        // buttons.
        frame->show();
        return frame;
    }

    // Walks a fresh frame with valid input up to page `target`.
    void advanceTo(WizardFrame& frame, FakePrompter& prompter, int target, const QString& video = {})
    {
        // The steps add up: target 4 passes the conditions for 2, 3 and 4 and leaves page 1, 2 and
        // 3 in turn. The frame must therefore stand on page 1 at the start.
        if (target >= 2)
            frame.OnButtonNext();
        if (target >= 3) {
            Ctl<QRadioButton>(frame.GetPageSizePage(), ctl::page_size::k800x600)->click();
            frame.OnButtonNext();
        }
        if (target >= 4) {
            // The list holds only blue_800, at index 0, since 800 was chosen one step before.
            frame.GetTemplatePage()->Chooser()->List()->SetCurSel(0, true);
            frame.OnButtonNext();
        }
        if (target >= 5)
            frame.OnButtonNext();
        if (target >= 6) {
            if (!video.isEmpty()) {
                // Queued before the click, because the entry dialog opens and is answered within
                // it.
                prompter.dialogHandlers.push_back(EnterVideo(video, QStringLiteral("Clip")));
                Click(frame.GetVideoListPage(), ctl::video_list::kAdd);
            }
            frame.OnButtonNext();
        }
        if (target >= 7)
            frame.OnButtonNext();
        // Catches a step that Next refused, which would otherwise leave the test on an earlier
        // page.
        QCOMPARE(frame.CurrentPage(), target);
    }

    // The design and the media files every test starts from.
    void PrepareFiles()
    {
        QVERIFY(m_dir.isValid());
        // Sets m_templates, which makeFrame hands to each frame, so this must run before the first
        // frame is made.
        makeTemplates();
        m_media = path(QStringLiteral("media/"));
        WriteFile(m_media + QStringLiteral("anim.gif"), TinyGif());
        WriteFile(m_media + QStringLiteral("clip.SWF"), test::TinySwf());
        WriteFile(m_media + QStringLiteral("movie.avi"), test::TinyAvi());
        WriteFile(m_media + QStringLiteral("logo.gif"), TinyGif());
    }
};
