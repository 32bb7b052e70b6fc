// The built-in dialog templates: every dialog and wizard page of the program, with
// positions in dialog units. A language module may replace the texts (not the layout).

#include "res/DialogTemplate.h"

#include <array>

namespace kestrune::res {
namespace {

using K = ControlKind;

// Flags shared by many controls.
constexpr std::uint32_t kButton = CS_TABSTOP;
constexpr std::uint32_t kLineEdit = CS_BORDER | CS_TABSTOP | CS_AUTOHSCROLL;
// The page frame is only a picture: it never takes the focus or a click.
constexpr std::uint32_t kPageTab = CS_DISABLED;

constexpr std::string_view kShellDlg = "MS Shell Dlg";
constexpr std::string_view kSansSerif = "MS Sans Serif";

constexpr std::uint32_t kPopup = DS_CAPTION | DS_SYSMENU | DS_MODALFRAME;
constexpr std::uint32_t kPage = DS_CHILD;

// The side picture every wizard page shows on the left.
constexpr ControlTemplate kSidePicture{1002, K::StaticPicture, "", 17, 28, 115, 156, CS_NONE, 129};

// 100: About box.
constexpr std::array kAbout{
    ControlTemplate{kNoControlId, K::Icon, "", 11, 17, 20, 20, CS_NONE, 128},
    ControlTemplate{1027, K::Static, "Kestrune Version 1.0 (build %i)", 40, 10, 127, 8, CS_NOPREFIX},
    ControlTemplate{kNoControlId, K::Static, "Copyright (C) 2026 Orvanta. All rights reserved.", 40, 25, 132, 8},
    ControlTemplate{1, K::DefPushButton, "OK", 178, 7, 50, 16, kButton | CS_GROUP},
};

// 102: the wizard frame; static 1000 only marks where the pages go.
constexpr std::array kFrame{
    ControlTemplate{1000, K::Static, "Wizard Page area", 0, 0, 387, 197, CS_HIDDEN},
    ControlTemplate{1031, K::StaticFrame, "", 0, 202, 387, 1, CS_SUNKEN},
    ControlTemplate{5, K::PushButton, "Help", 7, 209, 50, 16, kButton},
    ControlTemplate{4, K::PushButton, "< Back", 214, 209, 50, 16, kButton},
    ControlTemplate{3, K::PushButton, "Next >", 272, 209, 50, 16, kButton},
    ControlTemplate{1032, K::PushButton, "Cancel", 330, 209, 50, 16, kButton},
};

// 103: page 2, template size.
constexpr std::array kPageSize{
    ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{1003, K::GroupBox, "Select", 140, 30, 229, 108},
    ControlTemplate{1004, K::RadioButton, "800 x 600", 148, 42, 128, 10, CS_GROUP | CS_TABSTOP},
    ControlTemplate{1029, K::Static,
                    "This size is suitable for displaying videos with a width of 640 pixels or smaller.\n"
                    "Larger videos will be scaled to fit.",
                    159, 53, 145, 32},
    ControlTemplate{1005, K::RadioButton, "1024 x 768", 148, 89, 128, 10},
    ControlTemplate{1028, K::Static,
                    "This size is suitable for displaying videos with a width of 800 pixels or smaller.\n"
                    "Larger videos will be scaled to fit.",
                    159, 101, 145, 32},
};

// 105: page 4, title page.
constexpr std::array kPageTitle{
    ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{1007, K::GroupBox, "Title", 139, 29, 230, 33},
    ControlTemplate{1008, K::Edit, "", 145, 42, 215, 12, kLineEdit},
    ControlTemplate{1009, K::GroupBox, "Description", 139, 66, 230, 55},
    ControlTemplate{1010, K::Edit, "", 145, 78, 215, 37,
                    CS_BORDER | CS_TABSTOP | CS_MULTILINE | CS_WANTRETURN | CS_AUTOVSCROLL | CS_VSCROLL},
    ControlTemplate{1011, K::GroupBox, "Add picture", 139, 125, 230, 60},
    ControlTemplate{1012, K::Edit, "", 145, 139, 162, 12, kLineEdit},
    ControlTemplate{1013, K::PushButton, "Browse", 314, 139, 47, 14, kButton},
    ControlTemplate{1030, K::Static, "Recommended maximum size of image is 200 x 200.\nFormat should be JPG or GIF.",
                    145, 158, 178, 21},
};

// 111: the video entry dialog of page 5 (rows in tab order).
constexpr std::array kVideoEntry{
    ControlTemplate{1020, K::DefPushButton, "OK", 86, 99, 50, 16, kButton},
    ControlTemplate{2, K::PushButton, "Cancel", 140, 99, 50, 16, kButton},
    ControlTemplate{5, K::PushButton, "Help", 7, 99, 50, 16, kButton},
    ControlTemplate{kNoControlId, K::StaticFrame, "", 0, 92, 197, 1, CS_BLACKFRAME},
    ControlTemplate{1007, K::GroupBox, "Video file", 7, 7, 183, 44},
    ControlTemplate{1009, K::GroupBox, "Video title", 7, 56, 183, 31},
    ControlTemplate{1017, K::PushButton, "Browse", 14, 32, 50, 14, kButton},
    ControlTemplate{1018, K::Edit, "", 13, 17, 169, 12, kLineEdit},
    ControlTemplate{1019, K::Edit, "", 13, 67, 169, 12, kLineEdit},
};

// 113: page 7, create website.
constexpr std::array kPageWebsite{
    ControlTemplate{1021, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{1007, K::GroupBox, "Export web site to", 139, 31, 229, 61},
    ControlTemplate{1022, K::Edit, "", 148, 47, 159, 13, kLineEdit},
    ControlTemplate{1017, K::PushButton, "Browse", 312, 47, 50, 14, kButton},
    ControlTemplate{1043, K::CheckBox, "Insert 'Get Flash Player' button in menu.", 149, 69, 204, 12, CS_TABSTOP},
};

// 116: the finished dialog.
constexpr std::array kFinished{
    ControlTemplate{1027, K::PushButton, "Open Folder", 7, 26, 61, 16, kButton},
    ControlTemplate{1026, K::PushButton, "View Project", 73, 26, 61, 16, kButton},
    ControlTemplate{1025, K::PushButton, "Upload with FTP", 142, 26, 71, 16, kButton},
    ControlTemplate{1024, K::DefPushButton, "Close", 222, 26, 50, 16, kButton},
};

// 120: the video dimensions dialog (rows in tab order).
constexpr std::array kDimensions{
    ControlTemplate{1035, K::DefPushButton, "OK", 198, 80, 50, 16, kButton},
    ControlTemplate{1037, K::Static,
                    "The dimensions (width and height) of the video file:\n%s\ncould not be determined "
                    "automatically.\nPlease specify this manually below, so that the file will be displayed "
                    "correctly.",
                    7, 7, 241, 46, CS_NOPREFIX},
    ControlTemplate{1033, K::Edit, "", 47, 58, 31, 12, kLineEdit | CS_NUMBER},
    ControlTemplate{1034, K::Edit, "", 130, 58, 31, 12, kLineEdit | CS_NUMBER},
    ControlTemplate{kNoControlId, K::Static, "Width", 16, 60, 28, 9},
    ControlTemplate{kNoControlId, K::Static, "Height", 95, 60, 29, 9},
};

// 123: page 6, save project.
constexpr std::array kPageSave{
    ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{1031, K::Static,
                    "It is recommended you save your project before exporting to HTML. This will enable you to "
                    "add videos to your menu or edit your title page later.",
                    150, 41, 172, 26},
    ControlTemplate{kNoControlId, K::StaticFrame, "", 150, 73, 216, 1, CS_SUNKEN},
    ControlTemplate{1039, K::PushButton, "Save Project", 150, 82, 58, 15, kButton},
};

// 130: the template chooser inside page 3; its window lays the two out when sized.
constexpr std::array kChooser{
    ControlTemplate{1005, K::Static, "", 0, 0, 185, 152, CS_NONE},
    ControlTemplate{1006, K::ListBox, "", 191, 0, 157, 152, CS_NOTIFY | CS_TABSTOP},
};

// 135: page 5, video list.
constexpr std::array kPageVideos{
    ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{1007, K::GroupBox, "Video title list", 140, 30, 231, 154},
    ControlTemplate{kNoControlId, K::Static, "Drag items to rearrange their order.", 149, 43, 155, 9},
    ControlTemplate{1014, K::ListBox, "", 149, 55, 153, 121,
                    CS_NOTIFY | CS_NOINTEGRALHEIGHT | CS_DISABLENOSCROLL | CS_VSCROLL | CS_BORDER | CS_TABSTOP},
    ControlTemplate{1015, K::PushButton, "Add", 312, 45, 51, 15, kButton},
    ControlTemplate{1016, K::PushButton, "Remove", 312, 63, 51, 15, kButton | CS_DISABLED},
    ControlTemplate{1017, K::PushButton, "Edit", 312, 81, 51, 15, kButton | CS_DISABLED},
};

// 136: page 3, template style; the chooser (130) is placed inside the tab frame at run time.
constexpr std::array kPageStyle{
    ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, kPageTab},
};

// 194: the part added to the picture file dialog: the standard controls' place and the preview.
constexpr std::array kImageBrowse{
    ControlTemplate{1119, K::GroupBox, "", 0, 0, 211, 170, CS_HIDDEN},
    ControlTemplate{1162, K::StaticFrame, "", 215, 23, 80, 64, CS_BLACKFRAME},
};

// 195: page 1, create or open a project.
constexpr std::array kPageProject{
    ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{1003, K::GroupBox, "Select", 140, 30, 229, 74},
    ControlTemplate{1040, K::RadioButton, "New project", 148, 42, 195, 11, CS_GROUP | CS_TABSTOP},
    ControlTemplate{1041, K::RadioButton, "Open existing project", 148, 58, 195, 11},
    ControlTemplate{1042, K::Edit, "", 160, 74, 146, 12, kLineEdit | CS_DISABLED},
    ControlTemplate{1017, K::PushButton, "Browse", 313, 74, 46, 15, kButton | CS_DISABLED},
};

constexpr std::array kDialogs{
    DialogTemplate{100, "About Kestrune", 235, 55, kPopup, kShellDlg, 8, kAbout},
    DialogTemplate{102, "Kestrune", 387, 232, kPopup, kShellDlg, 8, kFrame},
    DialogTemplate{103, "", 386, 193, kPage, kShellDlg, 8, kPageSize},
    DialogTemplate{105, "", 386, 193, kPage | DS_TRANSPARENT, kSansSerif, 8, kPageTitle},
    DialogTemplate{111, "Kestrune", 197, 119, kPopup | DS_TOOLWINDOW, kSansSerif, 8, kVideoEntry},
    DialogTemplate{113, "", 386, 193, kPage, kShellDlg, 8, kPageWebsite},
    DialogTemplate{116, "Kestrune", 279, 49, kPopup, kShellDlg, 8, kFinished},
    DialogTemplate{120, "Specify Video Dimensions", 255, 103, DS_CAPTION | DS_MODALFRAME, kSansSerif, 8, kDimensions},
    DialogTemplate{123, "", 386, 193, kPage, kShellDlg, 8, kPageSave},
    DialogTemplate{130, "", 348, 152, kPage | DS_TRANSPARENT, kShellDlg, 8, kChooser},
    DialogTemplate{135, "", 386, 193, kPage, kSansSerif, 8, kPageVideos},
    DialogTemplate{136, "", 386, 193, kPage, kShellDlg, 8, kPageStyle},
    DialogTemplate{194, "", 301, 171, DS_CHILD | DS_CLIPSIBLINGS, kSansSerif, 8, kImageBrowse},
    DialogTemplate{195, "", 386, 193, kPage, kShellDlg, 8, kPageProject},
};

} // namespace

const DialogTemplate* BuiltInDialog(int id)
{
    for (const DialogTemplate& d : kDialogs)
        if (d.id == id)
            return &d;
    return nullptr;
}

std::span<const DialogTemplate> BuiltInDialogs()
{
    return kDialogs;
}

} // namespace kestrune::res
