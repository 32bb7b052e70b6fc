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
#include "wizard/Prompter.h"

class QAbstractButton;

namespace kestrune {

class CWizPageBase;
class CWizPage1;
class CWizPage2;
class CWizPage3;
class CWizPage4;
class CWizPage5;
class CWizPage6;
class CWizPage7;

class CDravellinDlg final : public CGradientDialog
{
    Q_OBJECT
public:
    // templatesFolder: where page 3 lists the designs (GetTemplatesFolder() when empty).
    CDravellinDlg(wizard::IPrompter& prompter, wizard::ILauncher& launcher, const std::string& templatesFolder = {},
                  QWidget* parent = nullptr);
    ~CDravellinDlg() override;

    // Before the frame is shown: a non-empty path preselects "Open existing project".
    void SetCommandLinePath(const std::string& path);

    // Writes the project as the pages hold it; no message of its own.
    bool WriteProject(const std::string& path);
    // The finished dialog and the launch it asks for; false keeps the wizard open.
    bool RunFinishedDialog(const std::string& folder);

    // Help button and F1; the application sets the handler.
    std::function<void()> onHelp;
    // Where the upload tool lies (the executable's folder by default).
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }

    void OnButtonNext();
    void OnButtonBack();
    void OnButtonCancel();
    void OnButtonHelp();
    void OnAbout();

    int CurrentPage() const { return m_currentPage; }
    CWizPageBase* Page(int number) const;
    CWizPage1* Page1() const { return m_page1; }
    CWizPage2* Page2() const { return m_page2; }
    CWizPage3* Page3() const { return m_page3; }
    CWizPage4* Page4() const { return m_page4; }
    CWizPage5* Page5() const { return m_page5; }
    CWizPage6* Page6() const { return m_page6; }
    CWizPage7* Page7() const { return m_page7; }
    const CProject& Project() const { return m_project; }
    const std::string& LoadedProjectPath() const { return m_strLoadedProjectPath; }
    // The record as the pages hold it now: the selected template, the list, the box.
    CProject ProjectSnapshot() const;

public slots:
    // Enter and Esc do nothing: the wizard moves on Next only and ends on Cancel only.
    void accept() override {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void moveTo(int page);
    void stayWith(int stringId, const QString& arg, wizard::BoxIcon icon);
    void ReadProject(const std::string& path);
    bool writeSite(const std::string& folder);

    wizard::IPrompter& m_prompter;
    wizard::ILauncher& m_launcher;
    CProject m_project;
    CWizPage1* m_page1 = nullptr;
    CWizPage2* m_page2 = nullptr;
    CWizPage3* m_page3 = nullptr;
    CWizPage4* m_page4 = nullptr;
    CWizPage5* m_page5 = nullptr;
    CWizPage6* m_page6 = nullptr;
    CWizPage7* m_page7 = nullptr;
    int m_currentPage = 1;
    std::string m_strCommandLineProjectPath;
    std::string m_strLoadedProjectPath;
    QString m_programFolder;
    std::string m_templatesFolder;
};

} // namespace kestrune
