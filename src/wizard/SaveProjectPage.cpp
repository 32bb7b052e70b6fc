#include "wizard/SaveProjectPage.h"

#include <QAbstractButton>

#include "res/StringTable.h"
#include "ui/Resources.h"
#include "wizard/WizardFrame.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

SaveProjectPage::SaveProjectPage(Project& project, wizard::Prompter& prompter, QWidget* parent)
    : WizardPage(123, res::IDS_TAB_SAVE_PROJECT, project, prompter, parent)
{
    SetUpPage(1001, {}, {1002, 1031});
    if (auto* b = Ctl<QAbstractButton>(1039))
        connect(b, &QAbstractButton::clicked, this, &SaveProjectPage::OnSave);
}

void SaveProjectPage::OnSave()
{
    const QString path = m_prompter.SaveFile(this, LoadResString(res::IDS_PROJECT_FILTER),
                                             ToQ(m_project.SaveProjectPath), QStringLiteral("ksp"));
    if (path.isEmpty() || !m_wizard)
        return;
    if (!m_wizard->WriteProject(FromQ(path)))
        m_prompter.Message(this, res::IDS_FILE_WRITE_ERROR,
                           LoadResString(res::IDS_FILE_WRITE_ERROR).replace(QLatin1String("%s"), path),
                           wizard::BoxIcon::Stop, wizard::MessageButtons::Ok);
}

} // namespace kestrune
