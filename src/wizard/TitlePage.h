/*
 * Wizard page for the title, description and picture path, all kept in the shared project rather
 * than in members of the page.
 */
#pragma once

#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

// 4: title page.
class TitlePage final : public WizardPage
{
    Q_OBJECT
public:
    TitlePage(Project& project, Prompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    PageCheck CheckBeforeNext() override;
    std::string GetPictureFilePath() const { return m_project.PictureFilePath; }

private:
    void OnBrowse();
};

} // namespace kestrune
