#pragma once
// Application: the application object's base services. Settings are read from the
// user's settings first and the machine's after (QSettings user scope, then system
// scope, organisation = settings key, application = profile name), a language module
// chosen in the settings is put in front of the built-in resources, and the sounds the
// user assigned to application events can be played.

#include <QApplication>
#include <QSettings>
#include <QString>

#include <memory>

class QSoundEffect;
class QTranslator;

namespace kestrune {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override; // frees the language module

    // The settings location: Software/<settings key>/<profile name>/<section>, here the
    // QSettings organisation and application. Setting the key also resets the profile
    // name to the application's name, so SetProfileName must come after it.
    void SetSettingsKey(const QString& key);
    QString GetSettingsKey() const { return m_settingsKey; }
    virtual void SetProfileName(const QString& name);
    QString GetProfileName() const { return m_profileName; }

    // Reads the "Language" value of section "Options"; when it is not empty, registers
    // <module folder>/Lan<Language>/<name>.DLL as the language module, in front of the
    // built-in resources. A missing or unreadable module keeps the built-in resources,
    // without a message. A module from an earlier call is let go first. True when a
    // module is in use.
    virtual bool LoadLanguageModule(const QString& name);
    // Qt's own texts (Yes and No, the file dialogs, the edit menus of text fields) follow:
    // Qt's translation for the language the module names (its string
    // IDS_LANGUAGE_LOCALE) is installed, and without a module none is, whatever the
    // desktop's locale says.
    //
    // The module path tried by the last LoadLanguageModule (kept also when it failed).
    QString GetLanguageModulePath() const { return m_languageModulePath; }
    bool IsLanguageModuleLoaded() const { return m_languageModuleLoaded; }

    // The executable's folder, ending with a separator.
    virtual QString GetModuleFolder() const;
    // A document shipped in each language (the help): the one in the language module's
    // folder when a module is in use and the folder holds it, else the one beside the
    // program.
    QString GetLocalizedFilePath(const QString& fileName) const;
    // The locale whose Qt translation is installed ("de"), empty when Qt speaks English.
    QString GetQtTranslationLocale() const { return m_qtTranslationLocale; }

    // Plays the sound file the user assigned to `event` (the user settings' value
    // AppEvents/Schemes/Apps/<profile>/<event>/.current) without waiting for it. With
    // kSoundNoStop a sound still playing is not interrupted. Returns 0, or
    // kErrorFileNotFound when the user settings hold no AppEvents at all.
    virtual int PlayEventSound(const QString& event, unsigned flags = 0);
    static constexpr unsigned kSoundNoStop = 0x0010;
    static constexpr int kErrorFileNotFound = 2;

    // 0 switches the application's pre-translation hook off; 1 (the start value) on.
    virtual void SetPreTranslate(int flag);
    int GetPreTranslate() const { return m_preTranslate; }

    // A string value of `section`: the user's when not empty, else the machine's, else
    // `fallback`.
    virtual QString ReadSettingString(const QString& section, const QString& value, const QString& fallback) const;
    // A 32-bit value of `section`: the user's unless it is missing or equals
    // `fallback`, else the machine's, else `fallback`.
    virtual int ReadSettingInt(const QString& section, const QString& value, int fallback) const;
    // The section opened for reading in the user's settings when it exists there, else
    // in the machine's; nullptr when neither has it.
    virtual std::unique_ptr<QSettings> OpenSettingsGroup(const QString& section) const;

protected:
    // Sees every event before its receiver while the pre-translate flag is 1; true
    // swallows the event. The base implementation lets everything through.
    virtual bool PreTranslateMessage(QObject* receiver, QEvent* event);
    // Starts playing a sound file; the hook PlayEventSound ends in.
    virtual void PlaySoundFile(const QString& path, unsigned flags);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QSettings> OpenScope(QSettings::Scope scope) const;
    void InstallQtTranslation();

    QString m_settingsKey;
    QString m_profileName;
    QString m_languageModulePath;
    bool m_languageModuleLoaded = false;
    int m_preTranslate = 1;
    QSoundEffect* m_sound = nullptr;
    QTranslator* m_qtTranslator = nullptr;
    QString m_qtTranslationLocale;
};

} // namespace kestrune
