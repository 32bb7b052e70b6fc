#pragma once
// The application: settings location and profile, language module, help file, then
// the wizard frame run modally for the whole program.

#include <QStringList>

#include <string>

#include "app/Application.h"

namespace kestrune {

// The command line as one project path: the words after the program name joined by
// single blanks, then every blank and double quote cut from the end and then from the
// start. Inner blanks and quotes stay; nothing splits the path.
std::string ProjectPathFromCommandLine(const QStringList& argumentsAfterProgram);
std::string TrimCommandLine(const std::string& commandLine);

class KestruneApp final : public Application
{
    Q_OBJECT
public:
    KestruneApp(int& argc, char** argv);

    // The start-up sequence and the wizard's modal run; returns the exit code.
    int Run();
};

} // namespace kestrune
