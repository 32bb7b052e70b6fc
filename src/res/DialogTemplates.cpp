// The built-in dialog templates: every dialog and wizard page of the program, with
// positions in dialog units. A language module may replace the texts (not the layout).

#include "res/DialogTemplate.h"

#include "res/ControlIds.h"

#include <array>

namespace kestrune::res {
namespace {

using K = ControlKind;

// Flags shared by many controls.
constexpr std::uint32_t kButton = CS_TABSTOP;
// Base flags of a one-line text field. OR can only add flags, so a field starts from this value
// and puts its extras on top: CS_BORDER (16), CS_TABSTOP (8) and CS_AUTOHSCROLL (128) give 152, a
// port, width or height field adds CS_NUMBER (1024) for 1176, and the project path on page 1 adds
// CS_DISABLED (1) for 153. The description field of page 4 spells out its own set instead, because
// it has several lines, scrolls vertically and does without CS_AUTOHSCROLL.
constexpr std::uint32_t kLineEdit = CS_BORDER | CS_TABSTOP | CS_AUTOHSCROLL;
// The page frame is only a picture: it never takes the focus or a click.
constexpr std::uint32_t kPageTab = CS_DISABLED;

// The rows of kDialogs store the font name as a view, which owns nothing. It stays valid because
// it points into a string literal, which lives as long as the program; a name built at run time
// could not be used here. The font also matters for the layout: a dialog unit is by definition a
// fraction of the character size of the dialog's font, so changing the name in a row can rescale
// every control of that dialog, not only its lettering.
constexpr std::string_view kShellDlg = "MS Shell Dlg";
// Used by the title page, the video entry and dimensions dialogs, the video list page and the
// picture dialog's extension; the other rows use kShellDlg. Which of the two a row names is part
// of its layout, since its positions and text widths were written down in units of that font.
// Swapping it means checking again that the captions fit their controls, for example "Remove" in a
// button 51 units wide.
constexpr std::string_view kSansSerif = "MS Sans Serif";

// Flags of a free-standing window: 2 + 4 + 8 = 14. The video entry dialog adds DS_TOOLWINDOW (16)
// and so comes to 30. The dimensions dialog does not start from this value, because it leaves out
// DS_SYSMENU and with it the close box; it lists DS_CAPTION | DS_MODALFRAME, which is 10. A flag
// added here reaches the About box, the wizard frame, the video entry, the finished dialog and the
// upload window, but not the dimensions dialog.
constexpr std::uint32_t kPopup = DS_CAPTION | DS_SYSMENU | DS_MODALFRAME;
// Flags of a template that is placed inside another window. It has no caption bar, which is why
// the rows using it leave their caption empty. The title page and the template chooser add
// DS_TRANSPARENT (32), giving 33, so that the parent's background shows through. The chooser is no
// wizard page itself but sits inside page 3, and takes the same flags. The picture dialog's
// extension is a child too, but writes DS_CHILD itself beside DS_CLIPSIBLINGS.
constexpr std::uint32_t kPage = DS_CHILD;

// The side picture every wizard page shows on the left.
constexpr ControlTemplate kSidePicture{ctl::page::kSidePicture, K::StaticPicture, "", 17, 28, 115, 156, CS_NONE,
                                       pic::kSidePicture};

// 100: About box.
constexpr std::array kAbout{
    ControlTemplate{kNoControlId, K::Icon, "", 11, 17, 20, 20, CS_NONE, pic::kApplicationIcon},
    ControlTemplate{ctl::about::kVersion, K::Static, "Kestrune Version 1.0 (build %i)", 40, 10, 127, 8, CS_NOPREFIX},
    ControlTemplate{kNoControlId, K::Static, "Copyright (C) 2026 Orvanta. All rights reserved.", 40, 25, 132, 8},
    ControlTemplate{ctl::about::kOk, K::DefPushButton, "OK", 178, 7, 50, 16, kButton | CS_GROUP},
};

// 102: the wizard frame; static 1000 only marks where the pages go.
constexpr std::array kFrame{
    ControlTemplate{ctl::frame::kPageArea, K::Static, "Wizard Page area", 0, 0, 387, 197, CS_HIDDEN},
    ControlTemplate{ctl::frame::kSeparator, K::StaticFrame, "", 0, 202, 387, 1, CS_SUNKEN},
    ControlTemplate{ctl::frame::kHelp, K::PushButton, "Help", 7, 209, 50, 16, kButton},
    ControlTemplate{ctl::frame::kBack, K::PushButton, "< Back", 214, 209, 50, 16, kButton},
    ControlTemplate{ctl::frame::kNext, K::PushButton, "Next >", 272, 209, 50, 16, kButton},
    ControlTemplate{ctl::frame::kCancel, K::PushButton, "Cancel", 330, 209, 50, 16, kButton},
};

// 103: page 2, template size.
constexpr std::array kPageSize{
    ControlTemplate{ctl::page::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{ctl::page_size::kGroup, K::GroupBox, "Select", 140, 30, 229, 108},
    ControlTemplate{ctl::page_size::k800x600, K::RadioButton, "800 x 600", 148, 42, 128, 10, CS_GROUP | CS_TABSTOP},
    ControlTemplate{ctl::page_size::k800x600Note, K::Static,
                    "This size is suitable for displaying videos with a width of 640 pixels or smaller.\n"
                    "Larger videos will be scaled to fit.",
                    159, 53, 145, 32},
    ControlTemplate{ctl::page_size::k1024x768, K::RadioButton, "1024 x 768", 148, 89, 128, 10},
    ControlTemplate{ctl::page_size::k1024x768Note, K::Static,
                    "This size is suitable for displaying videos with a width of 800 pixels or smaller.\n"
                    "Larger videos will be scaled to fit.",
                    159, 101, 145, 32},
};

// 105: page 4, title page.
constexpr std::array kPageTitle{
    ControlTemplate{ctl::page::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{ctl::title_page::kTitleGroup, K::GroupBox, "Title", 139, 29, 230, 33},
    ControlTemplate{ctl::title_page::kTitle, K::Edit, "", 145, 42, 215, 12, kLineEdit},
    ControlTemplate{ctl::title_page::kDescriptionGroup, K::GroupBox, "Description", 139, 66, 230, 55},
    ControlTemplate{ctl::title_page::kDescription, K::Edit, "", 145, 78, 215, 37,
                    CS_BORDER | CS_TABSTOP | CS_MULTILINE | CS_WANTRETURN | CS_AUTOVSCROLL | CS_VSCROLL},
    ControlTemplate{ctl::title_page::kPictureGroup, K::GroupBox, "Add picture", 139, 125, 230, 60},
    ControlTemplate{ctl::title_page::kPicture, K::Edit, "", 145, 139, 162, 12, kLineEdit},
    ControlTemplate{ctl::title_page::kBrowse, K::PushButton, "Browse", 314, 139, 47, 14, kButton},
    ControlTemplate{ctl::title_page::kPictureNote, K::Static,
                    "Recommended maximum size of image is 200 x 200.\nFormat should be JPG or GIF.", 145, 158, 178, 21},
};

// 111: the video entry dialog of page 5 (rows in tab order).
constexpr std::array kVideoEntry{
    ControlTemplate{ctl::video_entry::kOk, K::DefPushButton, "OK", 86, 99, 50, 16, kButton},
    ControlTemplate{ctl::video_entry::kCancel, K::PushButton, "Cancel", 140, 99, 50, 16, kButton},
    ControlTemplate{ctl::video_entry::kHelp, K::PushButton, "Help", 7, 99, 50, 16, kButton},
    ControlTemplate{kNoControlId, K::StaticFrame, "", 0, 92, 197, 1, CS_BLACKFRAME},
    ControlTemplate{ctl::video_entry::kFileGroup, K::GroupBox, "Video file", 7, 7, 183, 44},
    ControlTemplate{ctl::video_entry::kTitleGroup, K::GroupBox, "Video title", 7, 56, 183, 31},
    ControlTemplate{ctl::video_entry::kBrowse, K::PushButton, "Browse", 14, 32, 50, 14, kButton},
    ControlTemplate{ctl::video_entry::kFile, K::Edit, "", 13, 17, 169, 12, kLineEdit},
    ControlTemplate{ctl::video_entry::kTitle, K::Edit, "", 13, 67, 169, 12, kLineEdit},
};

// 113: page 7, create website.
constexpr std::array kPageWebsite{
    ControlTemplate{ctl::create_site::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{ctl::create_site::kGroup, K::GroupBox, "Export web site to", 139, 31, 229, 80},
    ControlTemplate{ctl::create_site::kFolder, K::Edit, "", 148, 47, 159, 13, kLineEdit},
    ControlTemplate{ctl::create_site::kBrowse, K::PushButton, "Browse", 312, 47, 50, 14, kButton},
    ControlTemplate{ctl::create_site::kGetFlash, K::CheckBox, "Insert 'Get Flash Player' button in menu.", 149, 69, 204,
                    12, CS_TABSTOP},
    // Its text is string 152, so that a language module translates it with the strings.
    ControlTemplate{ctl::create_site::kConvertVideos, K::CheckBox, "", 149, 82, 214, 12, CS_TABSTOP},
    ControlTemplate{ctl::create_site::kOfferOriginals, K::CheckBox, "Offer the original files for download", 149, 95,
                    214, 12, CS_TABSTOP},
    ControlTemplate{ctl::create_site::kLayoutGroup, K::GroupBox, "Layout of the site", 139, 116, 229, 44},
    ControlTemplate{ctl::create_site::kLayoutPages, K::RadioButton, "Pages, for phones and computers", 149, 130, 204,
                    10, CS_GROUP | CS_TABSTOP},
    ControlTemplate{ctl::create_site::kLayoutFrames, K::RadioButton, "Frames, the classic design", 149, 143, 204, 10},
};

// 116: the finished dialog.
constexpr std::array kFinished{
    ControlTemplate{ctl::finished::kOpenFolder, K::PushButton, "Open Folder", 7, 26, 61, 16, kButton},
    ControlTemplate{ctl::finished::kViewProject, K::PushButton, "View Project", 73, 26, 61, 16, kButton},
    ControlTemplate{ctl::finished::kUpload, K::PushButton, "Upload...", 142, 26, 71, 16, kButton},
    ControlTemplate{ctl::finished::kClose, K::DefPushButton, "Close", 222, 26, 50, 16, kButton},
};

// 120: the video dimensions dialog (rows in tab order).
constexpr std::array kDimensions{
    ControlTemplate{ctl::dimensions::kOk, K::DefPushButton, "OK", 198, 80, 50, 16, kButton},
    ControlTemplate{ctl::dimensions::kMessage, K::Static,
                    "The dimensions (width and height) of the video file:\n%s\ncould not be determined "
                    "automatically.\nPlease specify this manually below, so that the file will be displayed "
                    "correctly.",
                    7, 7, 241, 46, CS_NOPREFIX},
    ControlTemplate{ctl::dimensions::kWidth, K::Edit, "", 47, 58, 31, 12, kLineEdit | CS_NUMBER},
    ControlTemplate{ctl::dimensions::kHeight, K::Edit, "", 130, 58, 31, 12, kLineEdit | CS_NUMBER},
    ControlTemplate{kNoControlId, K::Static, "Width", 16, 60, 28, 9},
    ControlTemplate{kNoControlId, K::Static, "Height", 95, 60, 29, 9},
};

// 123: page 6, save project.
constexpr std::array kPageSave{
    ControlTemplate{ctl::page::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{ctl::save_project::kNote, K::Static,
                    "It is recommended you save your project before exporting to HTML. This will enable you to "
                    "add videos to your menu or edit your title page later.",
                    150, 41, 172, 26},
    ControlTemplate{kNoControlId, K::StaticFrame, "", 150, 73, 216, 1, CS_SUNKEN},
    // Wide enough for the German caption with air beside it.
    ControlTemplate{ctl::save_project::kSave, K::PushButton, "Save Project", 150, 82, 66, 15, kButton},
};

// 130: the template chooser inside page 3; its window lays the two out when sized.
constexpr std::array kChooser{
    ControlTemplate{ctl::chooser::kPreview, K::Static, "", 0, 0, 185, 152, CS_NONE},
    ControlTemplate{ctl::chooser::kList, K::ListBox, "", 191, 0, 157, 152, CS_NOTIFY | CS_TABSTOP},
};

// 135: page 5, video list.
constexpr std::array kPageVideos{
    ControlTemplate{ctl::page::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{ctl::video_list::kGroup, K::GroupBox, "Video title list", 140, 30, 231, 154},
    ControlTemplate{kNoControlId, K::Static, "Drag items to rearrange their order.", 149, 43, 155, 9},
    ControlTemplate{ctl::video_list::kList, K::ListBox, "", 149, 55, 153, 121,
                    CS_NOTIFY | CS_NOINTEGRALHEIGHT | CS_DISABLENOSCROLL | CS_VSCROLL | CS_BORDER | CS_TABSTOP},
    ControlTemplate{ctl::video_list::kAdd, K::PushButton, "Add", 312, 45, 51, 15, kButton},
    ControlTemplate{ctl::video_list::kRemove, K::PushButton, "Remove", 312, 63, 51, 15, kButton | CS_DISABLED},
    ControlTemplate{ctl::video_list::kEdit, K::PushButton, "Edit", 312, 81, 51, 15, kButton | CS_DISABLED},
};

// 136: page 3, template style; the chooser (130) is placed inside the tab frame at run time.
constexpr std::array kPageStyle{
    ControlTemplate{ctl::page::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
};

// 194: the part added to the picture file dialog: the standard controls' place and the preview.
constexpr std::array kImageBrowse{
    ControlTemplate{ctl::picture_browse::kStandardArea, K::GroupBox, "", 0, 0, 211, 170, CS_HIDDEN},
    ControlTemplate{ctl::picture_browse::kPreview, K::StaticFrame, "", 215, 23, 80, 64, CS_BLACKFRAME},
};

// 195: page 1, create or open a project.
constexpr std::array kPageProject{
    ControlTemplate{ctl::page::kTab, K::TabControl, "", 7, 7, 372, 186, kPageTab},
    kSidePicture,
    ControlTemplate{ctl::create_or_open::kGroup, K::GroupBox, "Select", 140, 30, 229, 74},
    ControlTemplate{ctl::create_or_open::kNewProject, K::RadioButton, "New project", 148, 42, 195, 11,
                    CS_GROUP | CS_TABSTOP},
    ControlTemplate{ctl::create_or_open::kOpenExisting, K::RadioButton, "Open existing project", 148, 58, 195, 11},
    ControlTemplate{ctl::create_or_open::kPath, K::Edit, "", 160, 74, 146, 12, kLineEdit | CS_DISABLED},
    ControlTemplate{ctl::create_or_open::kBrowse, K::PushButton, "Browse", 313, 74, 46, 15, kButton | CS_DISABLED},
};

// 200: Ferrolink, the upload tool's window. The empty statics for the saved destinations
// and the protocol become drop-down lists, the one above the status lines a progress bar.
constexpr std::array kFerrolink{
    ControlTemplate{ctl::ferrolink::kSiteFolderLabel, K::Static, "Site folder:", 7, 9, 56, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kSiteFolder, K::Static, "", 65, 9, 248, 8, CS_NOPREFIX},
    ControlTemplate{ctl::ferrolink::kDestinationGroup, K::GroupBox, "Destination", 7, 22, 306, 160, CS_NONE},
    ControlTemplate{ctl::ferrolink::kSavedLabel, K::Static, "Saved:", 14, 38, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kSaved, K::Static, "", 58, 36, 136, 12, CS_NONE},
    ControlTemplate{ctl::ferrolink::kSave, K::PushButton, "Save", 198, 35, 52, 14, kButton},
    ControlTemplate{ctl::ferrolink::kDelete, K::PushButton, "Delete", 254, 35, 52, 14, kButton},
    ControlTemplate{ctl::ferrolink::kNameLabel, K::Static, "Name:", 14, 54, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kName, K::Edit, "", 58, 52, 100, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kProtocolLabel, K::Static, "Protocol:", 164, 54, 36, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kProtocol, K::Static, "", 202, 52, 104, 12, CS_NONE},
    ControlTemplate{ctl::ferrolink::kHostLabel, K::Static, "Server:", 14, 70, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kHost, K::Edit, "", 58, 68, 160, 12, kLineEdit},
    // Room for the default port's placeholder, "990 (Standard)" too.
    ControlTemplate{ctl::ferrolink::kPortLabel, K::Static, "Port:", 224, 70, 24, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kPort, K::Edit, "", 250, 68, 56, 12, kLineEdit | CS_NUMBER},
    ControlTemplate{ctl::ferrolink::kUserLabel, K::Static, "User:", 14, 86, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kUser, K::Edit, "", 58, 84, 100, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kPasswordLabel, K::Static, "Password:", 164, 86, 36, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kPassword, K::Edit, "", 202, 84, 104, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kFolderLabel, K::Static, "Folder:", 14, 102, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kFolder, K::Edit, "", 58, 100, 248, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kKeyFileLabel, K::Static, "Key file:", 14, 118, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kKeyFile, K::Edit, "", 58, 116, 190, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kBrowseKey, K::PushButton, "Browse", 254, 115, 52, 14, kButton},
    ControlTemplate{ctl::ferrolink::kEndpointLabel, K::Static, "Endpoint:", 14, 134, 42, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kEndpoint, K::Edit, "", 58, 132, 150, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kRegionLabel, K::Static, "Region:", 214, 134, 30, 8, CS_NONE},
    ControlTemplate{ctl::ferrolink::kRegion, K::Edit, "", 246, 132, 60, 12, kLineEdit},
    ControlTemplate{ctl::ferrolink::kRemember, K::CheckBox, "Remember the password in the keyring", 14, 150, 290, 10,
                    CS_TABSTOP},
    ControlTemplate{ctl::ferrolink::kRemoveDeleted, K::CheckBox,
                    "Remove files from the server that are no longer in the site", 14, 164, 290, 10, CS_TABSTOP},
    ControlTemplate{ctl::ferrolink::kFieldHelp, K::Static, "", 7, 186, 306, 24, CS_NOPREFIX},
    ControlTemplate{ctl::ferrolink::kProgress, K::Static, "", 7, 214, 306, 10, CS_NONE},
    ControlTemplate{ctl::ferrolink::kCurrentFile, K::Static, "", 7, 228, 306, 8, CS_NOPREFIX},
    ControlTemplate{ctl::ferrolink::kCounts, K::Static, "", 7, 238, 306, 8, CS_NOPREFIX},
    ControlTemplate{ctl::ferrolink::kTest, K::PushButton, "Test Connection", 7, 252, 70, 16, kButton},
    ControlTemplate{ctl::ferrolink::kPublish, K::DefPushButton, "Publish", 81, 252, 60, 16, kButton},
    ControlTemplate{ctl::ferrolink::kCancel, K::PushButton, "Cancel", 145, 252, 50, 16, kButton | CS_DISABLED},
    ControlTemplate{ctl::ferrolink::kClose, K::PushButton, "Close", 263, 252, 50, 16, kButton},
};

// Rows must stand in ascending id order, because BuiltInDialogs hands out the table as it is and
// promises that order; nothing here sorts or checks it, so a new dialog goes to its place by id.
// The array takes its length from the rows, which works only while each one is written as a
// DialogTemplate. The last member of a row is a view of a control array above, valid because those
// arrays have static storage. Wizard pages are 386 x 193 units, to fit the frame's page area of
// 387 x 197.
constexpr std::array kDialogs{
    DialogTemplate{dlg::kAbout, "About Kestrune", 235, 55, kPopup, kShellDlg, 8, kAbout},
    DialogTemplate{dlg::kWizardFrame, "Kestrune", 387, 232, kPopup, kShellDlg, 8, kFrame},
    DialogTemplate{dlg::kPageSizePage, "", 386, 193, kPage, kShellDlg, 8, kPageSize},
    DialogTemplate{dlg::kTitlePage, "", 386, 193, kPage | DS_TRANSPARENT, kSansSerif, 8, kPageTitle},
    DialogTemplate{dlg::kVideoEntry, "Kestrune", 197, 119, kPopup | DS_TOOLWINDOW, kSansSerif, 8, kVideoEntry},
    DialogTemplate{dlg::kCreateSitePage, "", 386, 193, kPage, kShellDlg, 8, kPageWebsite},
    DialogTemplate{dlg::kFinished, "Kestrune", 279, 49, kPopup, kShellDlg, 8, kFinished},
    DialogTemplate{dlg::kVideoDimensions, "Specify Video Dimensions", 255, 103, DS_CAPTION | DS_MODALFRAME, kSansSerif,
                   8, kDimensions},
    DialogTemplate{dlg::kSaveProjectPage, "", 386, 193, kPage, kShellDlg, 8, kPageSave},
    DialogTemplate{dlg::kTemplateChooser, "", 348, 152, kPage | DS_TRANSPARENT, kShellDlg, 8, kChooser},
    DialogTemplate{dlg::kVideoListPage, "", 386, 193, kPage, kSansSerif, 8, kPageVideos},
    DialogTemplate{dlg::kTemplatePage, "", 386, 193, kPage, kShellDlg, 8, kPageStyle},
    DialogTemplate{dlg::kPictureBrowse, "", 301, 171, DS_CHILD | DS_CLIPSIBLINGS, kSansSerif, 8, kImageBrowse},
    DialogTemplate{dlg::kCreateOrOpenPage, "", 386, 193, kPage, kShellDlg, 8, kPageProject},
    DialogTemplate{dlg::kFerrolink, "Ferrolink", 320, 274, kPopup, kShellDlg, 8, kFerrolink},
};

} // namespace

// Compares the id with one row after another, which is cheap for a table this short. With the ids
// noted above the control arrays, 102 fails on the first row (100) and returns the second, the
// wizard frame. The result points into the constant table: it stays valid for the whole run, two
// calls with the same id give the same address, and the caller must not delete it. Texts cannot be
// replaced through it, so a translation has to be applied to a copy or while the widgets are
// built.
const DialogTemplate* BuiltInDialog(int id)
{
    // The loop variable has to be a reference, because its address is what the function returns.
    // Were it a copy, the pointer would refer to a local object that is gone once the function
    // ends. The first match wins, so a second row with an id already in use would compile but
    // could not be reached through this function, though BuiltInDialogs would still list it.
    for (const DialogTemplate& d : kDialogs)
        if (d.id == id)
            return &d;
    // Reached only after all rows were compared: the search makes no use of the ascending order
    // and does not stop early, so 101 is also checked against the rows behind 102. An unknown id
    // is an ordinary result here, neither logged nor thrown, and the caller must test the pointer
    // before using it. DialogTemplate::Find answers a missing control in the same way.
    return nullptr;
}

// Gives access to the whole table for code that walks through all dialogs, with windows and child
// pages mixed as their ids fall. The elements are the same objects BuiltInDialog points to, so
// addresses from both functions can be compared. Their controls are reached through the view
// inside each element, without another lookup. The order comes from the rows of kDialogs alone, so
// a row in the wrong place there breaks the promise made for this function.
std::span<const DialogTemplate> BuiltInDialogs()
{
    // The array converts to a span, which is just a pointer and a length, so no template is
    // copied. Returning it is sound only because kDialogs has static storage; a span of a local
    // array would dangle as soon as the function returned. The length follows the table, so a row
    // added there appears here without any change.
    return kDialogs;
}

} // namespace kestrune::res
