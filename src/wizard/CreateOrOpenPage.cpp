#include "wizard/CreateOrOpenPage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>

#include "project/PathUtil.h"
#include "res/StringTable.h"
#include "ui/Resources.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

CreateOrOpenPage::CreateOrOpenPage(Project& project, wizard::Prompter& prompter, QWidget* parent)
    : WizardPage(195, res::IDS_TAB_CREATE_PROJECT, project, prompter, parent)
{
    SetUpPage(1001, {1003}, {1002});
    if (auto* b = Ctl<QRadioButton>(1040))
        connect(b, &QAbstractButton::clicked, this, &CreateOrOpenPage::OnNewProject);
    if (auto* b = Ctl<QRadioButton>(1041))
        connect(b, &QAbstractButton::clicked, this, &CreateOrOpenPage::OnOpenExisting);
    if (auto* b = Ctl<QAbstractButton>(1017))
        connect(b, &QAbstractButton::clicked, this, &CreateOrOpenPage::OnBrowse);
    updateData(false);
}

void CreateOrOpenPage::updateData(bool fromControls)
{
    auto* edit = Ctl<QLineEdit>(1042);
    if (fromControls) {
        const int index = RadioIndex(Ctl<QRadioButton>(1040), Ctl<QRadioButton>(1041));
        m_project.OpenExisting = index < 0 ? 0 : index;
        if (edit)
            m_project.ProjectFilePath = FromQ(edit->text());
        return;
    }
    SetRadioIndex(Ctl<QRadioButton>(1040), Ctl<QRadioButton>(1041), m_project.OpenExisting);
    if (edit)
        edit->setText(ToQ(m_project.ProjectFilePath));
    const bool open = m_project.OpenExisting == 1;
    if (edit)
        edit->setEnabled(open);
    if (auto* b = Ctl<QAbstractButton>(1017))
        b->setEnabled(open);
}

std::string CreateOrOpenPage::GetProjectFilePath()
{
    updateData(true);
    if (m_project.OpenExisting == 0)
        return {};
    return MakeSeparatorsNative(m_project.ProjectFilePath);
}

void CreateOrOpenPage::SetCommandLineProject(const std::string& path)
{
    if (path.empty())
        return;
    m_project.ProjectFilePath = path;
    m_project.OpenExisting = 1;
    updateData(false);
}

void CreateOrOpenPage::OnNewProject()
{
    // The path stays in the edit, greyed out, for a later switch back.
    if (auto* e = Ctl<QLineEdit>(1042))
        e->setEnabled(false);
    RedrawBackground(true);
    if (auto* b = Ctl<QAbstractButton>(1017))
        b->setEnabled(false);
}

void CreateOrOpenPage::OnOpenExisting()
{
    if (auto* e = Ctl<QLineEdit>(1042))
        e->setEnabled(true);
    if (auto* b = Ctl<QAbstractButton>(1017))
        b->setEnabled(true);
}

void CreateOrOpenPage::OnBrowse()
{
    const QString path = m_prompter.OpenFile(this, LoadResString(res::IDS_PROJECT_FILTER));
    if (!path.isEmpty())
        if (auto* e = Ctl<QLineEdit>(1042))
            e->setText(path);
}

} // namespace kestrune
