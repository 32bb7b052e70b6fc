#pragma once
// The markers of the design templates that more than one page writer of src/site
// fills or removes, so that the writers agree on them. A marker only one writer
// knows stays beside its code. Not for use outside src/site.

namespace kestrune {
namespace sitewriter {

// The block repeated once per video in a menu.
inline constexpr const char* kButtonBegin = "_BUTTON_BLOCK_BEGIN_";
inline constexpr const char* kButtonEnd = "_BUTTON_BLOCK_END_";
// The Get Flash Player button, kept only when a page needs the plug-in.
inline constexpr const char* kGetFlashBegin = "_GET_FLASH_BUTTON_BLOCK_BEGIN_";
inline constexpr const char* kGetFlashEnd = "_GET_FLASH_BUTTON_BLOCK_END_";
// The project's picture, kept only when the project names one.
inline constexpr const char* kImageBegin = "_IMAGE_BLOCK_BEGIN_";
inline constexpr const char* kImageEnd = "_IMAGE_BLOCK_END_";
// The web-sized copy's file name in an embed template.
inline constexpr const char* kPlayableFileName = "_INSERT_PLAYABLE_FILE_NAME_";
// The Flash movies' control bar, copied beside them from the video's folder.
inline constexpr const char* kControlBar = "ctrlbar.swf";

} // namespace sitewriter
} // namespace kestrune
