/*
 * Lets the user choose between a new project and an existing project file, and copies that choice
 * between the controls and m_project. updateData does the copying in both directions; the radio
 * button and Browse handlers change only the controls. m_project can therefore lag behind the
 * screen until updateData(true) runs, which GetProjectFilePath and CheckBeforeNext do themselves.
 */
#include "wizard/CreateOrOpenPage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>

#include "base/PathUtil.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/Resources.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::create_or_open;
namespace dlg = res::dlg;

CreateOrOpenPage::CreateOrOpenPage(Project& project, Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kCreateOrOpenPage, res::IDS_TAB_CREATE_PROJECT, project, prompter, parent)
{
    SetUpPage(ctl::page::kTab, {ids::kGroup}, {ctl::page::kSidePicture});
    // Qt does not emit clicked when setChecked changes a button from code, so updateData(false)
    // sets the enabled states itself instead of relying on these handlers.
    connect(Ctl<QRadioButton>(ids::kNewProject), &QAbstractButton::clicked, this, &CreateOrOpenPage::OnNewProject);
    connect(Ctl<QRadioButton>(ids::kOpenExisting), &QAbstractButton::clicked, this, &CreateOrOpenPage::OnOpenExisting);
    connect(Ctl<QAbstractButton>(ids::kBrowse), &QAbstractButton::clicked, this, &CreateOrOpenPage::OnBrowse);
    updateData(false);
}

void CreateOrOpenPage::updateData(bool fromControls)
{
    auto* edit = Ctl<QLineEdit>(ids::kPath);
    if (fromControls) {
        const int index = RadioIndex(Ctl<QRadioButton>(ids::kNewProject), Ctl<QRadioButton>(ids::kOpenExisting));
        // A negative index, meaning no choice, counts as a new project.
        m_project.OpenExisting = index < 0 ? 0 : index;
        // The path is stored for a new project too; GetProjectFilePath then hides it by returning
        // an empty string.
        m_project.ProjectFilePath = FromQ(edit->text());
        return;
    }
    SetRadioIndex(Ctl<QRadioButton>(ids::kNewProject), Ctl<QRadioButton>(ids::kOpenExisting), m_project.OpenExisting);
    edit->setText(ToQ(m_project.ProjectFilePath));
    const bool open = m_project.OpenExisting == 1;
    edit->setEnabled(open);
    Ctl<QAbstractButton>(ids::kBrowse)->setEnabled(open);
}

std::string CreateOrOpenPage::GetProjectFilePath()
{
    updateData(true);
    if (m_project.OpenExisting == 0)
        return {};
    // Only the returned copy is converted; m_project keeps the path as typed.
    return MakeSeparatorsNative(m_project.ProjectFilePath);
}

void CreateOrOpenPage::SetCommandLineProject(const std::string& path)
{
    // Without a path the current choice stays untouched.
    if (path.empty())
        return;
    m_project.ProjectFilePath = path;
    m_project.OpenExisting = 1;
    updateData(false);
}

void CreateOrOpenPage::OnNewProject()
{
    // The path stays in the edit, greyed out, for a later switch back.
    Ctl<QLineEdit>(ids::kPath)->setEnabled(false);
    RedrawBackground(true);
    Ctl<QAbstractButton>(ids::kBrowse)->setEnabled(false);
}

void CreateOrOpenPage::OnOpenExisting()
{
    Ctl<QLineEdit>(ids::kPath)->setEnabled(true);
    Ctl<QAbstractButton>(ids::kBrowse)->setEnabled(true);
}

void CreateOrOpenPage::OnBrowse()
{
    const QString path = m_prompter.OpenFile(this, LoadResString(res::IDS_PROJECT_FILTER));
    // An empty answer keeps the path already in the edit.
    if (!path.isEmpty())
        Ctl<QLineEdit>(ids::kPath)->setText(path);
}

PageCheck CreateOrOpenPage::CheckBeforeNext()
{
    // This must come first: C++ leaves the order of the two arguments below open, so
    // IsOpenExisting() could otherwise read the old choice before GetProjectFilePath() refreshes
    // it.
    updateData(true);
    return CheckProjectToOpen(IsOpenExisting(), GetProjectFilePath());
}

} // namespace kestrune
