/*
 * Drives the wizard as a small state machine: m_currentPage picks the branch in OnButtonNext,
 * which checks that page and ends in stayWith, with a message, or in moveTo. The pages are built
 * on the one m_project, and ReadProject refills it from a file before page 2 appears. The template
 * choice and the video list are taken from pages 3 and 5 by ProjectSnapshot, and the site is
 * written from that copy.
 */
#include "wizard/DravellinDlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "project/PathUtil.h"
#include "project/ProjectFile.h"
#include "res/StringTable.h"
#include "site/PathHelpers.h"
#include "site/SiteWriter.h"
#include "site/TemplateCatalogue.h"
#include "ui/AboutDlg.h"
#include "ui/DialogBuilder.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"
#include "wizard/FinishedDialog.h"
#include "wizard/WizPages.h"
#include "wizard/WizardReporter.h"

namespace kestrune {

using wizard::BoxIcon;
using wizard::FromQ;
using wizard::MessageButtons;
using wizard::ToQ;

namespace {

// The part of path after its last separator (all of it without one).
std::string FileNamePart(const std::string& path)
{
    // Both separators count, so "C:\sites/demo.txt" gives "demo.txt"; a path that ends in a
    // separator gives an empty name.
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

} // namespace

CDravellinDlg::CDravellinDlg(wizard::IPrompter& prompter, wizard::ILauncher& launcher,
                             const std::string& templatesFolder, QWidget* parent)
    : CGradientDialog(parent), m_prompter(prompter), m_launcher(launcher),
      m_programFolder(QCoreApplication::applicationDirPath())
{
    // The template creates the controls that the rest of the constructor looks up by number, so it
    // has to run first.
    wizard::BuildFromTemplate(this, 102);
    setWindowIcon(LoadResIcon(128));

    // Must be settled before page 3 is created, which takes the folder in its constructor.
    m_templatesFolder = templatesFolder.empty() ? GetTemplatesFolder() : AppendSeparator(templatesFolder);
    const std::string& folder = m_templatesFolder;
    m_page1 = new CWizPage1(m_project, m_prompter, this);
    m_page2 = new CWizPage2(m_project, m_prompter, this);
    m_page3 = new CWizPage3(m_project, m_prompter, folder, this);
    m_page4 = new CWizPage4(m_project, m_prompter, this);
    m_page5 = new CWizPage5(m_project, m_prompter, this);
    m_page6 = new CWizPage6(m_project, m_prompter, this);
    m_page7 = new CWizPage7(m_project, m_prompter, this);
    // Goes through OnButtonHelp, which looks at onHelp on each call, so a handler set after
    // construction still works.
    m_page5->onHelp = [this] { OnButtonHelp(); };

    // Control 1000 marks the place of the pages. Without it they start at the origin with an empty
    // rectangle and get their size from SizeToContent.
    QRect area(0, 0, 0, 0);
    if (QWidget* marker = FindControl(this, 1000))
        area = marker->geometry();
    for (int n = 1; n <= 7; ++n) {
        CWizPageBase* page = Page(n);
        page->setGeometry(area);
        page->SizeToContent(0, 0);
        page->hide();
    }
    // Shown directly and not through moveTo, since there is no earlier page to hide.
    m_page1->ShowChild(SW_SHOW);
    m_currentPage = 1;

    // The button row is stretched under the pages, whatever size they came out.
    const std::vector<int> row{1032, 3, 4, 5, 1031};
    // Measured before the row is moved, because its present height is kept. QRect::bottom() is the
    // last row inside the rectangle, so a page at top 10 with height 300 has bottom 309 and the
    // buttons start at 310.
    const QRect rowBounds = GetControlsBounds(this, row, false);
    const QRect pageRect = m_page1->geometry();
    FitControlsToRect(this, row, false, pageRect.left(), pageRect.bottom() + 1, pageRect.width(), rowBounds.height());
    SizeToContent(0, 10);

    const std::pair<int, void (CDravellinDlg::*)()> buttons[] = {{3, &CDravellinDlg::OnButtonNext},
                                                                 {4, &CDravellinDlg::OnButtonBack},
                                                                 {1032, &CDravellinDlg::OnButtonCancel},
                                                                 {5, &CDravellinDlg::OnButtonHelp}};
    for (const auto& [id, handler] : buttons)
        if (auto* b = ControlById<QAbstractButton>(this, id)) {
            connect(b, &QAbstractButton::clicked, this, handler);
            // A focused auto-default button takes Enter as a click. With this off, the key travels
            // on to keyPressEvent, which swallows it.
            if (auto* push = qobject_cast<QPushButton*>(b))
                push->setAutoDefault(false);
        }
    // Page 1 has nothing before it; moveTo shows the button from page 2 on.
    if (QWidget* back = FindControl(this, 4))
        back->hide();
}

CDravellinDlg::~CDravellinDlg() = default;

// Gives nullptr outside 1 to 7.
CWizPageBase* CDravellinDlg::Page(int number) const
{
    switch (number) {
    case 1:
        return m_page1;
    case 2:
        return m_page2;
    case 3:
        return m_page3;
    case 4:
        return m_page4;
    case 5:
        return m_page5;
    case 6:
        return m_page6;
    case 7:
        return m_page7;
    default:
        return nullptr;
    }
}

void CDravellinDlg::SetCommandLinePath(const std::string& path)
{
    m_strCommandLineProjectPath = path;
    m_page1->SetCommandLineProject(path);
}

// The result of Page() is used unchecked, so page must be 1 to 7. The old page is hidden first
// because the pages share one area.
void CDravellinDlg::moveTo(int page)
{
    Page(m_currentPage)->ShowChild(SW_HIDE);
    Page(page)->ShowChild(SW_SHOW);
    m_currentPage = page;
    if (QWidget* back = FindControl(this, 4))
        back->setVisible(page >= 2);
}

// Leaves m_currentPage alone, so the user can correct the entry and press Next again. Just the
// first "%s" is replaced, and once, so a path that itself contains "%s" is shown unchanged; a text
// without the mark ignores arg.
void CDravellinDlg::stayWith(int stringId, const QString& arg, BoxIcon icon)
{
    QString text = LoadResString(stringId);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    m_prompter.message(this, stringId, text, icon, MessageButtons::Ok);
}

void CDravellinDlg::OnButtonNext()
{
    switch (m_currentPage) {
    case 1: {
        m_page1->updateData(true);
        const std::string path = m_page1->GetProjectFilePath();
        if (m_page1->IsOpenExisting()) {
            if (path.empty())
                return stayWith(res::IDS_NO_PROJECT_FILE, {}, BoxIcon::Exclamation);
            if (!FileExists(path))
                return stayWith(res::IDS_PROJECT_NOT_FOUND, ToQ(path), BoxIcon::Stop);
            setWindowTitle(LoadResString(res::IDS_CAPTION) + QStringLiteral(" - ") + ToQ(FileNamePart(path)));
            // Loaded before moveTo, so that page 2 appears with the project's values.
            ReadProject(path);
        }
        return moveTo(2);
    }
    case 2:
        m_page2->updateData(true);
        // -1 stands for no size chosen yet.
        if (m_page2->GetPageWidth() == -1)
            return stayWith(res::IDS_SELECT_PAGE_SIZE, {}, BoxIcon::Exclamation);
        // Done on each Next from page 2, so going back and choosing another size changes the
        // templates offered.
        m_page3->ShowTemplatesForWidth(m_page2->GetPageWidth());
        return moveTo(3);
    case 3:
        if (m_page3->GetTemplateName().empty())
            return stayWith(res::IDS_SELECT_TEMPLATE, {}, BoxIcon::Exclamation);
        return moveTo(4);
    case 4: {
        m_page4->updateData(true);
        const std::string picture = m_page4->GetPictureFilePath();
        // The picture is optional: an empty path passes, and a path that is given must exist.
        if (!picture.empty() && !FileExists(picture))
            return stayWith(res::IDS_IMAGE_NOT_FOUND, {}, BoxIcon::Exclamation);
        return moveTo(5);
    }
    case 5:
        m_page6->SetWizard(this);
        return moveTo(6);
    case 6: {
        bool flash = false;
        // Stops at the first Flash video: if the second of three is one, the third is not looked
        // at. An empty list gives false and so disables the box on page 7.
        for (int i = 0; i < m_page5->GetVideoCount() && !flash; ++i)
            flash = VideoKindOf(m_page5->GetVideoFile(i)) == VideoKind::Flash;
        m_page7->EnableGetFlashButton(flash);
        return moveTo(7);
    }
    case 7: {
        m_page7->updateData(true);
        const std::string folder = m_page7->GetDestinationFolder();
        if (folder.empty())
            return stayWith(res::IDS_NO_DEST_FOLDER, {}, BoxIcon::Exclamation);
        if (!TestFolderPath(folder))
            return stayWith(res::IDS_FOLDER_NOT_CREATED, ToQ(folder), BoxIcon::Stop);
        // Asked only when the folder already has entries. An answer other than Yes leaves the
        // wizard on page 7 with nothing written.
        if (FolderHasEntries(folder) &&
            m_prompter.message(this, res::IDS_FOLDER_NOT_EMPTY, LoadResString(res::IDS_FOLDER_NOT_EMPTY),
                               BoxIcon::Question, MessageButtons::YesNo) != wizard::MessageAnswer::Yes)
            return;
        // An existing folder is used as it is; just a missing one is created.
        if (!FolderExists(folder) && !CreateFolderTree(folder))
            return stayWith(res::IDS_FOLDER_NOT_CREATED, ToQ(folder), BoxIcon::Stop);
        // After a failed write the wizard stays on page 7, and no further message is shown from
        // here.
        if (!writeSite(folder))
            return;
        // done() is called directly because accept() is overridden to do nothing. A false result,
        // from an upload tool that did not start, keeps the wizard open.
        if (RunFinishedDialog(folder))
            done(1);
        return;
    }
    default:
        return;
    }
}

// Neither checks nor stores the controls of the page being left, so an unfinished entry never
// blocks going back.
void CDravellinDlg::OnButtonBack()
{
    if (m_currentPage >= 2 && m_currentPage <= 7)
        moveTo(m_currentPage - 1);
}

void CDravellinDlg::OnButtonCancel()
{
    // reject() does nothing in this class, so the dialog has to be ended through done().
    done(QDialog::Rejected);
}

void CDravellinDlg::OnButtonHelp()
{
    if (onHelp)
        onHelp();
}

void CDravellinDlg::OnAbout()
{
    CAboutDlg about(this);
    m_prompter.exec(about);
}

// QDialog's own handler closes through reject(), which is empty here and would leave the window
// open, so the close box is sent to Cancel instead.
void CDravellinDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
    OnButtonCancel();
}

// Enter and Esc are accepted and dropped here, so they do not reach the base class, where QDialog
// ties them to the default button and to reject().
void CDravellinDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_F1:
        event->accept();
        OnButtonHelp();
        return;
    default:
        CGradientDialog::keyPressEvent(event);
    }
}

void CDravellinDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // No system menu here: the About item lives in the window's own context menu.
    const QString about = LoadResString(res::IDS_ABOUTBOX);
    if (about.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(about, this, &CDravellinDlg::OnAbout);
    menu.exec(event->globalPos());
}

void CDravellinDlg::ReadProject(const std::string& path)
{
    ProjectFileContents contents;
    ReadProjectFile(path, contents); // an unreadable file gives the empty values
    m_page5->updateData(true);       // the list's edits are what stays for the same path
    ApplyProjectFile(contents, path, m_project, m_strLoadedProjectPath);
    // The record has changed behind the pages, so those showing loaded values must read it again.
    m_page2->updateData(false);
    m_page4->updateData(false);
    m_page5->updateData(false);
}

CProject CDravellinDlg::ProjectSnapshot() const
{
    CProject p = m_project;
    p.TemplateName = m_page3->GetTemplateName();
    // The copy may already hold videos from m_project; without clearing, they would stand beside
    // those of page 5.
    p.ClearVideos();
    for (int i = 0; i < m_page5->GetVideoCount(); ++i)
        p.Videos().push_back({m_page5->GetVideoFile(i), m_page5->GetVideoTitle(i)});
    // Both flags get the one answer "enabled and checked", so a box that is checked but disabled
    // counts as not wanted.
    p.GetFlashButtonEnabled = m_page7->IsGetFlashButtonWanted();
    p.GetFlashButtonChecked = p.GetFlashButtonEnabled;
    return p;
}

bool CDravellinDlg::WriteProject(const std::string& path)
{
    // The namespace is spelled out because the plain name would find this member function.
    return kestrune::WriteProject(path, ProjectSnapshot());
}

bool CDravellinDlg::writeSite(const std::string& folder)
{
    const CProject project = ProjectSnapshot();
    CWizardReporter reporter(m_prompter, this);
    SiteContext ctx;
    ctx.reporter = &reporter;
    ctx.insertGetFlashButton = project.IsGetFlashButtonWanted();
    ctx.templatesFolder = m_templatesFolder;
    PlanSiteBytes(project, ctx);
    // The frames are written only if the video pages succeeded. The result is kept in ok so that
    // Finish() runs after a failure too.
    const bool ok = WriteVideoPages(project, folder, ctx) && WriteSiteFrames(project, folder, ctx);
    reporter.Finish();
    return ok;
}

// Returns whether the wizard may close. A browser that fails to open still closes it, since the
// site is written; a failed upload start does not, so the user can choose again.
bool CDravellinDlg::RunFinishedDialog(const std::string& folder)
{
    CFinishedDialog dialog(this);
    const int result = m_prompter.exec(dialog);
    const QString qfolder = ToQ(folder);
    switch (result) {
    case CFinishedDialog::kOpenFolder:
        m_launcher.openLocalPath(qfolder);
        return true;
    case CFinishedDialog::kViewProject:
        // The name is appended without a separator, so folder must end in one: "C:/site/" gives
        // "C:/site/index.htm".
        if (!m_launcher.openLocalPath(qfolder + QStringLiteral("index.htm")))
            stayWith(res::IDS_BROWSER_FAILED, {}, BoxIcon::Stop);
        return true;
    case CFinishedDialog::kUpload: {
        // The upload tool is the only program started, with the folder as its one argument.
        const QString tool = QDir(m_programFolder).filePath(QStringLiteral("Ferrolink"));
        if (!m_launcher.startDetached(tool, {qfolder})) {
            stayWith(res::IDS_UPLOAD_TOOL_FAILED, {}, BoxIcon::Stop);
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace kestrune
