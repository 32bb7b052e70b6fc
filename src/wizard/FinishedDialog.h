#pragma once
// Shown after the site is written: open the folder, view the site, upload it, or close.

#include "ui/GradientDialog.h"

namespace kestrune {

class FinishedDialog final : public GradientDialog
{
    Q_OBJECT
public:
    // Result codes; Esc and the close box give kOpenFolder, as the platform's cancel code.
    enum Result
    {
        kClose = 1,
        kOpenFolder = 2,
        kViewProject = 3,
        kUpload = 4
    };

    explicit FinishedDialog(QWidget* parent = nullptr);

public slots:
    void reject() override { done(kOpenFolder); }
};

} // namespace kestrune
