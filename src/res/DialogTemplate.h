#pragma once
// Dialog templates as data: every dialog's controls with id, kind, text, position in
// dialog units and style flags. The GUI's dialog builder turns one into widgets; the
// tables themselves never depend on Qt.

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrune::res {

enum class ControlKind : std::uint8_t
{
    Static,        // static text
    StaticPicture, // static showing a bitmap (bitmapId)
    StaticFrame,   // static drawn as a frame (black frame, etched or sunken line)
    GroupBox,
    PushButton,
    DefPushButton, // the template's default button
    CheckBox,      // checks itself when clicked
    RadioButton,
    Edit,
    ListBox,
    TabControl,
    Icon, // static showing an icon (bitmapId holds the icon id)
};

// Style flags, a union of the window, static, edit, list box and button styles the
// templates use. Kinds ignore flags that do not concern them.
enum ControlStyle : std::uint32_t
{
    CS_NONE = 0,
    CS_DISABLED = 1u << 0, // disabled in the template
    CS_HIDDEN = 1u << 1,   // not visible
    CS_GROUP = 1u << 2,    // starts a group (radio buttons)
    CS_TABSTOP = 1u << 3,
    CS_BORDER = 1u << 4,
    CS_MULTILINE = 1u << 5,        // edit: several lines
    CS_WANTRETURN = 1u << 6,       // edit: Enter starts a new line
    CS_AUTOHSCROLL = 1u << 7,      // edit: scrolls horizontally
    CS_AUTOVSCROLL = 1u << 8,      // edit: scrolls vertically
    CS_VSCROLL = 1u << 9,          // vertical scroll bar
    CS_NUMBER = 1u << 10,          // edit: digits only
    CS_NOTIFY = 1u << 11,          // list box / static: notifies its parent
    CS_DISABLENOSCROLL = 1u << 12, // list box: scroll bar always shown
    CS_NOINTEGRALHEIGHT = 1u << 13,
    CS_NOPREFIX = 1u << 14,   // static: '&' shown as it is
    CS_SUNKEN = 1u << 15,     // static frame: sunken/etched line
    CS_BLACKFRAME = 1u << 16, // static frame: black rectangle
    CS_CENTER = 1u << 17,     // static: centred text
    CS_RIGHT = 1u << 18,      // static: right-aligned text
    CS_READONLY = 1u << 19,   // edit
};

// The id of a control the program never addresses (a label, a separator line). Several
// controls of one template may carry it; every other id is unique within its template.
inline constexpr int kNoControlId = -1;

struct ControlTemplate
{
    int id;
    ControlKind kind;
    std::string_view text;
    int x, y, cx, cy; // dialog units
    std::uint32_t style = CS_NONE;
    int bitmapId = 0; // StaticPicture / Icon
};

// Dialog-level flags.
enum DialogStyle : std::uint32_t
{
    DS_NONE = 0,
    DS_CHILD = 1u << 0,   // child template placed inside another window (wizard pages)
    DS_CAPTION = 1u << 1, // caption bar
    DS_SYSMENU = 1u << 2, // system menu (and the close box)
    DS_MODALFRAME = 1u << 3,
    DS_TOOLWINDOW = 1u << 4,  // small caption bar
    DS_TRANSPARENT = 1u << 5, // shows the parent's background
    DS_CLIPSIBLINGS = 1u << 6,
};

struct DialogTemplate
{
    int id;
    std::string_view caption;
    int cx, cy; // dialog units
    std::uint32_t style;
    std::string_view fontName; // 8-point "MS Shell Dlg" or "MS Sans Serif"
    int fontPointSize;
    std::span<const ControlTemplate> controls;

    // The control with this id, or nullptr.
    const ControlTemplate* Find(int controlId) const
    {
        for (const ControlTemplate& c : controls)
            if (c.id == controlId)
                return &c;
        return nullptr;
    }
};

// The built-in template with this id, or nullptr.
const DialogTemplate* BuiltInDialog(int id);

// Every built-in template, in ascending id order.
std::span<const DialogTemplate> BuiltInDialogs();

} // namespace kestrune::res
