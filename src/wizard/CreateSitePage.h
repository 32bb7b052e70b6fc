#pragma once

#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

// 7: destination folder and the Get Flash Player box.
class CreateSitePage final : public WizardPage
{
    Q_OBJECT
public:
    CreateSitePage(Project& project, Prompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    std::string GetDestinationFolder() const { return m_project.GetDestinationFolder(); }
    // Enables or disables the box; its check mark stays as the user left it.
    void EnableGetFlashButton(bool enable);
    // Read from the box itself: enabled and checked.
    bool IsGetFlashButtonWanted() const;

private:
    void OnBrowse();
};

} // namespace kestrune
