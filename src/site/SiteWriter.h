#pragma once
// The two writers that make a site in a destination folder D (ending in a
// separator): WriteVideoPages copies the videos and writes one player page each,
// WriteSiteFrames writes the frame pages and the title page and copies the frameset,
// the picture and the template's support files. Each shows its own error through the
// context's reporter and answers false at the first failure; files written before a
// failure stay in D.
//
// A typical run (the create website page, kestrune-cli build):
//     SiteContext ctx;
//     ctx.reporter = &reporter;
//     ctx.insertGetFlashButton = project.IsGetFlashButtonWanted();
//     BuildSite(project, project.GetDestinationFolder(), ctx);

#include "base/FileKinds.h"
#include "media/VideoFilePropReader.h"
#include "project/Project.h"
#include "site/SiteNames.h"
#include "site/SiteReporter.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

class PlayableCopyMaker;

struct SiteContext
{
    // Templates folder with a trailing separator; empty means GetTemplatesFolder().
    std::string templatesFolder;
    // Must be set: every message, question and progress step goes here.
    SiteReporter* reporter = nullptr;
    // The Get Flash Player option, Project::IsGetFlashButtonWanted().
    bool insertGetFlashButton = false;

    // Progress over the whole run, kept by the writers. PlanSiteBytes fills the total
    // up front (BuildSite does); a writer that finds it unplanned adds its own part.
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
    bool planned = false;

    // Browser-playable copies: for each video that browsers cannot play as it is, and
    // whose embed template has the playable-copy placeholders, the maker makes
    // PAGE.play.mp4 and PAGE.poster.jpg beside the page, and the page plays them. Null:
    // no copies, every page as the template's plain player.
    PlayableCopyMaker* playable = nullptr;
    // Set from another thread to stop the run at once: conversions are killed, their
    // temporary files removed, and nothing more is written. The writers then answer
    // false without a message and set cancelled.
    const std::atomic<bool>* cancel = nullptr;
    bool cancelled = false;

    // Left by the writers: the program that copies needed and that is missing (empty
    // when none was), and the videos (as the project names them) whose copy failed, with
    // the reason. Their pages use the plain player.
    std::string missingProgram;
    std::vector<std::pair<std::string, std::string>> unplayable;
    // Subtitle files beside the videos that are no subtitles (their paths); their
    // videos' pages go without them.
    std::vector<std::string> badSubtitles;

    // The project's videos, and those done without a playable copy; kept by the writers
    // for CopyProgress::videosDone (the copies count once they finish).
    int videosTotal = 0;
    int videosDoneWithoutCopy = 0;

    // Conversion work, in the units of CopyProgress::workTotal; kept by the writers.
    std::uint64_t workPlanned = 0;
    std::vector<std::uint64_t> conversionWeights; // per request of the maker
};

// The wizard's last step in one call: message 117 for an empty folder, 116 when it
// cannot be created, question 115 when it is not empty (No ends the run), the folder
// created, then WriteVideoPages and WriteSiteFrames. False after any failure or No.
bool BuildSite(const Project& project, const std::string& destFolder, SiteContext& ctx);

// Adds up the bytes the two writers will copy (videos, "ctrlbar.swf" files, picture,
// frameset twice, support files) into ctx.bytesTotal, and the conversions' weight into
// ctx.workPlanned, and marks the context planned.
void PlanSiteBytes(const Project& project, SiteContext& ctx);

// After a run that succeeded: one warning naming the missing conversion program, one
// listing the videos whose playable copy failed, and one listing the subtitle files
// left out. Nothing when there is none of these.
void ReportConversionProblems(const SiteContext& ctx);

// Player pages: for each video in list order, the copy D + MakeVideoCopyName, the
// "ctrlbar.swf" beside a Flash movie, the size (probe of the copy, or the reporter's
// answer), the subtitles beside it as D + MakeSubtitleName (when its embed template
// takes caption tracks), and the page D + MakeVideoPageName from the embed template. Messages: 128
// missing video, 119 a copy or page that cannot be written, 120 a bad embed template.
bool WriteVideoPages(const Project& project, const std::string& destFolder, SiteContext& ctx);

// The pages other than the player pages, in the project's layout: the frame pages,
// title page and frameset as "index.htm" and "default.htm" (frames), or the home page
// under both names (pages); then the picture, the design's files and the icon. False
// without a message when the project names no template; otherwise messages 119 and
// 120 as for the player pages.
bool WriteSiteFrames(const Project& project, const std::string& destFolder, SiteContext& ctx);

// 600 on an 800-wide page, 800 otherwise.
int MaxPlayerWidth(int pageWidth);

// What the dimensions question proposes: the page width by three quarters of it.
VideoDimensions ProposedVideoSize(int pageWidth);

// The player size of a video of that size: a width above MaxPlayerWidth becomes the
// maximum, the height scaled by the same factor (rounded to single precision, the
// product truncated); never enlarged. Media Player videos get 46 more in height for
// the player's controls.
VideoDimensions FitPlayerSize(VideoDimensions size, int pageWidth, VideoKind kind);

} // namespace kestrune
