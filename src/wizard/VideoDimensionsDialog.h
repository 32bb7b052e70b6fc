#pragma once
// Asks for a video's width and height when the file does not tell them. It cannot be
// cancelled: it closes only with two whole numbers from 1 to 2000.

#include <QString>

#include "ui/GradientDialog.h"
#include "ui/Prompter.h"

namespace kestrune {

class VideoDimensionsDialog final : public GradientDialog
{
    Q_OBJECT
public:
    VideoDimensionsDialog(Prompter& prompter, QWidget* parent = nullptr);

    int m_width = 0;
    int m_height = 0;
    QString m_fileName;

    // Takes both fields with their range checks; the first bad one is reported, gets
    // the focus, and the dialog stays open.
    void OnOK();

    static constexpr int kMinValue = 1;
    static constexpr int kMaxValue = 2000;

public slots:
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool TakeField(int id, int& value);
    Prompter& m_prompter;
    QString m_format;
};

} // namespace kestrune
