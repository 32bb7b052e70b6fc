#pragma once
// The About box: template 100, the version line with the build number filled in.

#include "ui/GradientDialog.h"

namespace kestrune {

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
