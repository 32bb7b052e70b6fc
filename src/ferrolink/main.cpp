// Ferrolink: publishes the site folder it is given to a saved destination. The
// wizard's finished dialog starts it with the site folder as its one argument.

#include "app/Application.h"
#include "ferrolink/FerrolinkPrompter.h"
#include "ferrolink/FerrolinkWindow.h"
#include "res/ControlIds.h"
#include "ui/Resources.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

int main(int argc, char** argv)
{
    kestrune::Application app(argc, argv);
    // The wizard's settings choose the language; Ferrolink's own keep the destinations.
    app.SetSettingsKey(QStringLiteral("Orvanta"));
    app.SetProfileName(QStringLiteral("Velmora40"));
    app.LoadLanguageModule(QStringLiteral("LDravellin"));
    app.setWindowIcon(kestrune::LoadResIcon(kestrune::res::pic::kApplicationIcon));

    const QStringList arguments = app.arguments();
    QString site = arguments.size() > 1 ? arguments.at(1) : QString();
    if (site.isEmpty())
        site = QFileDialog::getExistingDirectory(nullptr);
    if (site.isEmpty())
        return 1;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvanta"),
                       QStringLiteral("Ferrolink"));
    kestrune::ferrolink::QtFerrolinkPrompter prompter;
    kestrune::ferrolink::KeychainStore store;
    kestrune::ferrolink::FerrolinkWindow window(QDir::cleanPath(site), settings, prompter, store);
    window.exec();
    return 0;
}
