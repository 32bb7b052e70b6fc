/*
 * Finds strings, dialog texts and pictures by building a path from the id and trying it under the
 * language module's root, then falling back to the built-in resource. ModulePath is the shared
 * state: RegisterLanguageModule sets it, UnregisterLanguageModule clears it, and the loaders skip
 * the module while it is empty. Each lookup reads afresh, so a module change affects later loads,
 * while texts and pictures already handed out stay as they are.
 */
#include "ui/Resources.h"

#include "base/TextFormat.h"
#include "res/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <mutex>
#include <string>
#include <vector>

// The built-in pictures live in this static library; the linker only keeps them when
// something refers to their initialiser, which this does.
static void InitBuiltInPictures()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which is why this function stands
    // before kestrune opens.
    Q_INIT_RESOURCE(kestrune);
}

namespace kestrune {
namespace {

const QString kBuiltInPrefix = QStringLiteral(":/kestrune");
// Gives ":/lang", the place where RegisterLanguageModule mounts the file; both use kLanguageRoot
// and have to agree.
const QString kModulePrefix = QStringLiteral(":") + QLatin1String(kLanguageRoot);

QString& ModulePath()
{
    static QString path;
    return path;
}

void EnsureBuiltIns()
{
    static std::once_flag once;
    std::call_once(once, [] { InitBuiltInPictures(); });
}

// Reads a text file of the language module. Returns false when the module is not
// registered or has no such file.
bool ReadModuleText(const QString& relativePath, QString& text)
{
    // On both failure paths text is left untouched, and the false result, not an empty text, is
    // what sends callers to the built-in resource.
    if (ModulePath().isEmpty())
        return false;
    QFile file(kModulePrefix + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // The two-byte ending is tested first; otherwise "Next\r\n" would lose its '\n' and keep a
    // stray '\r'. One break goes at most: "a\n\n" becomes "a\n".
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    text = QString::fromUtf8(bytes);
    return true;
}

QString FromView(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

QImage ReadImage(const QString& path)
{
    // A missing file and an unreadable one both give a null image, which callers take as the
    // signal to try the next place.
    QImage image(path);
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QString LoadResString(res::StringId id)
{
    QString text;
    if (ReadModuleText(QStringLiteral("/strings/%1").arg(id), text))
        return text;
    return FromView(res::BuiltInString(static_cast<res::StringId>(id)));
}

QString FormatText(const QString& text, const QStringList& args)
{
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(args.size()));
    for (const QString& arg : args)
        utf8.push_back(arg.toStdString());
    return QString::fromStdString(FillArguments(text.toStdString(), utf8));
}

QString FormatText(const QString& text, const QString& arg)
{
    return FormatText(text, QStringList{arg});
}

QString FormatResString(res::StringId id, const QStringList& args)
{
    return FormatText(LoadResString(id), args);
}

QString FormatResMessage(const res::Message& message)
{
    return QString::fromStdString(
        res::FormatMessage(message, [](res::StringId id) { return LoadResString(id).toStdString(); }));
}

QString FormatResString(res::StringId id, const QString& arg)
{
    return FormatText(LoadResString(id), QStringList{arg});
}

QString ResDialog::Text(int controlId) const
{
    // Controls without an id share kNoControlId, so a search for it could not tell them apart. For
    // other ids the first match wins.
    if (!layout || controlId == res::kNoControlId)
        return {};
    for (qsizetype i = 0; i < qsizetype(layout->controls.size()) && i < texts.size(); ++i)
        if (layout->controls[static_cast<size_t>(i)].id == controlId)
            return texts[i];
    return {};
}

ResDialog LoadResDialog(int id)
{
    ResDialog dialog;
    dialog.layout = res::BuiltInDialog(id);
    // The built-in template decides whether a dialog exists: a module's texts for an unknown id
    // are not even looked up.
    if (!dialog.layout)
        return dialog;
    const QString base = QStringLiteral("/dialogs/%1/").arg(id);
    if (!ReadModuleText(base + QStringLiteral("caption"), dialog.caption))
        dialog.caption = FromView(dialog.layout->caption);
    int index = 0;
    for (const res::ControlTemplate& c : dialog.layout->controls) {
        // index counts every control, not just those without an id. With ids 5, none, 7, none the
        // keys are "5", "n1", "7", "n3", so inserting a control into a template shifts the later n
        // keys.
        const QString key = c.id == res::kNoControlId ? QStringLiteral("n%1").arg(index) : QString::number(c.id);
        QString text;
        if (!ReadModuleText(base + key, text))
            text = FromView(c.text);
        // Appended for every control, even when empty, because ResDialog::Text pairs texts with
        // controls by position.
        dialog.texts.append(text);
        ++index;
    }
    return dialog;
}

QImage LoadResImage(int id)
{
    EnsureBuiltIns();
    const QString name = QStringLiteral("/bitmaps/%1.png").arg(id);
    if (!ModulePath().isEmpty()) {
        QImage image = ReadImage(kModulePrefix + name);
        if (!image.isNull())
            return image;
    }
    return ReadImage(kBuiltInPrefix + name);
}

QImage LoadResImage(int id, qreal ratio)
{
    if (ratio <= 1.0)
        return LoadResImage(id);
    EnsureBuiltIns();
    // A module's own picture wins over every built-in one, even when it has no 2x form:
    // a German side picture must not turn English on a scaled screen.
    const QString name = QStringLiteral("/bitmaps/%1").arg(id);
    // An empty first entry stands for "no module" and is skipped in the loop. With a module the
    // order is its @2x, its plain picture, the built-in @2x, the built-in plain one.
    const QString prefixes[] = {ModulePath().isEmpty() ? QString() : kModulePrefix, kBuiltInPrefix};
    for (const QString& prefix : prefixes) {
        if (prefix.isEmpty())
            continue;
        QImage sharp = ReadImage(prefix + name + QStringLiteral("@2x.png"));
        if (!sharp.isNull()) {
            // Keeps the size in layout units unchanged: 344 x 508 pixels at ratio 2 take up 172 x
            // 254. A ratio such as 1.25 gets this picture too.
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
        QImage plain = ReadImage(prefix + name + QStringLiteral(".png"));
        if (!plain.isNull())
            return plain;
    }
    return {};
}

QPixmap LoadResBitmap(int id)
{
    return QPixmap::fromImage(LoadResImage(id));
}

QIcon LoadResIcon(int id)
{
    EnsureBuiltIns();
    const QString folder = QStringLiteral("/icons/%1/").arg(id);
    QIcon icon;
    // The pictures are read now: an icon must not depend on a module staying registered.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString name = folder + QStringLiteral("%1.png").arg(size);
        QPixmap pixmap;
        if (!ModulePath().isEmpty())
            pixmap.load(kModulePrefix + name);
        // The fallback works per size, so a module holding just the 32 pixel picture still gets
        // the other sizes from the built-in icon.
        if (pixmap.isNull())
            pixmap.load(kBuiltInPrefix + name);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

bool RegisterLanguageModule(const QString& path)
{
    // The old module goes before the new path is checked, so a failed call leaves no module
    // registered rather than the previous one.
    UnregisterLanguageModule();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Made absolute so that the later unregistering names the same file even if the working
    // directory has changed by then.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!QResource::registerResource(absolute, QLatin1String(kLanguageRoot)))
        return false;
    // Set after registering succeeded: a non-empty path therefore means a mounted module.
    ModulePath() = absolute;
    return true;
}

void UnregisterLanguageModule()
{
    if (ModulePath().isEmpty())
        return;
    // Qt matches a registration by file name and root together, so both must equal what
    // registerResource was given.
    QResource::unregisterResource(ModulePath(), QLatin1String(kLanguageRoot));
    ModulePath().clear();
}

QString LanguageModulePath()
{
    return ModulePath();
}

} // namespace kestrune
