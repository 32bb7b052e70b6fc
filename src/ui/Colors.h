#pragma once
// Colours as the dialogs describe them: 0x00BBGGRR values written RGB(r, g, b), and the
// fixed 3-D system colours the owner-drawn controls paint with.

#include <QColor>

#include <cstdint>

namespace kestrune {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline QColor ToQColor(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The classic 3-D scheme; fixed so that every screen shows the same frames.
namespace syscolor {
constexpr COLORREF BtnHighlight = RGB(255, 255, 255);
constexpr COLORREF BtnShadow = RGB(128, 128, 128);
constexpr COLORREF DkShadow3D = RGB(64, 64, 64);
constexpr COLORREF BtnText = RGB(0, 0, 0);
constexpr COLORREF GrayText = RGB(128, 128, 128);
} // namespace syscolor

// The transparent colour of the button bitmaps.
constexpr COLORREF kButtonKeyColour = RGB(12, 255, 0);

} // namespace kestrune
