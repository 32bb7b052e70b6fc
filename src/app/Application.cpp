/*
 * Gives the program its settings lookups, language module, Qt translation and event sounds, all
 * hung on the one application object. Reads go through OpenScope, which combines the settings key
 * and profile name held at that moment, so both must be set before anything is read.
 * LoadLanguageModule takes its language from those settings, and its outcome then decides which Qt
 * translation is installed and where localized files are looked up. Events pass through a filter
 * that the object installs on itself.
 */
#include "app/Application.h"

#include "res/StringTable.h"
#include "ui/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSoundEffect>
#include <QTranslator>
#include <QUrl>

#include <limits>

namespace kestrune {
namespace {

// A setting read fills a buffer of this many bytes; a longer value does not fit and
// reads as missing, as it always has.
constexpr qsizetype kStringBufferSize = 4000;

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv), m_profileName(applicationName())
{
    // A filter on the application object sees events before their receivers do, which is what lets
    // PreTranslateMessage swallow them.
    installEventFilter(this);
}

Application::~Application()
{
    if (m_languageModuleLoaded)
        UnregisterLanguageModule();
    if (m_qtTranslator)
        removeTranslator(m_qtTranslator);
}

void Application::SetSettingsKey(const QString& key)
{
    m_settingsKey = key;
    setOrganizationName(key);
    m_profileName = applicationName();
}

void Application::SetProfileName(const QString& name)
{
    m_profileName = name;
    setApplicationName(name);
}

std::unique_ptr<QSettings> Application::OpenScope(QSettings::Scope scope) const
{
    // A fresh object on each call, owned by the caller, so a changed key or profile name takes
    // effect at the next read.
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, scope, m_settingsKey, m_profileName);
    // Each scope is read on its own: the order between them is ours.
    settings->setFallbacksEnabled(false);
    return settings;
}

QString Application::ReadSettingString(const QString& section, const QString& value, const QString& fallback) const
{
    auto readScope = [&](QSettings::Scope scope, const QString& missing) {
        std::unique_ptr<QSettings> settings = OpenScope(scope);
        const QVariant v = settings->value(section + QLatin1Char('/') + value);
        if (!v.isValid() || !v.canConvert<QString>())
            return missing;
        const QString text = v.toString();
        // The limit counts UTF-8 bytes, not characters: 3999 bytes pass, while 2000 two-byte
        // letters make 4000 and read as missing.
        if (text.toUtf8().size() >= kStringBufferSize)
            return missing;
        return text;
    };
    // An overlong or empty user value comes back empty here and so gives way to the machine's. An
    // empty machine value is returned as it is, not replaced by the fallback.
    const QString user = readScope(QSettings::UserScope, QString());
    if (!user.isEmpty())
        return user;
    return readScope(QSettings::SystemScope, fallback);
}

int Application::ReadSettingInt(const QString& section, const QString& value, int fallback) const
{
    auto readScope = [&](QSettings::Scope scope) {
        std::unique_ptr<QSettings> settings = OpenScope(scope);
        bool ok = false;
        const qlonglong n = settings->value(section + QLatin1Char('/') + value).toLongLong(&ok);
        // Only a value that fits 32 bits is one; anything else reads as missing.
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
            return fallback;
        // Values above the signed range wrap to negative: 4294967295 is accepted and becomes -1.
        return static_cast<int>(static_cast<qint32>(static_cast<quint32>(n)));
    };
    // A user value equal to the fallback can't be told from a missing one. With fallback 5, user 5
    // and machine 7 the answer is 7.
    const int user = readScope(QSettings::UserScope);
    if (user != fallback)
        return user;
    return readScope(QSettings::SystemScope);
}

std::unique_ptr<QSettings> Application::OpenSettingsGroup(const QString& section) const
{
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        std::unique_ptr<QSettings> settings = OpenScope(scope);
        settings->beginGroup(section);
        // One key or subgroup is enough for the section to exist. The group is already entered, so
        // the caller reads with names relative to it.
        if (!settings->childKeys().isEmpty() || !settings->childGroups().isEmpty())
            return settings;
    }
    return nullptr;
}

QString Application::GetModuleFolder() const
{
    QString folder = applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool Application::LoadLanguageModule(const QString& name)
{
    // A module held from an earlier call is let go: the answer describes this call.
    if (m_languageModuleLoaded)
        UnregisterLanguageModule();
    m_languageModuleLoaded = false;
    m_languageModulePath.clear();
    const QString lang = ReadSettingString(QStringLiteral("Options"), QStringLiteral("Language"), QString());
    if (lang.isEmpty()) {
        // Still needed without a language, to remove the translator of an earlier call.
        InstallQtTranslation();
        return false;
    }
    // Language "DEU" gives the folder LanDEU beside the executable.
    m_languageModulePath =
        GetModuleFolder() + QStringLiteral("Lan") + lang + QLatin1Char('/') + name + QStringLiteral(".DLL");
    m_languageModuleLoaded = RegisterLanguageModule(m_languageModulePath);
    // Must follow the registration, because it reads both the loaded flag and the locale string.
    InstallQtTranslation();
    return m_languageModuleLoaded;
}

void Application::InstallQtTranslation()
{
    // The old translator goes first, so each early return below leaves Qt with its own English
    // texts and an empty locale.
    if (m_qtTranslator) {
        removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    m_qtTranslationLocale.clear();
    if (!m_languageModuleLoaded)
        return;
    const QString locale = LoadResString(res::IDS_LANGUAGE_LOCALE).trimmed();
    if (locale.isEmpty() || locale == QLatin1String("en"))
        return;
    // qtbase holds the texts of the message boxes, the file dialogs and the edit menus.
    auto* translator = new QTranslator(this);
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    installTranslator(translator);
    m_qtTranslator = translator;
    m_qtTranslationLocale = locale;
}

QString Application::GetLocalizedFilePath(const QString& fileName) const
{
    if (m_languageModuleLoaded) {
        const QString translated = QFileInfo(m_languageModulePath).dir().filePath(fileName);
        if (QFileInfo::exists(translated))
            return translated;
    }
    // The path beside the program is returned without checking that the file exists.
    return GetModuleFolder() + fileName;
}

int Application::PlayEventSound(const QString& event, unsigned flags)
{
    std::unique_ptr<QSettings> user = OpenScope(QSettings::UserScope);
    if (!user->childGroups().contains(QStringLiteral("AppEvents")))
        return kErrorFileNotFound;
    const QString key = QStringLiteral("AppEvents/Schemes/Apps/") + m_profileName + QLatin1Char('/') + event +
                        QStringLiteral("/.current");
    const QVariant file = user->value(key);
    // Asynchronous, and never cutting off a sound that is still playing.
    if (file.isValid() && !file.toString().isEmpty())
        PlaySoundFile(file.toString(), flags | kSoundNoStop);
    // Also 0 when the event has no sound assigned or the sound was skipped because another is
    // playing.
    return 0;
}

void Application::PlaySoundFile(const QString& path, unsigned flags)
{
    // Created at the first sound and reused, so the isPlaying test covers whichever sound was
    // started before.
    if (!m_sound)
        m_sound = new QSoundEffect(this);
    if ((flags & kSoundNoStop) && m_sound->isPlaying())
        return;
    m_sound->stop();
    m_sound->setSource(QUrl::fromLocalFile(path));
    m_sound->play();
}

void Application::SetPreTranslate(int flag)
{
    m_preTranslate = flag;
}

bool Application::PreTranslateMessage(QObject*, QEvent*)
{
    return false;
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // The flag is tested first, so at 0 the hook isn't called at all; any other value turns it on.
    if (m_preTranslate != 0 && PreTranslateMessage(watched, event))
        return true;
    return QApplication::eventFilter(watched, event);
}

} // namespace kestrune
