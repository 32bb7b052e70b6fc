/*
 * Asks for a file name when the save button is clicked and has the wizard frame write the project
 * there, with a message box if the write fails. The frame has to be handed over through SetWizard
 * before a click can save anything.
 */
#include "wizard/SaveProjectPage.h"

#include <QAbstractButton>

#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"
#include "wizard/WizardFrame.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::save_project;
namespace dlg = res::dlg;

SaveProjectPage::SaveProjectPage(Project& project, Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kSaveProjectPage, res::IDS_TAB_SAVE_PROJECT, project, prompter, parent)
{
    SetUpPage(ctl::page::kTab, {}, {ctl::page::kSidePicture, ids::kNote});
    connect(Ctl<QAbstractButton>(ids::kSave), &QAbstractButton::clicked, this, &SaveProjectPage::OnSave);
}

void SaveProjectPage::OnSave()
{
    const QString path = m_prompter.SaveFile(this, LoadResString(res::IDS_PROJECT_FILTER),
                                             ToQ(m_project.SaveProjectPath), QStringLiteral("ksp"));
    // An empty path means the file dialog was cancelled. Without a frame there is nothing to write
    // with, so the click ends here too.
    if (path.isEmpty() || !m_wizard)
        return;
    if (!m_wizard->WriteProject(FromQ(path)))
        m_prompter.Message(this, res::IDS_FILE_WRITE_ERROR, FormatResString(res::IDS_FILE_WRITE_ERROR, path),
                           BoxIcon::Stop, MessageButtons::Ok);
}

} // namespace kestrune
