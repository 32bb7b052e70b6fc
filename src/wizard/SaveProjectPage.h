/*
 * Wizard page that saves the project through a frame handed to it; it has no fields to exchange
 * with the project, so its updateData is empty.
 */
#pragma once

#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

class WizardFrame;

// 6: save the project.
class SaveProjectPage final : public WizardPage
{
    Q_OBJECT
public:
    SaveProjectPage(Project& project, Prompter& prompter, QWidget* parent);
    void updateData(bool) override {}
    void SetWizard(WizardFrame* frame) { m_wizard = frame; }
    void SetSaveProjectPath(const std::string& path) { m_project.SaveProjectPath = path; }

private:
    void OnSave();
    // Null until SetWizard is called; OnSave tests it before use.
    WizardFrame* m_wizard = nullptr;
};

} // namespace kestrune
