/*
 * Declares the page size page; its GetPageWidth answers from the Project record, not from the
 * buttons, so updateData(true) must come first.
 */
#pragma once

#include <string>

#include "wizard/WizardPage.h"

namespace kestrune {

// 2: page size.
class PageSizePage final : public WizardPage
{
    Q_OBJECT
public:
    PageSizePage(Project& project, Prompter& prompter, QWidget* parent);
    void updateData(bool fromControls) override;
    PageCheck CheckBeforeNext() override;
    int GetPageWidth() const { return m_project.GetPageWidth(); }
};

} // namespace kestrune
