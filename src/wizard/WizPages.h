#pragma once
// The seven wizard pages. Each shows a part of the one project record; updateData(true)
// takes the page's controls into the record, updateData(false) pushes the record into
// the controls. The frame decides when each runs, as a dialog's data exchange would.

#include <QString>

#include <functional>
#include <string>

#include "project/Project.h"
#include "ui/DialogBuilder.h"
#include "ui/GradientDialog.h"
#include "ui/LayoutHelpers.h"
#include "wizard/Prompter.h"

class QAbstractButton;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QCheckBox;

namespace kestrune {

class CDravellinDlg;
class CMenuChoicePage;

// What every page shares: its template's controls, the tab frame with the page title,
// the group frames, and Enter/Esc doing nothing inside the page.
class CWizPageBase : public CGradientDialog
{
    Q_OBJECT
public:
    CWizPageBase(int templateId, int titleStringId, CProject& project, wizard::IPrompter& prompter, QWidget* parent,
                 const DialogBuilder& builder = DialogBuilder());
    virtual void updateData(bool fromControls) = 0;

    template <class T> T* Ctl(int id) const { return ControlById<T>(const_cast<CWizPageBase*>(this), id); }

public slots:
    void accept() override {}
    void reject() override {}

protected:
    // Page set-up after the controls exist: tab title, group frames, dpi compensation
    // (sizes kept for the listed ids).
    void setUpTab(int tabId);
    void setUpPage(int tabId, std::initializer_list<int> groupIds, std::initializer_list<int> keepSizeIds);

    CProject& m_project;
    wizard::IPrompter& m_prompter;
    int m_titleStringId;
};

// 1: create a new project or open one.
class CWizPage1 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage1(CProject& project, wizard::IPrompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;

    bool IsOpenExisting() const { return m_project.OpenExisting == 1; }
    // Takes the controls first; empty for a new project, otherwise the typed path with
    // the other separator made native.
    std::string GetProjectFilePath();
    // A non-empty path selects "Open existing project" with that path.
    void SetCommandLineProject(const std::string& path);

private:
    void onNewProject();
    void onOpenExisting();
    void onBrowse();
};

// 2: page size.
class CWizPage2 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage2(CProject& project, wizard::IPrompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    int GetPageWidth() const { return m_project.GetPageWidth(); }
};

// 3: template style, chosen from thumbnails in the embedded chooser.
class CWizPage3 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage3(CProject& project, wizard::IPrompter& prompter, const std::string& templatesFolder, QWidget* parent);
    void updateData(bool) override {}

    // Refills the chooser for the width and selects the stored name's thumbnail again.
    void ShowTemplatesForWidth(int width);
    // The selected design's name; empty when nothing is selected.
    std::string GetTemplateName() const;
    // The stored name (from a project file); it takes effect at the next ShowTemplatesForWidth.
    void SetTemplateName(const std::string& name) { m_project.TemplateName = name; }
    CMenuChoicePage* Chooser() const { return m_chooser; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChooser();
    CMenuChoicePage* m_chooser = nullptr;
};

// 4: title page.
class CWizPage4 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage4(CProject& project, wizard::IPrompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    std::string GetPictureFilePath() const { return m_project.PictureFilePath; }

private:
    void onBrowse();
};

// 5: the ordered video list. The list control is where the edits live; the record is
// brought up to date by updateData(true).
class CWizPage5 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage5(CProject& project, wizard::IPrompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;

    void ClearVideos();
    void AddVideo(const std::string& file, const std::string& title);
    int GetVideoCount() const;
    std::string GetVideoFile(int i) const;
    std::string GetVideoTitle(int i) const;

    // Help button of the entry dialog; the frame provides the handler.
    std::function<void()> onHelp;

private:
    // Appends one item holding file as it is given; false when the list refused it.
    bool appendItem(const std::string& file, const std::string& title);
    void updateButtons();
    void onAdd();
    void onRemove();
    void onEdit();
};

// 6: save the project.
class CWizPage6 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage6(CProject& project, wizard::IPrompter& prompter, QWidget* parent);
    void updateData(bool) override {}
    void SetWizard(CDravellinDlg* frame) { m_wizard = frame; }
    void SetSaveProjectPath(const std::string& path) { m_project.SaveProjectPath = path; }

private:
    void onSave();
    CDravellinDlg* m_wizard = nullptr;
};

// 7: destination folder and the Get Flash Player box.
class CWizPage7 final : public CWizPageBase
{
    Q_OBJECT
public:
    CWizPage7(CProject& project, wizard::IPrompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    std::string GetDestinationFolder() const { return m_project.GetDestinationFolder(); }
    // Enabling also checks the box; disabling keeps its check mark.
    void EnableGetFlashButton(bool enable);
    // Read from the box itself: enabled and checked.
    bool IsGetFlashButtonWanted() const;

private:
    void onBrowse();
};

} // namespace kestrune
