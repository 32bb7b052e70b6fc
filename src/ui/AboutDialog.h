#pragma once
// The About box: template 100, the version line with the build number filled in.

#include "ui/GradientDialog.h"

namespace kestrune {

// The program's build number, shown in the About box.
inline constexpr int kBuildNumber = 13;

class AboutDialog : public GradientDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    void OnInitDialog() override;
};

// The version line: the template text with its "%i" replaced by the build number.
QString FormatVersionLine(const QString& format, int buildNumber);

} // namespace kestrune
