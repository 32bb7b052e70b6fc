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

#include "media/VideoFilePropReader.h"
#include "site/SiteReporter.h"

#include <cstdint>
#include <string>

namespace kestrune {

class Project;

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
};

// The wizard's last step in one call: message 117 for an empty folder, 116 when it
// cannot be created, question 115 when it is not empty (No ends the run), the folder
// created, then WriteVideoPages and WriteSiteFrames. False after any failure or No.
bool BuildSite(const Project& project, const std::string& destFolder, SiteContext& ctx);

// Adds up the bytes the two writers will copy (videos, "ctrlbar.swf" files, picture,
// frameset twice, support files) into ctx.bytesTotal and marks the context planned.
void PlanSiteBytes(const Project& project, SiteContext& ctx);

// Player pages: for each video in list order, the copy D + MakeVideoCopyName, the
// "ctrlbar.swf" beside a Flash movie, the size (probe of the copy, or the reporter's
// answer), and the page D + MakeVideoPageName from the embed template. Messages: 128
// missing video, 119 a copy or page that cannot be written, 120 a bad embed template.
bool WriteVideoPages(const Project& project, const std::string& destFolder, SiteContext& ctx);

// Frame pages, title page, "index.htm" and "default.htm", picture and support files.
// False without a message when the project names no template; otherwise messages 119
// and 120 as for the player pages.
bool WriteSiteFrames(const Project& project, const std::string& destFolder, SiteContext& ctx);

// File names in D of video entry index whose source path is videoFile.
// "C:/Clips/Intro.avi", 0 -> "Intro_0.htm" and "Intro_0.avi"; "clip", 3 -> "clip_3.htm"
// and "clip_3". Only the index is formatted; the name is taken literally.
std::string MakeVideoPageName(const std::string& videoFile, int index);
std::string MakeVideoCopyName(const std::string& videoFile, int index);

enum class VideoKind
{
    MediaPlayer, // AVI, WMV and anything else
    Flash,       // "swf"
    Gif,         // "gif"
};

// By the text after the path's last ".", without regard to case.
VideoKind VideoKindOf(const std::string& videoPath);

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
