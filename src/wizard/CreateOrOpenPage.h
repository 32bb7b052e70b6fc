#pragma once

#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

// 1: create a new project or open one.
class CreateOrOpenPage final : public WizardPage
{
    Q_OBJECT
public:
    CreateOrOpenPage(Project& project, Prompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    PageCheck CheckBeforeNext() override;

    bool IsOpenExisting() const { return m_project.OpenExisting == 1; }
    // Takes the controls first; empty for a new project, otherwise the typed path with
    // the other separator made native.
    std::string GetProjectFilePath();
    // A non-empty path selects "Open existing project" with that path.
    void SetCommandLineProject(const std::string& path);

private:
    void OnNewProject();
    void OnOpenExisting();
    void OnBrowse();
};

} // namespace kestrune
