/*
 * Asks where to save the project, confirms before another file is replaced, and hands the path to
 * the wizard frame, which does the writing. A failed write is reported here.
 */
#include "wizard/SaveProjectPage.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>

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
    if (path.isEmpty() || !m_wizard)
        return;
    // The project's own file is saved over without a word; any other file that is there
    // already is replaced only when the user says so.
    const QFileInfo target(path);
    const QFileInfo own(ToQ(m_wizard->ProjectFilePath()));
    // Canonical paths resolve links and relative parts, so another spelling of the same file still
    // counts as the project's own. Qt gives an empty canonical path for a missing file; without
    // own.exists(), two missing files would compare equal.
    const bool sameFile =
        !m_wizard->ProjectFilePath().empty() && own.exists() && target.canonicalFilePath() == own.canonicalFilePath();
    // The order matters: a new file or the project's own ends the test before the question is put.
    // Any answer but Yes leaves without writing.
    if (target.exists() && !sameFile &&
        m_prompter.Message(this, res::IDS_REPLACE_PROJECT,
                           FormatResString(res::IDS_REPLACE_PROJECT, QDir::toNativeSeparators(path)),
                           BoxIcon::Exclamation, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (!m_wizard->WriteProject(FromQ(path)))
        m_prompter.Message(this, res::IDS_FILE_WRITE_ERROR, FormatResString(res::IDS_FILE_WRITE_ERROR, path),
                           BoxIcon::Stop, MessageButtons::Ok);
}

} // namespace kestrune
