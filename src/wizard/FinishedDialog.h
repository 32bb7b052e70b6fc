#pragma once
// Shown after the site is written: open the folder, view the site, upload it, or close.

#include "ui/GradientDialog.h"

class QLabel;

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

    // `folder`: where the site was written, named in the line above the buttons.
    explicit FinishedDialog(const QString& folder = {}, QWidget* parent = nullptr);

    QString MessageText() const;

public slots:
    void reject() override { done(kOpenFolder); }

private:
    QLabel* m_message = nullptr;
};

} // namespace kestrune
