#include "wizard/WizardFrame.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "base/PathUtil.h"
#include "project/ProjectFile.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "site/PageChecks.h"
#include "site/PathHelpers.h"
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

using wizard::BoxIcon;
using wizard::FromQ;
using wizard::MessageButtons;
using wizard::ToQ;

WizardFrame::WizardFrame(wizard::Prompter& prompter, wizard::Launcher& launcher, const std::string& templatesFolder,
                         QWidget* parent)
    : GradientDialog(parent), m_prompter(prompter), m_launcher(launcher),
      m_programFolder(QCoreApplication::applicationDirPath())
{
    wizard::BuildFromTemplate(this, dlg::kWizardFrame);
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
    m_videoListPage->onHelp = [this] { OnButtonHelp(); };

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
}

WizardFrame::~WizardFrame() = default;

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

void WizardFrame::StayWith(int stringId, const QString& arg, BoxIcon icon)
{
    m_prompter.Message(this, stringId, wizard::FormatResString(stringId, arg), icon, MessageButtons::Ok);
}

void WizardFrame::OnButtonNext()
{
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
            setWindowTitle(LoadResString(res::IDS_CAPTION) + QStringLiteral(" - ") + ToQ(FileNamePart(path)));
            ReadProject(path);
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
        if (!WriteSite(folder))
            return;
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
    if (m_currentPage >= 2 && m_currentPage <= 7)
        MoveTo(m_currentPage - 1);
}

void WizardFrame::OnButtonCancel()
{
    done(QDialog::Rejected);
}

void WizardFrame::OnButtonHelp()
{
    if (onHelp)
        onHelp();
}

void WizardFrame::OnAbout()
{
    AboutDialog about(this);
    m_prompter.Exec(about);
}

void WizardFrame::closeEvent(QCloseEvent* event)
{
    event->accept();
    OnButtonCancel();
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
        OnButtonHelp();
        return;
    default:
        GradientDialog::keyPressEvent(event);
    }
}

void WizardFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // No system menu here: the About item lives in the window's own context menu.
    const QString about = LoadResString(res::IDS_ABOUTBOX);
    if (about.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(about, this, &WizardFrame::OnAbout);
    menu.exec(event->globalPos());
}

void WizardFrame::ReadProject(const std::string& path)
{
    ProjectFileContents contents;
    ReadProjectFile(path, contents);   // an unreadable file gives the empty values
    m_videoListPage->updateData(true); // the list's edits are what stays for the same path
    ApplyProjectFile(contents, path, m_project, m_loadedProjectPath);
    m_pageSizePage->updateData(false);
    m_titlePage->updateData(false);
    m_videoListPage->updateData(false);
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
    return kestrune::WriteProject(path, ProjectSnapshot());
}

bool WizardFrame::WriteSite(const std::string& folder)
{
    const Project project = ProjectSnapshot();
    WizardReporter reporter(m_prompter, this);
    SiteContext ctx;
    ctx.reporter = &reporter;
    ctx.insertGetFlashButton = project.IsGetFlashButtonWanted();
    ctx.templatesFolder = m_templatesFolder;
    const bool ok = BuildSite(project, folder, ctx);
    reporter.Finish();
    return ok;
}

bool WizardFrame::RunFinishedDialog(const std::string& folder)
{
    FinishedDialog dialog(this);
    const int result = m_prompter.Exec(dialog);
    const QString qfolder = ToQ(folder);
    switch (result) {
    case FinishedDialog::kOpenFolder:
        m_launcher.OpenLocalPath(qfolder);
        return true;
    case FinishedDialog::kViewProject:
        if (!m_launcher.OpenLocalPath(qfolder + QStringLiteral("index.htm")))
            StayWith(res::IDS_BROWSER_FAILED, {}, BoxIcon::Stop);
        return true;
    case FinishedDialog::kUpload: {
        // The upload tool is the only program started, with the folder as its one argument.
        const QString tool = QDir(m_programFolder).filePath(QStringLiteral("Ferrolink"));
        if (!m_launcher.StartDetached(tool, {qfolder})) {
            StayWith(res::IDS_UPLOAD_TOOL_FAILED, {}, BoxIcon::Stop);
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace kestrune
