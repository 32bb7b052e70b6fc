#pragma once
// The pieces the site writers share, for the files of src/site that make one site:
// names (SiteNames.cpp), planning, weights and copies (SitePlan.cpp), player pages
// (PlayerPages.cpp), frame pages (FramePages.cpp), the page layout (PageLayout.cpp),
// the emulator copy (FlashEmulatorCopy.cpp). Not for use outside src/site.

#include "convert/PlayableCopies.h"
#include "site/SiteWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune {
namespace sitewriter {

// The templates folder the run reads, with its separator.
std::string TemplatesFolderOf(const SiteContext& ctx);

// Whether Cancel was pressed; StopCancelled stops the conversions, marks the context
// cancelled and answers false, for `return StopCancelled(ctx);`.
bool Cancelled(const SiteContext& ctx);
bool StopCancelled(SiteContext& ctx);

// The work fields of a progress step, the conversions included.
void FillWork(const SiteContext& ctx, CopyProgress& step);

// One copy into the site, its bytes counted into the run's progress. Says nothing.
bool CopyIntoSite(SiteContext& ctx, const std::string& source, const std::string& dest, const std::string& name);

// The "ctrlbar.swf" in a Flash movie's folder, found without regard to case.
std::string ControlBarBeside(const std::string& videoFile);

// The embed template of a video, found in the templates folder (empty when missing).
std::string EmbedTemplatePath(const std::string& templates, const std::string& videoFile);

// Whether a page made from this embed template text can play a playable copy.
bool TemplateTakesPlayableCopy(const std::string& text);

// Whether the run asks for a playable copy of this video, and how.
std::optional<CopyMethod> WantedPlayableCopy(const SiteContext& ctx, const std::string& source,
                                             const std::string& templateText);

// A conversion's share of the run's work.
std::uint64_t ConversionWeight(const std::string& source, CopyMethod method);

// Bytes the player pages copy (videos, control bars), and those the rest of the site
// copies (picture, start pages, design files, emulator), for the progress plan.
std::uint64_t VideoBytes(const Project& project, const SiteContext& ctx);
std::uint64_t DesignBytes(const Project& project, const std::string& templates, const SiteContext& ctx);

// The files of the design copied into a site of this layout: support files of T
// without the thumbnail and preview (the wizard's pictures of the design), without the
// other layout's page template and style sheet, and without the icon (copied as
// "favicon.ico").
std::vector<std::string> DesignFilesForLayout(const std::string& templates, const std::string& name, SiteLayout layout);
// T + "_favicon.ico" in the templates folder, or empty when the design has none.
std::string DesignIcon(const std::string& templates, const std::string& name);
inline constexpr const char* kSiteIconName = "favicon.ico";
inline constexpr const char* kPageTemplateSuffix = "_page.htm";
inline constexpr const char* kPageStyleSuffix = "_page.css";
inline constexpr const char* kFavIconSuffix = "_favicon.ico";

// The emulator's bytes and its copy into D + "ruffle/", both only for a site with a
// Flash movie; source maps are left out (nothing in a site reads them).
std::uint64_t FlashEmulatorBytes(const Project& project, const std::string& templates);
bool CopyFlashEmulator(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx);

// T + suffix found in the templates folder; empty when T could name something outside it.
std::string FrameTemplatePath(const std::string& templates, const std::string& name, const char* suffix);
// Reads it, or shows message 120 naming the template and answers false.
bool ReadFrameTemplate(const std::string& templates, const std::string& name, const char* suffix,
                       SiteReporter& reporter, std::string& path, std::string& text);

// The frames layout: side, top and title frames, "index.htm" and "default.htm".
bool WriteFramePages(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx);

// The title page's picture copied into D under its file name; false after message 119.
// Answers the name in pictureName (empty when the project has no picture).
bool CopyTitlePicture(const Project& project, const std::string& dest, SiteContext& ctx, std::string& pictureName);

// Every placeholder of values replaced in one pass: text a value brings in is never
// searched again, so a title that holds a placeholder's name stays as typed.
void FillPlaceholders(std::string& text, const std::vector<std::pair<std::string, std::string>>& values);

} // namespace sitewriter
} // namespace kestrune
