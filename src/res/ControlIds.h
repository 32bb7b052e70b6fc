#pragma once
// The ids of the dialog templates and of the controls in them, by name. The numbers are
// those a language module's translated templates carry, so they never change; a number
// may mean different controls in different templates, hence one namespace per template.

namespace kestrune::res {

namespace dlg {
inline constexpr int kAbout = 100;
inline constexpr int kWizardFrame = 102;
inline constexpr int kPageSizePage = 103;
inline constexpr int kTitlePage = 105;
inline constexpr int kVideoEntry = 111;
inline constexpr int kCreateSitePage = 113;
inline constexpr int kFinished = 116;
inline constexpr int kVideoDimensions = 120;
inline constexpr int kSaveProjectPage = 123;
inline constexpr int kTemplateChooser = 130;
inline constexpr int kVideoListPage = 135;
inline constexpr int kTemplatePage = 136;
inline constexpr int kPictureBrowse = 194;
inline constexpr int kCreateOrOpenPage = 195;
inline constexpr int kFerrolink = 200; // the upload tool's window
} // namespace dlg

// Pictures the templates show.
namespace pic {
inline constexpr int kApplicationIcon = 128;
inline constexpr int kSidePicture = 129;
// The four faces of a bitmap button.
inline constexpr int kButtonDisabled = 131;
inline constexpr int kButtonHover = 132;
inline constexpr int kButtonNormal = 133;
inline constexpr int kButtonPressed = 134;
} // namespace pic

namespace ctl {

// Every wizard page: the tab frame with the page title and the picture on the left.
namespace page {
inline constexpr int kTab = 1001;
inline constexpr int kSidePicture = 1002;
} // namespace page

namespace about {
inline constexpr int kOk = 1;
inline constexpr int kVersion = 1027;
} // namespace about

namespace frame {
inline constexpr int kNext = 3;
inline constexpr int kBack = 4;
inline constexpr int kHelp = 5;
inline constexpr int kPageArea = 1000; // marks where the pages go
inline constexpr int kSeparator = 1031;
inline constexpr int kCancel = 1032;
} // namespace frame

namespace create_or_open {
inline constexpr int kGroup = 1003;
inline constexpr int kBrowse = 1017;
inline constexpr int kNewProject = 1040;
inline constexpr int kOpenExisting = 1041;
inline constexpr int kPath = 1042;
} // namespace create_or_open

namespace page_size {
inline constexpr int kGroup = 1003;
inline constexpr int k800x600 = 1004;
inline constexpr int k1024x768 = 1005;
inline constexpr int k1024x768Note = 1028;
inline constexpr int k800x600Note = 1029;
} // namespace page_size

namespace title_page {
inline constexpr int kTitleGroup = 1007;
inline constexpr int kTitle = 1008;
inline constexpr int kDescriptionGroup = 1009;
inline constexpr int kDescription = 1010;
inline constexpr int kPictureGroup = 1011;
inline constexpr int kPicture = 1012;
inline constexpr int kBrowse = 1013;
inline constexpr int kPictureNote = 1030;
} // namespace title_page

namespace video_list {
inline constexpr int kGroup = 1007;
inline constexpr int kList = 1014;
inline constexpr int kAdd = 1015;
inline constexpr int kRemove = 1016;
inline constexpr int kEdit = 1017;
} // namespace video_list

namespace save_project {
inline constexpr int kNote = 1031;
inline constexpr int kSave = 1039;
} // namespace save_project

namespace create_site {
inline constexpr int kGroup = 1007;
inline constexpr int kBrowse = 1017;
inline constexpr int kTab = 1021; // this page's tab frame has an id of its own
inline constexpr int kFolder = 1022;
inline constexpr int kGetFlash = 1043;
inline constexpr int kConvertVideos = 1050;
inline constexpr int kOfferOriginals = 1051;
inline constexpr int kLayoutGroup = 1052;
inline constexpr int kLayoutPages = 1053;
inline constexpr int kLayoutFrames = 1054;
} // namespace create_site

namespace chooser {
inline constexpr int kPreview = 1005;
inline constexpr int kList = 1006;
} // namespace chooser

namespace video_entry {
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 5;
inline constexpr int kFileGroup = 1007;
inline constexpr int kTitleGroup = 1009;
inline constexpr int kBrowse = 1017;
inline constexpr int kFile = 1018;
inline constexpr int kTitle = 1019;
inline constexpr int kOk = 1020;
} // namespace video_entry

namespace finished {
inline constexpr int kClose = 1024;
inline constexpr int kUpload = 1025;
inline constexpr int kViewProject = 1026;
inline constexpr int kOpenFolder = 1027;
} // namespace finished

namespace dimensions {
inline constexpr int kWidth = 1033;
inline constexpr int kHeight = 1034;
inline constexpr int kOk = 1035;
inline constexpr int kMessage = 1037;
} // namespace dimensions

namespace picture_browse {
inline constexpr int kStandardArea = 1119;
inline constexpr int kPreview = 1162;
} // namespace picture_browse

namespace ferrolink {
inline constexpr int kSiteFolderLabel = 1201;
inline constexpr int kSiteFolder = 1202;
inline constexpr int kDestinationGroup = 1203;
inline constexpr int kSavedLabel = 1204;
inline constexpr int kSaved = 1205; // a drop-down list
inline constexpr int kSave = 1206;
inline constexpr int kDelete = 1207;
inline constexpr int kNameLabel = 1208;
inline constexpr int kName = 1209;
inline constexpr int kProtocolLabel = 1210;
inline constexpr int kProtocol = 1211; // a drop-down list
inline constexpr int kHostLabel = 1212;
inline constexpr int kHost = 1213;
inline constexpr int kPortLabel = 1214;
inline constexpr int kPort = 1215;
inline constexpr int kUserLabel = 1216;
inline constexpr int kUser = 1217;
inline constexpr int kPasswordLabel = 1218;
inline constexpr int kPassword = 1219;
inline constexpr int kFolderLabel = 1220;
inline constexpr int kFolder = 1221;
inline constexpr int kKeyFileLabel = 1222;
inline constexpr int kKeyFile = 1223;
inline constexpr int kBrowseKey = 1224;
inline constexpr int kEndpointLabel = 1225;
inline constexpr int kEndpoint = 1226;
inline constexpr int kRegionLabel = 1227;
inline constexpr int kRegion = 1228;
inline constexpr int kRemember = 1229;
inline constexpr int kRemoveDeleted = 1230;
inline constexpr int kProgress = 1231; // a progress bar
inline constexpr int kCurrentFile = 1232;
inline constexpr int kCounts = 1233;
inline constexpr int kTest = 1234;
inline constexpr int kPublish = 1235;
inline constexpr int kCancel = 1236;
inline constexpr int kClose = 1237;
inline constexpr int kFieldHelp = 1238; // a line of help on the field that has the focus
} // namespace ferrolink

} // namespace ctl
} // namespace kestrune::res
