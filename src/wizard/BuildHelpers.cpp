#include "wizard/BuildHelpers.h"

#include "res/DialogTemplate.h"
#include "ui/DialogBuilder.h"
#include "ui/Resources.h"

namespace kestrune::wizard {

bool BuildFromTemplate(QWidget* widget, int templateId)
{
    return BuildFromTemplate(widget, templateId, DialogBuilder());
}

bool BuildFromTemplate(QWidget* widget, int templateId, const DialogBuilder& builder)
{
    const res::DialogTemplate* t = res::BuiltInDialog(templateId);
    return t && builder.Build(widget, *t);
}

QString FormatResString(int id, const QString& arg)
{
    QString text = LoadResString(id);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    return text;
}

} // namespace kestrune::wizard
