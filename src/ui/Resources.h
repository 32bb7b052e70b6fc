#pragma once
// The program's resources as the GUI sees them: strings, dialog texts, bitmaps and the
// icon, looked up in the language module first and in the built-in resources after.
//
// Built-in resources: the string table and the dialog templates of src/res, and the
// pictures compiled into this library from res/ (under ":/kestrune/").
//
// A language module is a Qt binary resource file (made with `rcc -binary`) that holds
// data only. Once registered it appears under ":/lang/". Its layout, relative to its
// own root, is:
//
//   /strings/<id>                  text of string <id> (UTF-8)
//   /dialogs/<dialogId>/caption    caption of dialog <dialogId>
//   /dialogs/<dialogId>/<ctrlId>   text of the control with id <ctrlId>
//   /dialogs/<dialogId>/n<index>   text of the control without an id that is the
//                                  <index>-th control of the template (from 0)
//   /bitmaps/<id>.png              bitmap <id>, same size as the built-in one
//   /icons/<id>/<size>.png         icon <id> at <size> x <size> pixels
//
// Text files are UTF-8; one line break at the end of a file is not part of the text,
// so the files can be kept with ordinary editors. Anything the module lacks falls back
// to the built-in resource of the same id; a text file that is present but empty
// replaces the text with empty text. Positions, sizes and kinds of controls always come
// from the built-in templates: a module translates, it does not lay out.

#include "res/DialogTemplate.h"
#include "res/StringTable.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace kestrune {

// Picture ids: 129 the side picture of every wizard page (172 x 254), 131 to 134 the
// button images (disabled, hover, normal, pressed; 50 x 23, key colour (12, 255, 0)
// in the corners), icon 128 the application icon.

// Where a registered language module appears in the resource tree.
inline constexpr const char* kLanguageRoot = "/lang";

// Text of string `id`: the language module's, else the built-in table's, else empty.
QString LoadResString(res::StringId id);

// text with each "%s" in turn filled with the next of args, by base's FillArguments rule
// (an argument is never read again, so a '%' in a file name stays).
QString FormatText(const QString& text, const QStringList& args);
QString FormatText(const QString& text, const QString& arg);
// The text of string `id` with its "%s" places filled.
QString FormatResString(res::StringId id, const QStringList& args);
QString FormatResString(res::StringId id, const QString& arg = {});
// A message of the core (its text, the words for its places, its reasons) in the
// language shown, by res::FormatMessage's rule.
QString FormatResMessage(const res::Message& message);

// A dialog template with the texts it shows: the language module's caption and control
// texts where it has them, the built-in ones otherwise.
struct ResDialog
{
    const res::DialogTemplate* layout = nullptr; // nullptr: no template with that id
    QString caption;
    QStringList texts; // one per layout->controls entry, in the same order

    bool IsValid() const { return layout != nullptr; }
    // Text of the control with this id, empty when there is none.
    QString Text(int controlId) const;
};

// The template `id` with its texts resolved; an invalid ResDialog for an unknown id.
ResDialog LoadResDialog(int id);

// Bitmap `id` (129, 131 to 134): the language module's, else the built-in one; a null
// image/pixmap for an id neither has. Images come as QImage::Format_RGB32.
QImage LoadResImage(int id);
// The picture for a screen of this device pixel ratio: above 1 the twice-as-large
// "@2x" picture (its device pixel ratio set to 2) where one is shipped, so Qt draws it
// sharp instead of scaling the 1x picture up.
QImage LoadResImage(int id, qreal ratio);
QPixmap LoadResBitmap(int id);

// Icon `id` (128) in every size the module or the built-in resources hold; a null icon
// for an unknown id.
QIcon LoadResIcon(int id);

// Makes the language module at `path` the first place resources are looked up in,
// replacing one registered before. Returns false (and keeps the built-in resources
// alone in use) when the file is missing or is not a resource file.
bool RegisterLanguageModule(const QString& path);

// Forgets the language module; the built-in resources are used from now on.
void UnregisterLanguageModule();

// Path of the registered language module, empty when there is none.
QString LanguageModulePath();

} // namespace kestrune
