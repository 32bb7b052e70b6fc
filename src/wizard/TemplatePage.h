#pragma once

#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

class TemplateChooser;

// 3: template style, chosen from thumbnails in the embedded chooser.
class TemplatePage final : public WizardPage
{
    Q_OBJECT
public:
    TemplatePage(Project& project, Prompter& prompter, const std::string& templatesFolder, QWidget* parent);
    void updateData(bool) override {}
    PageCheck CheckBeforeNext() override;

    // Refills the chooser for the width and selects the stored name's thumbnail again.
    void ShowTemplatesForWidth(int width);
    // The selected design's name; empty when nothing is selected.
    std::string GetTemplateName() const;
    // The stored name (from a project file); it takes effect at the next ShowTemplatesForWidth.
    void SetTemplateName(const std::string& name) { m_project.TemplateName = name; }
    TemplateChooser* Chooser() const { return m_chooser; }

private:
    void PlaceChooser();
    TemplateChooser* m_chooser = nullptr;
};

} // namespace kestrune
