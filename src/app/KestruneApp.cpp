#include "app/KestruneApp.h"

#include "ui/HelpViewer.h"
#include "ui/Prompter.h"
#include "wizard/WizardFrame.h"

namespace kestrune {

std::string TrimCommandLine(const std::string& commandLine)
{
    const auto cut = [](char c) { return c == ' ' || c == '"'; };
    size_t end = commandLine.size();
    while (end > 0 && cut(commandLine[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && cut(commandLine[begin]))
        ++begin;
    return commandLine.substr(begin, end - begin);
}

std::string ProjectPathFromCommandLine(const QStringList& argumentsAfterProgram)
{
    return TrimCommandLine(argumentsAfterProgram.join(QLatin1Char(' ')).toStdString());
}

KestruneApp::KestruneApp(int& argc, char** argv) : Application(argc, argv) {}

int KestruneApp::Run()
{
    // The profile must be set before the language module is looked up under it.
    SetSettingsKey(QStringLiteral("Orvanta"));
    SetProfileName(QStringLiteral("Velmora40"));
    LoadLanguageModule(QStringLiteral("LDravellin"));
    // The help file goes by its name alone, beside the program or, translated, beside
    // the language module.
    SetHelpFilePath(GetLocalizedFilePath(QStringLiteral("velmora.hlp")));

    QtPrompter prompter;
    QtLauncher launcher;
    WizardFrame frame(prompter, launcher);
    frame.onHelp = [](QWidget* asker) { ShowHelpContext(kHelpContextWizard, asker); };
    frame.SetCommandLinePath(ProjectPathFromCommandLine(arguments().mid(1)));
    frame.exec();
    return 0;
}

} // namespace kestrune
