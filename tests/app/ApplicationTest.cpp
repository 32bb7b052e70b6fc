/*
 * Tests the application's settings, language module, resources, sounds and help against one
 * TestApp that main creates for the whole run. main first sends both settings scopes to a
 * temporary folder; the helpers then write values there under the same names the application
 * reads. Before each test, init empties the settings, unregisters the language module and points
 * the application at m_dir. Files in m_dir stay from one test to the next, so a test that needs a
 * module there removes the old copy and puts in a fresh one. Functions ending in _data supply the
 * rows for the test of the same name.
 */
#include "app/Application.h"
#include "res/DialogTemplate.h"
#include "res/StringTable.h"
#include "ui/HelpViewer.h"
#include "ui/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>
#include <optional>

using namespace kestrune;

namespace {

constexpr int kIcon = 128;
constexpr int kSidePicture = 129;
constexpr int kButtonNormal = 133;
// The alpha byte is ff because QImage::pixel reports opaque pixels that way; without it the
// comparison with a pixel would fail.
constexpr QRgb kKeyColor = 0xff0cff00; // the key colour (12, 255, 0)

const QString kBinDir = QStringLiteral(KESTRUNE_BIN_DIR);
// The tests either register this file directly or copy it below m_dir, where LoadLanguageModule
// looks for it.
const QString kGermanModule = kBinDir + QStringLiteral("/LanDEU/LDravellin.DLL");

// The application as the tests need it: a module folder of their choosing, sounds
// recorded instead of played, and a pre-translation hook that can swallow keys.
class TestApp : public Application
{
public:
    using Application::Application;

    QString moduleFolder;
    // Grows in step with playedFlags: entry i of both lists comes from the same call.
    QStringList played;
    QList<unsigned> playedFlags;
    bool swallowKeys = false;

    QString GetModuleFolder() const override { return moduleFolder; }

protected:
    void PlaySoundFile(const QString& path, unsigned flags) override
    {
        played << path;
        playedFlags << flags;
    }
    // Returning true takes the event away from its receiver. Only key presses are held back, so
    // painting and window events still get through while swallowKeys is set.
    bool PreTranslateMessage(QObject*, QEvent* event) override
    {
        return swallowKeys && event->type() == QEvent::KeyPress;
    }
};

// The cast holds because main creates a TestApp, and no other application object, before the tests
// run.
TestApp* App()
{
    return static_cast<TestApp*>(qApp);
}

// Organisation and application name must match what main passes to SetSettingsKey and
// SetProfileName; otherwise the tests would write where the application does not read. The object
// is returned without a copy, which QSettings does not allow.
QSettings Scope(QSettings::Scope scope)
{
    return QSettings(QSettings::NativeFormat, scope, QStringLiteral("Orvanta"), QStringLiteral("Velmora40"));
}

// Both scopes have to go: a machine value left behind would show through wherever a test expects a
// missing user value.
void ClearSettings()
{
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings s = Scope(scope);
        s.setFallbacksEnabled(false);
        s.clear();
        s.sync();
    }
}

void Put(QSettings::Scope scope, const QString& key, const QVariant& value)
{
    QSettings s = Scope(scope);
    s.setValue(key, value);
    // Writes the value out at once, before the application opens its own QSettings on the same
    // place.
    s.sync();
}

// Starts from empty settings, so whatever else a test stored is gone as well. A nullopt leaves the
// key missing, while an empty string is stored as an empty value; the application treats the two
// differently in the machine's scope.
void PutLanguage(std::optional<QString> user, std::optional<QString> system)
{
    ClearSettings();
    if (user)
        Put(QSettings::UserScope, QStringLiteral("Options/Language"), *user);
    if (system)
        Put(QSettings::SystemScope, QStringLiteral("Options/Language"), *system);
}

} // namespace

class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so a row never sees
    // the settings or the module of the row before.
    void init()
    {
        ClearSettings();
        UnregisterLanguageModule();
        // The trailing slash is part of the contract that moduleFolderEndsWithASeparator checks
        // for the real folder.
        App()->moduleFolder = m_dir.path() + QStringLiteral("/");
    }

    // init tidies up only ahead of a test, so what the last one leaves registered is removed here.
    void cleanupTestCase() { UnregisterLanguageModule(); }

    void readStringFallsBackFromUserToMachine_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QVariant>("system");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant stands for a key that is not written at all, as opposed to an empty
        // string, which is.
        const QVariant none;
        QTest::newRow("user only") << QVariant("DEU") << none << "DEU";
        QTest::newRow("machine only") << none << QVariant("DEU") << "DEU";
        QTest::newRow("empty user value counts as missing") << QVariant("") << QVariant("DEU") << "DEU";
        QTest::newRow("user wins") << QVariant("FRA") << QVariant("DEU") << "FRA";
        QTest::newRow("neither: default") << none << none << "dflt";
        QTest::newRow("empty machine value is read as it is") << none << QVariant("") << "";
        // The limit lies between this row and the next: 3999 characters are returned whole, while
        // 4000 make the user value count as missing, so the machine's "DEU" is returned and not a
        // shortened text.
        QTest::newRow("user value too long for the buffer")
            << QVariant(QString(4000, QLatin1Char('x'))) << QVariant("DEU") << "DEU";
        QTest::newRow("longest value that fits")
            << QVariant(QString(3999, QLatin1Char('y'))) << none << QString(3999, QLatin1Char('y'));
    }

    void readStringFallsBackFromUserToMachine()
    {
        QFETCH(QVariant, user);
        QFETCH(QVariant, system);
        QFETCH(QString, expected);
        // An empty string is still a valid QVariant, so the rows with "" do store a value.
        if (user.isValid())
            Put(QSettings::UserScope, QStringLiteral("Options/Language"), user);
        if (system.isValid())
            Put(QSettings::SystemScope, QStringLiteral("Options/Language"), system);
        QCOMPARE(
            App()->ReadSettingString(QStringLiteral("Options"), QStringLiteral("Language"), QStringLiteral("dflt")),
            expected);
    }

    // The test reads with -1 as the default. A stored -1 cannot be told from a missing value, so
    // the machine's 7 is returned in the second row.
    void readIntFallsBackWhenTheUserValueEqualsTheDefault_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QVariant>("system");
        QTest::addColumn<int>("expected");
        const QVariant none;
        QTest::newRow("user only") << QVariant(5) << none << 5;
        QTest::newRow("user equals default, machine set") << QVariant(-1) << QVariant(7) << 7;
        QTest::newRow("user missing") << none << QVariant(7) << 7;
        QTest::newRow("user wins") << QVariant(9) << QVariant(7) << 9;
        QTest::newRow("user not a number") << QVariant("abc") << QVariant(7) << 7;
        QTest::newRow("neither") << none << none << -1;
        QTest::newRow("negative") << QVariant(-20) << none << -20;
        // 4294967295 is 2^32 - 1: all 32 bits are set, which reads as -1 in a signed int.
        QTest::newRow("32-bit unsigned wraps") << QVariant(4294967295LL) << none << -1;
        // One more needs a 33rd bit. The value is not cut down to 0 but treated as missing, and
        // the machine's 3 is used.
        QTest::newRow("wider than 32 bits is missing") << QVariant(4294967296LL) << QVariant(3) << 3;
    }

    void readIntFallsBackWhenTheUserValueEqualsTheDefault()
    {
        QFETCH(QVariant, user);
        QFETCH(QVariant, system);
        QFETCH(int, expected);
        if (user.isValid())
            Put(QSettings::UserScope, QStringLiteral("Options/Count"), user);
        if (system.isValid())
            Put(QSettings::SystemScope, QStringLiteral("Options/Count"), system);
        QCOMPARE(App()->ReadSettingInt(QStringLiteral("Options"), QStringLiteral("Count"), -1), expected);
    }

    void openSettingsGroupPrefersTheUserSettings()
    {
        // init has just emptied both scopes, so there is no such group and the pointer is null.
        QVERIFY(!App()->OpenSettingsGroup(QStringLiteral("Options")));

        Put(QSettings::SystemScope, QStringLiteral("Options/Language"), QStringLiteral("DEU"));
        std::unique_ptr<QSettings> key = App()->OpenSettingsGroup(QStringLiteral("Options"));
        QVERIFY(key);
        // With nothing in the user's settings the machine's group is opened, and keys are read
        // relative to it: "Language", not "Options/Language".
        QCOMPARE(key->scope(), QSettings::SystemScope);
        QCOMPARE(key->value(QStringLiteral("Language")).toString(), QStringLiteral("DEU"));

        // A single unrelated value is enough to make the user's group exist. From then on it hides
        // the machine's group completely, as the two are not merged.
        Put(QSettings::UserScope, QStringLiteral("Options/Other"), 1);
        key = App()->OpenSettingsGroup(QStringLiteral("Options"));
        QVERIFY(key);
        QCOMPARE(key->scope(), QSettings::UserScope);
        // The user's section is the one opened, even without the machine's value in it.
        QVERIFY(!key->contains(QStringLiteral("Language")));
        QVERIFY(!App()->OpenSettingsGroup(QStringLiteral("Missing")));
    }

    void moduleFolderEndsWithASeparator()
    {
        // The qualified call gets past the override in TestApp, which would only return the folder
        // that init has set.
        const QString folder = App()->Application::GetModuleFolder();
        QVERIFY(folder.endsWith(QLatin1Char('/')));
        // Canonical paths leave out the trailing slash and resolve symbolic links, so only the
        // folder itself is compared.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    }

    // The setting names a folder: "DEU" leads to LanDEU/LDravellin.DLL below the module folder. No
    // test creates LanFRA, while LanBAD holds a file that cannot be registered, so the last two
    // rows fail for different reasons.
    void languageModuleIsFoundThroughEitherScope_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QVariant>("system");
        QTest::addColumn<bool>("loaded");
        const QVariant none;
        QTest::newRow("user") << QVariant("DEU") << none << true;
        QTest::newRow("machine") << none << QVariant("DEU") << true;
        QTest::newRow("empty user, machine DEU") << QVariant("") << QVariant("DEU") << true;
        QTest::newRow("no value") << none << none << false;
        QTest::newRow("module missing") << QVariant("FRA") << none << false;
        QTest::newRow("not a resource file") << QVariant("BAD") << none << false;
    }

    void languageModuleIsFoundThroughEitherScope()
    {
        QFETCH(QVariant, user);
        QFETCH(QVariant, system);
        QFETCH(bool, loaded);
        // Keeps the difference between a missing value and an empty one: an empty string becomes
        // an optional that holds "", not nullopt.
        PutLanguage(user.isValid() ? std::optional(user.toString()) : std::nullopt,
                    system.isValid() ? std::optional(system.toString()) : std::nullopt);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("LanDEU")));
        // QFile::copy does not overwrite, and the copy made for the previous row is still in
        // m_dir.
        QFile::remove(m_dir.filePath(QStringLiteral("LanDEU/LDravellin.DLL")));
        QVERIFY(QFile::copy(kGermanModule, m_dir.filePath(QStringLiteral("LanDEU/LDravellin.DLL"))));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("LanBAD")));
        {
            // The inner block closes the file, and so writes it to disk, before the module is
            // loaded.
            QFile bad(m_dir.filePath(QStringLiteral("LanBAD/LDravellin.DLL")));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("MZ this is no resource file");
        }

        QCOMPARE(App()->LoadLanguageModule(QStringLiteral("LDravellin")), loaded);
        QCOMPARE(App()->IsLanguageModuleLoaded(), loaded);
        if (loaded) {
            QCOMPARE(App()->GetLanguageModulePath(), m_dir.path() + QStringLiteral("/LanDEU/LDravellin.DLL"));
            QCOMPARE(LoadResString(res::IDS_TAB_TEMPLATE_SIZE), QString::fromUtf8("Seitengröße"));
            QCOMPARE(LoadResDialog(102).Text(1032), QStringLiteral("Abbrechen"));
        } else {
            // The built-in resources stay in use, and nothing was said about it.
            QVERIFY(LanguageModulePath().isEmpty());
            QCOMPARE(LoadResString(res::IDS_TAB_TEMPLATE_SIZE), QStringLiteral("Template Size"));
            QCOMPARE(LoadResDialog(102).Text(1032), QStringLiteral("Cancel"));
        }
        // Checked for both outcomes, since the German side picture has the same size as the
        // built-in one.
        QCOMPARE(LoadResImage(kSidePicture).size(), QSize(172, 254));
    }

    void moduleReplacesOnlyWhatItHolds()
    {
        QVERIFY(RegisterLanguageModule(kGermanModule));
        // Replaced: strings, captions, control texts (also controls without an id),
        // the side picture.
        QCOMPARE(LoadResString(res::IDS_CAPTION), QStringLiteral("Kestrune"));
        QCOMPARE(LoadResDialog(120).caption, QString::fromUtf8("Videogröße angeben"));
        const ResDialog dims = LoadResDialog(120);
        // Controls without an id cannot be reached through Text(id), so they are read by position;
        // texts runs parallel to the controls of the layout.
        QCOMPARE(dims.texts.at(4), QStringLiteral("Breite"));
        QCOMPARE(dims.texts.at(5), QString::fromUtf8("Höhe"));
        QCOMPARE(LoadResString(res::IDS_SELECT_PICTURE), QString::fromUtf8("Bild auswählen"));
        QVERIFY(LoadResImage(kSidePicture) != BuiltInImage(kSidePicture));
        // Kept: the button images, the layout, texts the module leaves out.
        QCOMPARE(LoadResImage(kButtonNormal), BuiltInImage(kButtonNormal));
        // A module supplies texts only. Position and size of the controls stay those of the
        // built-in template, whatever the language.
        QCOMPARE(LoadResDialog(120).layout, res::BuiltInDialog(120));
        QCOMPARE(LoadResDialog(103).caption, QString());
        QCOMPARE(LoadResDialog(103).Text(1004), QStringLiteral("800 x 600"));
        UnregisterLanguageModule();
        // Unregistering takes effect at the next load; nothing from the module is kept.
        QCOMPARE(LoadResString(res::IDS_SELECT_PICTURE), QStringLiteral("Select Picture"));
        QCOMPARE(LoadResImage(kSidePicture), BuiltInImage(kSidePicture));
    }

    // Every text the user can see has its German form, and the module holds nothing
    // that names a control the templates do not have.
    void germanModuleCoversEveryText()
    {
        QVERIFY(RegisterLanguageModule(kGermanModule));
        // A registered module is reachable as Qt resources, so plain QFile and QDir calls can list
        // what it holds.
        const QString root = QStringLiteral(":") + QLatin1String(kLanguageRoot);
        for (int id : res::BuiltInStringIds())
            QVERIFY2(QFile::exists(root + QStringLiteral("/strings/%1").arg(id)), qPrintable(QString::number(id)));
        for (const res::DialogTemplate& d : res::BuiltInDialogs()) {
            const QString folder = root + QStringLiteral("/dialogs/%1/").arg(d.id);
            if (!d.caption.empty())
                QVERIFY2(QFile::exists(folder + QStringLiteral("caption")), qPrintable(folder));
            QStringList keys;
            // Counts all controls, with or without an id, because the key of a nameless one is its
            // position: the third control of a dialog without an id is looked for as "n2".
            int index = 0;
            for (const res::ControlTemplate& c : d.controls) {
                const QString key =
                    c.id == res::kNoControlId ? QStringLiteral("n%1").arg(index) : QString::number(c.id);
                // Collected also for controls without text, as the check further down accepts an
                // entry for any control that exists.
                keys << key;
                if (!c.text.empty() && c.kind != res::ControlKind::Static)
                    QVERIFY2(QFile::exists(folder + key), qPrintable(folder + key));
                // Hidden static texts are the one exception and need no translation. Other
                // controls need one even when hidden.
                if (!c.text.empty() && c.kind == res::ControlKind::Static && !(c.style & res::CS_HIDDEN))
                    QVERIFY2(QFile::exists(folder + key), qPrintable(folder + key));
                ++index;
            }
            // The opposite direction: a file that matches neither the caption nor a control's key
            // would never be shown, for instance after a control's id has changed.
            for (const QString& entry : QDir(folder).entryList(QDir::Files))
                QVERIFY2(entry == QStringLiteral("caption") || keys.contains(entry), qPrintable(folder + entry));
        }
        const ResDialog about = LoadResDialog(100);
        // A translation that drops or doubles a placeholder is caught here, by counting it in the
        // German text.
        QCOMPARE(about.Text(1027).count(QStringLiteral("%i")), 1);
        QCOMPARE(LoadResDialog(120).Text(1037).count(QStringLiteral("%s")), 1);
        for (int id : {116, 119, 120, 126, 128})
            QCOMPARE(LoadResString(static_cast<res::StringId>(id)).count(QStringLiteral("%s")), 1);
        QCOMPARE(LoadResImage(kSidePicture).size(), QSize(172, 254));
        UnregisterLanguageModule();
    }

    void bitmapsHaveTheirSizesKeyCornersAndCentreColours_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRgb>("centre");
        QTest::newRow("131 disabled") << 131 << qRgb(192, 191, 191);
        QTest::newRow("132 hover") << 132 << qRgb(183, 182, 182);
        QTest::newRow("133 normal") << 133 << qRgb(209, 208, 208);
        QTest::newRow("134 pressed") << 134 << qRgb(183, 182, 182);
    }

    void bitmapsHaveTheirSizesKeyCornersAndCentreColours()
    {
        QFETCH(int, id);
        QFETCH(QRgb, centre);
        const QImage image = LoadResImage(id);
        QCOMPARE(image.size(), QSize(50, 23));
        QCOMPARE(LoadResBitmap(id).size(), QSize(50, 23));
        // Row 11 is the exact middle of 23 rows; with 50 columns there are two middle ones, and 25
        // is the right of them.
        QCOMPARE(image.pixel(25, 11), centre);
        // Five key pixels per corner: three on the outer row, one on each of the next two.
        int keys = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 50; ++x) {
                // Folds the four corners into one by taking the distance to the nearer edge. For x
                // = 48 this is 1, so pixel (48, 0) belongs to a corner; (3, 0) has distance 3 and
                // does not.
                const int cx = std::min(x, 49 - x);
                const int cy = std::min(y, 22 - y);
                const bool corner = (cy == 0 && cx <= 2) || (cx == 0 && cy <= 2);
                const bool key = image.pixel(x, y) == kKeyColor;
                // Works in both directions, so a key-coloured pixel inside the button fails as
                // well as a missing one in a corner. The message gives its coordinates.
                QVERIFY2(key == corner, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                keys += key;
            }
        // Four corners of five pixels each.
        QCOMPARE(keys, 20);
    }

    void sidePictureAndIcon()
    {
        QCOMPARE(LoadResBitmap(kSidePicture).size(), QSize(172, 254));
        // 130 lies between ids that do have a bitmap. An unknown id gives a null image, not a
        // neighbour's or a placeholder.
        QVERIFY(LoadResImage(130).isNull());
        const QIcon icon = LoadResIcon(kIcon);
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48, 256})
            QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        QVERIFY(LoadResIcon(127).isNull());
    }

    void unknownIdsGiveEmptyResources()
    {
        QCOMPARE(LoadResString(static_cast<res::StringId>(9999)), QString());
        QVERIFY(!LoadResDialog(101).IsValid());
        const ResDialog frame = LoadResDialog(102);
        QVERIFY(frame.IsValid());
        // Callers index texts by a control's position in the layout, which works only while both
        // have the same length.
        QCOMPARE(frame.texts.size(), qsizetype(frame.layout->controls.size()));
        QCOMPARE(frame.caption, QStringLiteral("Kestrune"));
        QCOMPARE(frame.Text(3), QStringLiteral("Next >"));
        QCOMPARE(frame.Text(4242), QString());
        // kNoControlId marks controls that have no id, so it cannot pick out one of them and gives
        // an empty text.
        QCOMPARE(frame.Text(res::kNoControlId), QString());
    }

    void registeringAnotherModuleReplacesTheFirst()
    {
        QVERIFY(RegisterLanguageModule(kGermanModule));
        // The failed call still drops the German module. There is no way back to the earlier one,
        // and the built-in texts are in use again.
        QVERIFY(!RegisterLanguageModule(m_dir.filePath(QStringLiteral("nothing-here.DLL"))));
        QVERIFY(LanguageModulePath().isEmpty());
        QCOMPARE(LoadResString(res::IDS_HOME), QStringLiteral("Home"));
    }

    void playEventSound()
    {
        // The application object is shared by all tests, and init does not empty these two lists.
        App()->played.clear();
        App()->playedFlags.clear();
        QCOMPARE(App()->PlayEventSound(QStringLiteral("Open")), Application::kErrorFileNotFound);
        QVERIFY(App()->played.isEmpty());

        // The machine's settings play no part in the sound scheme.
        Put(QSettings::SystemScope, QStringLiteral("AppEvents/Schemes/Apps/Velmora40/Open/.current"),
            QStringLiteral("/sounds/system.wav"));
        QCOMPARE(App()->PlayEventSound(QStringLiteral("Open")), Application::kErrorFileNotFound);

        // From here on the scheme exists, but only with an entry for Close.
        Put(QSettings::UserScope, QStringLiteral("AppEvents/Schemes/Apps/Velmora40/Close/.current"),
            QStringLiteral("/sounds/close.wav"));
        // Asking for Open now returns 0, though nothing is played: an event without a sound is no
        // error once the scheme is there. The two calls above returned kErrorFileNotFound because
        // the user had no scheme at all.
        QCOMPARE(App()->PlayEventSound(QStringLiteral("Open")), 0);
        QVERIFY(App()->played.isEmpty());
        QCOMPARE(App()->PlayEventSound(QStringLiteral("Close"), 0x0001), 0);
        QCOMPARE(App()->played, QStringList{QStringLiteral("/sounds/close.wav")});
        // The caller's flags are kept and kSoundNoStop is added to them.
        QCOMPARE(App()->playedFlags.value(0), 0x0001u | Application::kSoundNoStop);
    }

    void preTranslateFlagSwitchesTheHook()
    {
        QCOMPARE(App()->GetPreTranslate(), 1);
        QLineEdit edit;
        edit.show();
        // The edit has to be on screen before keys are sent, so that they reach it as they would
        // from a user.
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        App()->swallowKeys = true;
        QTest::keyClick(&edit, Qt::Key_A);
        // The hook is on by default and has swallowed the "a". With the flag at 0 it is no longer
        // asked, although swallowKeys is still true, and the "b" arrives.
        QCOMPARE(edit.text(), QString());
        App()->SetPreTranslate(0);
        QTest::keyClick(&edit, Qt::Key_B);
        QCOMPARE(edit.text(), QStringLiteral("b"));
        // Both settings belong to the shared application object and would otherwise reach into the
        // tests that follow.
        App()->SetPreTranslate(1);
        App()->swallowKeys = false;
    }

    void helpOpensAtTheContextAnchor()
    {
        QCOMPARE(HelpAnchor(kHelpContextWizard), QStringLiteral("context-10"));
        QCOMPARE(QFileInfo(HelpFilePath()).fileName(), QStringLiteral("velmora.hlp"));

        HelpWindow window;
        QVERIFY(!window.Open(m_dir.filePath(QStringLiteral("missing.hlp")), 10));
        const QString help = kBinDir + QStringLiteral("/velmora.hlp");
        QVERIFY(window.Open(help, kHelpContextWizard));
        QCOMPARE(window.LoadedPath(), help);
        bool found = false;
        // Qt keeps anchor names in the character format of text fragments, so the search goes
        // through each block and its fragments and stops at the first match.
        for (QTextBlock b = window.Browser()->document()->begin(); b.isValid() && !found; b = b.next())
            for (auto it = b.begin(); !it.atEnd() && !found; ++it)
                found = it.fragment().charFormat().anchorNames().contains(HelpAnchor(kHelpContextWizard));
        QVERIFY2(found, "the help file has no topic for context 10");

        // Scrolled to the topic: in a small window the view has left the document's top.
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Open scrolled before the window had this size. The smaller size breaks the lines anew,
        // so the anchor has to be looked up again before the position is checked.
        window.Browser()->scrollToAnchor(HelpAnchor(kHelpContextWizard));
        QVERIFY(window.Browser()->verticalScrollBar()->value() > 0);

        // For a look by eye: KESTRUNE_SHOT_DIR=/tmp/shots bin/test_app
        const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR");
        // Runs only when the variable is set; an ordinary run leaves no pictures behind.
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            window.resize(620, 560);
            window.Browser()->scrollToAnchor(HelpAnchor(kHelpContextWizard));
            QVERIFY(window.grab().save(shots + QStringLiteral("/help-context-10.png")));
        }
    }

    // The language module decides Qt's own texts too: German with the module (whatever
    // the desktop's locale), English without it.
    void qtTextsFollowTheLanguageModule_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("lookIn");
        // The ampersands are part of Qt's texts, marking the shortcut letter, and have to match as
        // well.
        QTest::newRow("German") << QStringLiteral("DEU") << QStringLiteral("&Ja") << QStringLiteral("&Kopieren")
                                << QStringLiteral("Suchen in:");
        QTest::newRow("no module") << QString() << QStringLiteral("&Yes") << QStringLiteral("&Copy")
                                   << QStringLiteral("Look in:");
        QTest::newRow("module missing") << QStringLiteral("FRA") << QStringLiteral("&Yes") << QStringLiteral("&Copy")
                                        << QStringLiteral("Look in:");
    }
    void qtTextsFollowTheLanguageModule()
    {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        QFETCH(QString, copy);
        QFETCH(QString, lookIn);
        InstallGermanModule();
        PutLanguage(language.isEmpty() ? std::nullopt : std::optional(language), std::nullopt);
        // The result is not checked, because two of the three rows are meant to load no module.
        App()->LoadLanguageModule(QStringLiteral("LDravellin"));

        // The widgets are created after the module is loaded, since they take their texts from the
        // translation in force when they are built.
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);

        QLineEdit edit(QStringLiteral("text"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (const QAction* action : menu->actions())
            items << action->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(items.contains(copy), qPrintable(items.join(QLatin1Char('|'))));

        QFileDialog dialog;
        // A native dialog would have no QLabel children to search, and its texts would come from
        // the desktop instead of Qt.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY2(labels.contains(lookIn), qPrintable(labels.join(QLatin1Char('|'))));

        // Loading again without a language must also remove Qt's translation, not just the module.
        PutLanguage(std::nullopt, std::nullopt);
        App()->LoadLanguageModule(QStringLiteral("LDravellin"));
        QCOMPARE(App()->GetQtTranslationLocale(), QString());
    }

    // The help comes in the module's language from beside the module, and both
    // documents have the same topics, so every Help button finds its place in either.
    void helpIsInTheModulesLanguage()
    {
        InstallGermanModule();
        // The copy succeeds on repeated runs of the helper because InstallGermanModule has removed
        // the old help file along with the old module.
        QVERIFY(QFile::copy(kBinDir + QStringLiteral("/LanDEU/velmora.hlp"),
                            m_dir.filePath(QStringLiteral("LanDEU/velmora.hlp"))));
        const QString english = m_dir.filePath(QStringLiteral("velmora.hlp"));
        PutLanguage(QStringLiteral("DEU"), std::nullopt);
        QVERIFY(App()->LoadLanguageModule(QStringLiteral("LDravellin")));
        const QString german = App()->GetLocalizedFilePath(QStringLiteral("velmora.hlp"));
        QCOMPARE(german, m_dir.filePath(QStringLiteral("LanDEU/velmora.hlp")));

        HelpWindow window;
        QVERIFY(window.Open(german, kHelpContextWizard));
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrune-Hilfe"));
        QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("Abbrechen und Beenden")));

        PutLanguage(std::nullopt, std::nullopt);
        App()->LoadLanguageModule(QStringLiteral("LDravellin"));
        // Without a module the path points directly into the module folder. Only the path is
        // compared; the test puts no English help file there and reads it from kBinDir below.
        QCOMPARE(App()->GetLocalizedFilePath(QStringLiteral("velmora.hlp")), english);

        const QStringList englishTopics = Anchors(kBinDir + QStringLiteral("/velmora.hlp"));
        // Makes sure the list is filled: Anchors returns an empty list for an unreadable file, and
        // two empty lists would compare equal.
        QVERIFY(englishTopics.contains(HelpAnchor(kHelpContextWizard)));
        // The order counts too, so a topic moved in only one of the two documents fails here.
        QCOMPARE(Anchors(german), englishTopics);

        // For a look by eye: KESTRUNE_SHOT_DIR=/tmp/shots bin/test_app
        const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            window.resize(620, 560);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.grab().save(shots + QStringLiteral("/help-german.png")));
        }
    }

    void sharedHelpWindowBelongsToTheAskingDialog()
    {
        SetHelpFilePath(kBinDir + QStringLiteral("/velmora.hlp"));
        QWidget dialog;
        QVERIFY(ShowHelpContext(kHelpContextWizard, &dialog));
        HelpWindow* window = SharedHelpWindow();
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &dialog);
        QVERIFY(window->isVisible());
        // Asking from another dialog moves the one shared window over to it instead of opening a
        // second. As a child of other, the window is deleted with it when the test ends.
        QWidget other;
        QVERIFY(ShowHelpContext(kHelpContextWizard, &other));
        QCOMPARE(SharedHelpWindow(), window);
        QCOMPARE(window->parentWidget(), &other);
        // The path is kept outside the test object, so the test's own value is taken out again.
        SetHelpFilePath(QString());
    }

private:
    // Leaves LanDEU with the module alone. The help file is removed as well, and a test that needs
    // it copies it in afterwards.
    void InstallGermanModule()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("LanDEU")));
        QFile::remove(m_dir.filePath(QStringLiteral("LanDEU/LDravellin.DLL")));
        QFile::remove(m_dir.filePath(QStringLiteral("LanDEU/velmora.hlp")));
        QVERIFY(QFile::copy(kGermanModule, m_dir.filePath(QStringLiteral("LanDEU/LDravellin.DLL"))));
    }

    // The names of a help document's anchors, in document order.
    static QStringList Anchors(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        QStringList names;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                names << it.fragment().charFormat().anchorNames();
        return names;
    }

    // Reads the built-in picture directly from the program's resources, past any registered
    // module. The conversion matters because two QImages with the same pixels but different
    // formats do not compare equal.
    static QImage BuiltInImage(int id)
    {
        return QImage(QStringLiteral(":/kestrune/bitmaps/%1.png").arg(id)).convertToFormat(QImage::Format_RGB32);
    }

    // One folder for the whole run, deleted with the test object. Its contents are not reset
    // between tests.
    QTemporaryDir m_dir;
};

int main(int argc, char** argv)
{
    // Settings and the runtime folder go to private temporary folders before anything
    // reads them: the paths are fixed at the first QSettings.
    QTemporaryDir settingsDir;
    // Both scopes need a path of their own; with a shared one the tests for falling back from user
    // to machine would read the same file twice.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir.filePath(QStringLiteral("system")));
    qputenv("XDG_RUNTIME_DIR", settingsDir.filePath(QStringLiteral("run")).toLocal8Bit());
    QDir().mkpath(settingsDir.filePath(QStringLiteral("run")));
    // A runtime folder is expected to be open to its owner alone, and Qt checks the permissions of
    // the one named in XDG_RUNTIME_DIR.
    QFile::setPermissions(settingsDir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Created after settingsDir and so destroyed before it: the folder is still there for whatever
    // the application does with its settings on the way out.
    TestApp app(argc, argv);
    // The same two names that Scope uses; they have to be changed together.
    app.SetSettingsKey(QStringLiteral("Orvanta"));
    app.SetProfileName(QStringLiteral("Velmora40"));
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
