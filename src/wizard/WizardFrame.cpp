#include "wizard/WizardFrame.h"

#include <memory>

#include "convert/FfmpegCopyMaker.h"
#include "wizard/BackgroundBuild.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "project/ProjectFile.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "site/PageChecks.h"
#include "site/SiteWriter.h"
#include "site/TemplateCatalogue.h"
#include "ui/AboutDialog.h"
#include "ui/DialogBuilder.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"
#include "wizard/CreateOrOpenPage.h"
#include "wizard/CreateSitePage.h"
#include "wizard/FinishedDialog.h"
#include "wizard/PageSizePage.h"
#include "wizard/SaveProjectPage.h"
#include "wizard/TemplatePage.h"
#include "wizard/TitlePage.h"
#include "wizard/VideoListPage.h"
#include "wizard/WizardReporter.h"

namespace kestrune {

namespace ids = res::ctl::frame;
namespace dlg = res::dlg;

WizardFrame::WizardFrame(Prompter& prompter, Launcher& launcher, const std::string& templatesFolder, QWidget* parent)
    : GradientDialog(parent), m_prompter(prompter), m_launcher(launcher),
      m_programFolder(QCoreApplication::applicationDirPath())
{
    wizard::BuildFromTemplate(this, dlg::kWizardFrame);
    // The frame's own controls (the page area, the button row) shrink back to the 96-dpi
    // layout as the pages do, or the pages would sit in a larger area with an empty band.
    NormalizeDpiLayout(this, NDL_POSITION | NDL_SIZE);
    setWindowIcon(LoadResIcon(res::pic::kApplicationIcon));

    m_templatesFolder = templatesFolder.empty() ? GetTemplatesFolder() : AppendSeparator(templatesFolder);
    const std::string& folder = m_templatesFolder;
    m_createOrOpenPage = new CreateOrOpenPage(m_project, m_prompter, this);
    m_pageSizePage = new PageSizePage(m_project, m_prompter, this);
    m_templatePage = new TemplatePage(m_project, m_prompter, folder, this);
    m_titlePage = new TitlePage(m_project, m_prompter, this);
    m_videoListPage = new VideoListPage(m_project, m_prompter, this);
    m_saveProjectPage = new SaveProjectPage(m_project, m_prompter, this);
    m_createSitePage = new CreateSitePage(m_project, m_prompter, this);
    m_videoListPage->onHelp = [this](QWidget* asker) {
        if (onHelp)
            onHelp(asker);
    };

    QRect area(0, 0, 0, 0);
    area = Control<QWidget>(this, ids::kPageArea)->geometry();
    for (int n = 1; n <= 7; ++n) {
        WizardPage* page = Page(n);
        page->setGeometry(area);
        page->SizeToContent(0, 0);
        page->hide();
    }
    m_createOrOpenPage->ShowPage(true);
    m_currentPage = 1;

    // The button row is stretched under the pages, whatever size they came out.
    const std::vector<int> row{ids::kCancel, ids::kNext, ids::kBack, ids::kHelp, ids::kSeparator};
    const QRect rowBounds = GetControlsBounds(this, row, false);
    const QRect pageRect = m_createOrOpenPage->geometry();
    FitControlsToRect(this, row, false, pageRect.left(), pageRect.bottom() + 1, pageRect.width(), rowBounds.height());
    SizeToContent(0, 10);

    const std::pair<int, void (WizardFrame::*)()> buttons[] = {{ids::kNext, &WizardFrame::OnButtonNext},
                                                               {ids::kBack, &WizardFrame::OnButtonBack},
                                                               {ids::kCancel, &WizardFrame::OnButtonCancel},
                                                               {ids::kHelp, &WizardFrame::OnButtonHelp}};
    for (const auto& [id, handler] : buttons) {
        auto* button = Control<QPushButton>(this, id);
        connect(button, &QAbstractButton::clicked, this, handler);
        button->setAutoDefault(false);
    }
    Control<QWidget>(this, ids::kBack)->hide();
    m_saved = ProjectSnapshot();
}

WizardFrame::~WizardFrame() = default;

std::string WizardFrame::FileText(const Project& project)
{
    std::string text;
    if (FormatProjectFile(project, text))
        return text;
    return std::string(1, '\0'); // cannot be saved as it stands: never equal to a saved text
}

WizardPage* WizardFrame::Page(int number) const
{
    switch (number) {
    case 1:
        return m_createOrOpenPage;
    case 2:
        return m_pageSizePage;
    case 3:
        return m_templatePage;
    case 4:
        return m_titlePage;
    case 5:
        return m_videoListPage;
    case 6:
        return m_saveProjectPage;
    case 7:
        return m_createSitePage;
    default:
        return nullptr;
    }
}

void WizardFrame::SetCommandLinePath(const std::string& path)
{
    m_commandLineProjectPath = path;
    m_createOrOpenPage->SetCommandLineProject(path);
}

void WizardFrame::MoveTo(int page)
{
    Page(m_currentPage)->ShowPage(false);
    Page(page)->ShowPage(true);
    m_currentPage = page;
    Control<QWidget>(this, ids::kBack)->setVisible(page >= 2);
}

void WizardFrame::StayWith(res::StringId stringId, const QString& arg, BoxIcon icon)
{
    m_prompter.Message(this, stringId, FormatResString(stringId, arg), icon, MessageButtons::Ok);
}

void WizardFrame::OnButtonNext()
{
    if (m_building)
        return;
    if (m_currentPage < 1 || m_currentPage > 7)
        return;
    // The page in view checks its own data; the frame only shows what it answers.
    const PageCheck check = Page(m_currentPage)->CheckBeforeNext();
    if (!check.Passed()) {
        WizardReporter(m_prompter, this).ShowMessage(check.stringId, check.arg, check.icon);
        return;
    }
    switch (m_currentPage) {
    case 1: {
        if (m_createOrOpenPage->IsOpenExisting()) {
            const std::string path = m_createOrOpenPage->GetProjectFilePath();
            if (!ReadProject(path))
                return;
            setWindowTitle(LoadResString(res::IDS_CAPTION) + QStringLiteral(" - ") + ToQ(FileNamePart(path)));
        }
        return MoveTo(2);
    }
    case 2:
        m_templatePage->ShowTemplatesForWidth(m_pageSizePage->GetPageWidth());
        return MoveTo(3);
    case 3:
        return MoveTo(4);
    case 4:
        return MoveTo(5);
    case 5:
        m_saveProjectPage->SetWizard(this);
        return MoveTo(6);
    case 6:
        m_createSitePage->EnableGetFlashButton(ProjectHasFlashVideo(ProjectSnapshot()));
        return MoveTo(7);
    case 7: {
        // The destination folder's checks (empty, not creatable, not empty) are
        // BuildSite's first steps.
        m_createSitePage->updateData(true);
        const std::string folder = m_createSitePage->GetDestinationFolder();
        if (!ConfirmVideoProblems())
            return;
        if (!WriteSite(folder))
            return;
        // The folder goes into the project's file, so the next run finds it on page 7.
        if (!m_projectFilePath.empty() && StoreDestinationFolder(m_projectFilePath, m_project.DestinationFolder))
            m_saved.DestinationFolder = m_project.DestinationFolder;
        if (RunFinishedDialog(folder))
            done(1);
        return;
    }
    default:
        return;
    }
}

void WizardFrame::OnButtonBack()
{
    if (m_building)
        return;
    if (m_currentPage >= 2 && m_currentPage <= 7)
        MoveTo(m_currentPage - 1);
}

void WizardFrame::OnButtonCancel()
{
    if (m_building)
        return;
    if (ConfirmQuit())
        done(QDialog::Rejected);
}

bool WizardFrame::ConfirmQuit()
{
    // What the user typed on the page shown counts too, as Next would take it.
    if (WizardPage* page = Page(m_currentPage))
        page->updateData(true);
    Project now = ProjectSnapshot();
    if (now.TemplateName.empty()) // page 3 not shown yet for this size: the name held
        now.TemplateName = m_project.TemplateName;
    if (FileText(now) == FileText(m_saved))
        return true;
    return m_prompter.Message(this, res::IDS_QUIT_UNSAVED, LoadResString(res::IDS_QUIT_UNSAVED), BoxIcon::Question,
                              MessageButtons::YesNo) == MessageAnswer::Yes;
}

void WizardFrame::OnButtonHelp()
{
    if (onHelp)
        onHelp(this);
}

void WizardFrame::OnAbout()
{
    AboutDialog about(this);
    m_prompter.Exec(about);
}

void WizardFrame::closeEvent(QCloseEvent* event)
{
    if (m_building) {
        event->ignore();
        return;
    }
    if (!ConfirmQuit()) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Rejected);
}

void WizardFrame::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_F1:
        event->accept();
        // Shift+F1 is the desktop's "about this program" key here, as there is no
        // system menu to carry the item.
        if (event->modifiers() & Qt::ShiftModifier)
            OnAbout();
        else
            OnButtonHelp();
        return;
    default:
        GradientDialog::keyPressEvent(event);
    }
}

void WizardFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // No system menu here: the About item lives in the window's own context menu, which
    // a right-click anywhere in the window opens (the pages pass the click on).
    event->accept();
    const QString about = LoadResString(res::IDS_ABOUTBOX);
    if (about.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(about, this, &WizardFrame::OnAbout);
    menu.exec(event->globalPos());
}

bool WizardFrame::ReadProject(const std::string& path)
{
    ProjectFileContents contents;
    ReadProjectFile(path, contents); // an unreadable file gives the empty values
    if (!contents.isProject) {
        // Another program's file: opening it would show an empty project and saving
        // would overwrite it, so its path is not taken.
        StayWith(res::IDS_NOT_A_PROJECT, ToQ(path), BoxIcon::Stop);
        return false;
    }
    m_videoListPage->updateData(true); // the list's edits are what stays for the same path
    const std::string loadedBefore = m_loadedProjectPath;
    ApplyProjectFile(contents, path, m_project, m_loadedProjectPath);
    m_pageSizePage->updateData(false);
    m_titlePage->updateData(false);
    // The same project again keeps the list as the user left it: entries, selection
    // and scroll position.
    if (m_loadedProjectPath != loadedBefore)
        m_videoListPage->updateData(false);
    m_createSitePage->updateData(false);
    m_projectFilePath = path;
    // The project as the file holds it, every field and the whole list.
    m_saved = Project();
    std::string none;
    ApplyProjectFile(contents, path, m_saved, none);
    return true;
}

Project WizardFrame::ProjectSnapshot() const
{
    Project p = m_project;
    p.TemplateName = m_templatePage->GetTemplateName();
    p.ClearVideos();
    for (int i = 0; i < m_videoListPage->GetVideoCount(); ++i)
        p.Videos().push_back({m_videoListPage->GetVideoFile(i), m_videoListPage->GetVideoTitle(i)});
    p.GetFlashButtonEnabled = m_createSitePage->IsGetFlashButtonWanted();
    p.GetFlashButtonChecked = p.GetFlashButtonEnabled;
    return p;
}

bool WizardFrame::WriteProject(const std::string& path)
{
    const Project project = ProjectSnapshot();
    if (!kestrune::WriteProject(path, project))
        return false;
    m_projectFilePath = path;
    m_saved = project;
    return true;
}

bool WizardFrame::ConfirmVideoProblems()
{
    m_videoListPage->FinishChecks();
    QStringList details;
    const QStringList lines = m_videoListPage->ProblemLines(&details);
    if (lines.isEmpty())
        return true;
    const res::StringId id = lines.size() == 1 ? res::IDS_ASK_BUILD_DAMAGED_ONE : res::IDS_ASK_BUILD_DAMAGED_MANY;
    return m_prompter.MessageWithDetails(this, id, FormatResString(id, lines.join(QLatin1Char('\n'))),
                                         details.join(QLatin1Char('\n')), BoxIcon::Question,
                                         MessageButtons::YesNo) == MessageAnswer::Yes;
}

bool WizardFrame::WriteSite(const std::string& folder)
{
    const Project project = ProjectSnapshot();
    WizardReporter reporter(m_prompter, this);
    std::vector<std::string> copyNames, titles, files;
    std::vector<media::FileProblem> problems;
    QStringList details;
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        files.push_back(project.GetVideoFile(i));
        titles.push_back(project.GetVideoTitle(i));
        copyNames.push_back(MakeVideoCopyName(MakeSeparatorsNative(files.back()), i));
        problems.push_back(m_videoListPage->GetVideoProblem(i));
        details << m_videoListPage->GetVideoDetail(i);
    }
    reporter.SetVideoTitles(copyNames, titles, files, problems, details);
    // Until the progress window opens, the build runs behind this window: it takes no
    // second Next, and no Back or Cancel.
    m_building = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_building};
    SiteContext ctx;
    ctx.reporter = &reporter;
    ctx.insertGetFlashButton = project.IsGetFlashButtonWanted();
    ctx.templatesFolder = m_templatesFolder;
    std::unique_ptr<FfmpegCopyMaker> playable;
    if (project.ConvertVideos) {
        playable = std::make_unique<FfmpegCopyMaker>(FfmpegCopyOptions{});
        ctx.playable = playable.get();
    }
    const bool ok = BuildSiteInBackground(project, folder, ctx, reporter);
    reporter.Finish();
    if (ctx.cancelled)
        StayWith(res::IDS_BUILD_CANCELLED, {}, BoxIcon::Information);
    return ok;
}

bool WizardFrame::ViewProject(const QString& folder)
{
    // The site as visitors see it, over http from a preview server on this machine:
    // Flash movies do not start on a page opened as a file. The server ends by itself
    // once the site has not been looked at for half an hour.
    const QString cli = QDir(m_programFolder).filePath(QStringLiteral("kestrune-cli"));
    const QString address = m_launcher.StartReadingFirstLine(
        cli, {QStringLiteral("serve"), folder, QStringLiteral("--idle-exit"), QString::number(kPreviewIdleSeconds)});
    static const QRegularExpression ownAddress(QStringLiteral(R"(^http://127\.0\.0\.1:[0-9]{1,5}/$)"));
    if (ownAddress.match(address).hasMatch())
        return m_launcher.OpenUrl(address + QStringLiteral("index.htm"));
    // No server: the start page as a file, as before there was one.
    return m_launcher.OpenLocalPath(folder + QStringLiteral("index.htm"));
}

bool WizardFrame::RunFinishedDialog(const std::string& folder)
{
    FinishedDialog dialog(ToQ(folder), this);
    const QString qfolder = ToQ(folder);
    dialog.onAction = [this, &dialog, qfolder](int action) { RunFinishedAction(action, qfolder, &dialog); };
    // Esc and the close box answer Open Folder, as the platform's cancel code always did.
    if (m_prompter.Exec(dialog) == FinishedDialog::kOpenFolder)
        RunFinishedAction(FinishedDialog::kOpenFolder, qfolder, this);
    return true;
}

void WizardFrame::RunFinishedAction(int action, const QString& folder, QWidget* owner)
{
    auto failed = [&](res::StringId id, const QString& arg) {
        m_prompter.Message(owner, id, FormatResString(id, arg), BoxIcon::Stop, MessageButtons::Ok);
    };
    switch (action) {
    case FinishedDialog::kOpenFolder:
        if (!m_launcher.OpenLocalPath(folder))
            failed(res::IDS_FOLDER_NOT_OPENED, QDir::toNativeSeparators(folder));
        return;
    case FinishedDialog::kViewProject:
        if (!ViewProject(folder))
            failed(res::IDS_BROWSER_FAILED, {});
        return;
    case FinishedDialog::kUpload: {
        // The upload tool is the only program started, with the folder as its one argument.
        const QString tool = QDir(m_programFolder).filePath(QStringLiteral("Ferrolink"));
        if (!m_launcher.StartDetached(tool, {folder}))
            failed(res::IDS_UPLOAD_TOOL_FAILED, {});
        return;
    }
    default:
        return;
    }
}

} // namespace kestrune
