#pragma once
// The one place the wizard's dialogs get their controls from the resource templates.

#include <QString>

class QWidget;

namespace kestrune {
class DialogBuilder;
}

namespace kestrune::wizard {

// Builds dialog template `templateId` into widget (texts from the language module
// where it has them). The builder may carry control overrides. False without such a template.
bool BuildFromTemplate(QWidget* widget, int templateId);
bool BuildFromTemplate(QWidget* widget, int templateId, const DialogBuilder& builder);

} // namespace kestrune::wizard
