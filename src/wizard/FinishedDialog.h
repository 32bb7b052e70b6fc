#pragma once
// Shown after the site is written: open the folder, view the site, upload it, or close.
// The first three leave the dialog open, so that a user can look at the site and then
// upload it; Close ends it.

#include "ui/GradientDialog.h"

#include <functional>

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

    // Open Folder, View Project and Upload call this with their result code and the
    // dialog stays; without a handler they end the dialog with that code.
    std::function<void(int action)> onAction;

public slots:
    void reject() override { done(kOpenFolder); }

private:
    QLabel* m_message = nullptr;
};

} // namespace kestrune
