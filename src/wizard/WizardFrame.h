#pragma once
// The wizard frame: seven pages in one area, Help, Back, Next and Cancel below them.
// It owns the project record the pages display, checks each page on Next, opens a
// project from page 1, and on the last page writes the site and offers what to do next.

#include <QString>

#include <array>
#include <functional>
#include <string>

#include "project/Project.h"
#include "ui/GradientDialog.h"
#include "ui/Prompter.h"

class QAbstractButton;

namespace kestrune {

class WizardPage;
class CreateOrOpenPage;
class PageSizePage;
class TemplatePage;
class TitlePage;
class VideoListPage;
class SaveProjectPage;
class CreateSitePage;

class WizardFrame final : public GradientDialog
{
    Q_OBJECT
public:
    // templatesFolder: where page 3 lists the designs (GetTemplatesFolder() when empty).
    WizardFrame(Prompter& prompter, Launcher& launcher, const std::string& templatesFolder = {},
                QWidget* parent = nullptr);
    ~WizardFrame() override;

    // Before the frame is shown: a non-empty path preselects "Open existing project".
    void SetCommandLinePath(const std::string& path);

    // Writes the project as the pages hold it; no message of its own.
    bool WriteProject(const std::string& path);
    // The finished dialog: Open Folder, View Project and Upload launch while it stays
    // open (a launch that fails says so); true once it is closed, which ends the wizard.
    bool RunFinishedDialog(const std::string& folder);
    // The project file this run opened or saved; empty before either.
    const std::string& ProjectFilePath() const { return m_projectFilePath; }

    // Help button and F1, here and in the dialogs the pages open; the application
    // sets the handler. `asker` is the window that asked: the help belongs to it, so
    // that it can be used while that window is modal.
    std::function<void(QWidget* asker)> onHelp;
    // Where the upload tool and kestrune-cli lie (the executable's folder by default).
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    // How long View Project's preview server waits for a request before it ends.
    static constexpr int kPreviewIdleSeconds = 1800;

    void OnButtonNext();
    void OnButtonBack();
    // Cancel and the close box: ends the wizard at once when nothing would be lost,
    // otherwise asks first (No stays).
    void OnButtonCancel();
    void OnButtonHelp();
    void OnAbout();

    int CurrentPage() const { return m_currentPage; }
    WizardPage* Page(int number) const;
    CreateOrOpenPage* GetCreateOrOpenPage() const { return m_createOrOpenPage; }
    PageSizePage* GetPageSizePage() const { return m_pageSizePage; }
    TemplatePage* GetTemplatePage() const { return m_templatePage; }
    TitlePage* GetTitlePage() const { return m_titlePage; }
    VideoListPage* GetVideoListPage() const { return m_videoListPage; }
    SaveProjectPage* GetSaveProjectPage() const { return m_saveProjectPage; }
    CreateSitePage* GetCreateSitePage() const { return m_createSitePage; }
    const Project& GetProject() const { return m_project; }
    const std::string& LoadedProjectPath() const { return m_loadedProjectPath; }
    // The record as the pages hold it now: the selected template, the list, the box.
    Project ProjectSnapshot() const;

public slots:
    // Enter and Esc do nothing: the wizard moves on Next only and ends on Cancel only.
    void accept() override {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void MoveTo(int page);
    void StayWith(res::StringId stringId, const QString& arg, BoxIcon icon);
    // Opens the project at path on page 1's Next; false (a message shown, nothing
    // taken) for a file that is not a Kestrune project.
    bool ReadProject(const std::string& path);
    // True when quitting now loses nothing, or the user agrees to lose it.
    bool ConfirmQuit();
    // The project as the file would hold it, for telling unsaved changes.
    static std::string FileText(const Project& project);
    bool WriteSite(const std::string& folder);
    // View Project: the site through the preview server, or its start page as a file
    // when the server cannot start. False when no browser could be opened.
    bool ViewProject(const QString& folder);
    // One launch of the finished dialog; its failure is told over owner.
    void RunFinishedAction(int action, const QString& folder, QWidget* owner);
    // Before the build: the list's damaged entries and files that are not videos, in one
    // question (No stays on the page). True when there are none or the user goes on.
    bool ConfirmVideoProblems();

    Prompter& m_prompter;
    Launcher& m_launcher;
    Project m_project;
    CreateOrOpenPage* m_createOrOpenPage = nullptr;
    PageSizePage* m_pageSizePage = nullptr;
    TemplatePage* m_templatePage = nullptr;
    TitlePage* m_titlePage = nullptr;
    VideoListPage* m_videoListPage = nullptr;
    SaveProjectPage* m_saveProjectPage = nullptr;
    CreateSitePage* m_createSitePage = nullptr;
    int m_currentPage = 1;
    std::string m_commandLineProjectPath;
    std::string m_loadedProjectPath;
    // The project file opened or saved in this run, and the project as it stands there
    // (at start: the empty project, so that a wizard nobody typed into quits at once).
    std::string m_projectFilePath;
    Project m_saved;
    QString m_programFolder;
    std::string m_templatesFolder;
    bool m_building = false; // a site build runs
};

} // namespace kestrune
