#include "wizard/BuildHelpers.h"

#include "base/TextFormat.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/Resources.h"

namespace kestrune::wizard {

bool BuildFromTemplate(QWidget* widget, int templateId)
{
    return BuildFromTemplate(widget, templateId, DialogBuilder());
}

bool BuildFromTemplate(QWidget* widget, int templateId, const DialogBuilder& builder)
{
    // By id, so that the caption and every control text come from the language module
    // first and from the built-in template only where the module has none.
    return builder.Build(widget, templateId);
}

} // namespace kestrune::wizard
