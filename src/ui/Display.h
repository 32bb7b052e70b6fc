#pragma once
// What the controls ask of the screen: colour depth (the 256-colour test), resolution
// (dialog layout normalisation) and the dialog font. Tests pin the first two.

#include <QFont>

namespace kestrune {

// Bits per pixel of the primary screen, or the value set by OverrideScreenColourDepth.
int ScreenColourDepth();
// 0 removes the override.
void OverrideScreenColourDepth(int depth);
// True on a screen of 256 colours or fewer: the dialogs keep the plain look there.
bool IsLowColourScreen();

// Logical dots per inch of the primary screen, or the overridden values.
int ScreenDpiX();
int ScreenDpiY();
// 0, 0 removes the override.
void OverrideScreenDpi(int dpiX, int dpiY);

// The dialog font of the templates: the named face at the given size, DejaVu Sans where
// that face does not exist. The variable-pitch font the owner-drawn controls paint their
// captions with is the same 8-point font.
QFont DialogFont(const QString& face = QStringLiteral("MS Shell Dlg"), int pointSize = 8);

} // namespace kestrune
