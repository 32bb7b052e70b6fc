#pragma once
// The small dialog that takes one video entry: the file (typed or browsed) and its title.
// Browse may also pick several files at once: the dialog then closes at once and the
// caller makes one entry of each.

#include <functional>
#include <string>
#include <vector>

#include "ui/GradientDialog.h"
#include "ui/Prompter.h"

namespace kestrune {

class VideoEntryDialog final : public GradientDialog
{
    Q_OBJECT
public:
    explicit VideoEntryDialog(Prompter& prompter, QWidget* parent = nullptr);

    // Preset before the run, read after an accepted one.
    std::string m_videoFile;
    std::string m_videoTitle;
    // Filled when Browse picked more than one file (the dialog was then accepted without
    // the checks of OK: the files come from the file dialog); empty otherwise.
    std::vector<std::string> m_pickedFiles;
    std::function<void(QWidget* asker)> onHelp;

    // OK: the file must exist (message 111), then the title must not be empty (112).
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateData(bool fromControls);
    void OnBrowse();
    Prompter& m_prompter;
};

} // namespace kestrune
