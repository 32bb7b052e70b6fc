#pragma once
// Turns a dialog template (controls in dialog units) into child widgets of a dialog,
// placed in pixels from the dialog font's base units, and sizes the dialog to the
// template. Every control carries its id (object name "id<number>", property
// "controlId"); Control<T> finds it again.

#include "res/DialogTemplate.h"
#include "ui/LayoutHelpers.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

namespace kestrune {

class DialogBuilder
{
public:
    // Makes the widget of one control; the builder places it, names it and applies the
    // template's hidden and disabled flags afterwards. Returning nullptr skips the control.
    using ControlFactory = std::function<QWidget*(const res::ControlTemplate& control, QWidget* parent)>;

    DialogBuilder() = default;

    // Uses `factory` instead of the standard widget for the control with this id (the
    // video list page, for example, wants a draggable list box for 1014).
    DialogBuilder& Override(int controlId, ControlFactory factory);

    // Builds every control of `dialogTemplate` into `dialog`, sets the dialog's font,
    // caption and size. A gradient dialog also gets its transparency from the template
    // and runs its initialisation. Returns false only for a null dialog.
    bool Build(QWidget* dialog, const res::DialogTemplate& dialogTemplate) const;

    // Builds the program's dialog `dialogId` with the texts the language module gives
    // it (the built-in ones where it has none). False for an unknown id or null dialog.
    bool Build(QWidget* dialog, int dialogId) const;

    // The standard widget for one control kind, showing `text`.
    static QWidget* CreateStandardControl(const res::ControlTemplate& control, const QString& text, QWidget* parent);

private:
    bool BuildWithTexts(QWidget* dialog, const res::DialogTemplate& dialogTemplate, const QString& caption,
                        const QStringList& texts) const;

    std::map<int, ControlFactory> m_overrides;
};

// Builds with the standard widgets only.
bool BuildDialog(QWidget* dialog, const res::DialogTemplate& dialogTemplate);
bool BuildDialog(QWidget* dialog, int dialogId);

// The pixel rectangle of a control of a template, for a dialog with this font.
QRect ControlRectInPixels(const res::ControlTemplate& control, const QFont& dialogFont);

// The text as a static shows it: "&&" becomes "&", a single "&" disappears, unless the
// control asks for no prefix processing.
QString StaticDisplayText(const QString& text, bool noPrefix);

} // namespace kestrune
