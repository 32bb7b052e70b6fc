// Player pages: each video copied into the site (or its browser-playable copy made),
// its size found, and its page written from the shared embed template, standalone in
// the frames layout or inside the design's page in the page layout.
#include "site/SiteWriterParts.h"

#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "base/PosixFile.h"
#include "base/WebText.h"
#include "project/Project.h"
#include "site/Captions.h"
#include "site/PageLayout.h"
#include "site/SiteNames.h"
#include "site/TemplateMarkers.h"
#include "site/TemplateText.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace kestrune {
namespace {

using namespace sitewriter;

constexpr const char* kPlayerWidth = "_INSERT_PLAYER_WIDTH_";
constexpr const char* kPlayerHeight = "_INSERT_PLAYER_HEIGHT_";
constexpr const char* kVideoWidth = "_INSERT_VIDEO_WIDTH_";
constexpr const char* kVideoHeight = "_INSERT_VIDEO_HEIGHT_";
constexpr const char* kVideoFileName = "_INSERT_VIDEO_FILE_NAME_";
constexpr const char* kPosterFileName = "_INSERT_POSTER_FILE_NAME_";
constexpr const char* kPlayableBegin = "_PLAYABLE_BLOCK_BEGIN_";
constexpr const char* kPlayableEnd = "_PLAYABLE_BLOCK_END_";
constexpr const char* kOriginalBegin = "_ORIGINAL_PLAYER_BLOCK_BEGIN_";
constexpr const char* kOriginalEnd = "_ORIGINAL_PLAYER_BLOCK_END_";
constexpr const char* kDownloadBegin = "_DOWNLOAD_BLOCK_BEGIN_";
constexpr const char* kDownloadEnd = "_DOWNLOAD_BLOCK_END_";
constexpr const char* kCaptionTracks = "_INSERT_CAPTION_TRACKS_";

// Media Player's control bar below the picture.
constexpr int kMediaPlayerControlsHeight = 46;

// A converted copy is never larger than this (either way round): see FfmpegCommand.
constexpr int kCopyLongSide = 1920;
constexpr int kCopyShortSide = 1080;

// One player page on its way: what it needs once its video's copy is known.
struct PlayerPage
{
    int index = 0;
    std::string source;    // the video's path, separators native
    std::string videoFile; // as the project names it
    std::string path;      // the page in D
    std::string text;      // the embed template as read
    std::string copyName;  // the original's name in D
    bool originalCopied = false;
    VideoDimensions display; // the picture's own size, for the page's fitting rules
    VideoDimensions player;  // the fitted player size of the first release
    std::string playableName;
    std::string posterName;
    std::string tracks; // the <track> elements of its subtitles
    CopyMethod method = CopyMethod::Encode;
    size_t request = 0;
};

VideoDimensions FitInside(VideoDimensions size, int longSide, int shortSide)
{
    if (size.width <= 0 || size.height <= 0)
        return size;
    const bool landscape = size.width >= size.height;
    const double w = landscape ? longSide : shortSide;
    const double h = landscape ? shortSide : longSide;
    const double factor = std::min({1.0, w / size.width, h / size.height});
    if (factor >= 1.0)
        return size;
    return {std::max(2, static_cast<int>(size.width * factor) & ~1),
            std::max(2, static_cast<int>(size.height * factor) & ~1)};
}

// The page text once it is known whether the playable copy is there.
std::string FillPlayerPage(const PlayerPage& page, bool playable, const Project& project, const SiteContext& ctx)
{
    std::string text = page.text;
    std::string playableName = page.playableName;
    std::string posterName = page.posterName;
    if (playable) {
        RemoveBlockMarkers(text, kPlayableBegin, kPlayableEnd);
        RemoveFirstBlock(text, kOriginalBegin, kOriginalEnd);
    } else {
        if (!RemoveFirstBlock(text, kPlayableBegin, kPlayableEnd)) {
            // Placeholders outside a block: the original is the best there is to name.
            playableName = page.copyName;
            posterName.clear();
        }
        RemoveBlockMarkers(text, kOriginalBegin, kOriginalEnd);
    }
    if (page.originalCopied)
        RemoveBlockMarkers(text, kDownloadBegin, kDownloadEnd);
    else
        RemoveFirstBlock(text, kDownloadBegin, kDownloadEnd);

    VideoDimensions display = page.display;
    if (playable && page.method == CopyMethod::Encode)
        display = FitInside(display, kCopyLongSide, kCopyShortSide);
    const SiteReporter& reporter = *ctx.reporter;
    const std::string title = project.GetVideoTitle(page.index);
    FillPlaceholders(text,
                     {{kPlayerWidth, std::to_string(page.player.width)},
                      {kPlayerHeight, std::to_string(page.player.height)},
                      {kVideoWidth, std::to_string(display.width)},
                      {kVideoHeight, std::to_string(display.height)},
                      {kVideoFileName, FileNameUrl(page.copyName)},
                      {kPlayableFileName, FileNameUrl(playableName)},
                      {kPosterFileName, posterName.empty() ? std::string() : FileNameUrl(posterName)},
                      {"_INSERT_PLAYER_TITLE_", EscapeHtml(title)},
                      {"_INSERT_PAGE_TITLE_", EscapeHtml(PageTitleText(title, project.TitleText))},
                      {kCaptionTracks, page.tracks},
                      {"_INSERT_DOWNLOAD_ORIGINAL_TEXT_", EscapeHtml(reporter.StringText(res::IDS_DOWNLOAD_ORIGINAL))},
                      {"_INSERT_DOWNLOAD_VIDEO_TEXT_", EscapeHtml(reporter.StringText(res::IDS_DOWNLOAD_VIDEO))},
                      {"_INSERT_CANNOT_PLAY_TEXT_", EscapeHtml(reporter.StringText(res::IDS_CANNOT_PLAY_HERE))}});
    return text;
}

bool WritePlayerPage(const PlayerPage& page, bool playable, const Project& project, const SiteContext& ctx,
                     const PageLayoutTemplate* layout)
{
    std::string text = FillPlayerPage(page, playable, project, ctx);
    if (layout)
        text = ComposeVideoPage(*layout, project, ctx, page.index, PlayerPart(text));
    return WritePageFile(page.path, text, *ctx.reporter);
}

// Waits for the playable copies, reporting their progress; false when cancelled.
bool WaitForPlayableCopies(SiteContext& ctx, const std::vector<PlayerPage>& pending)
{
    using namespace std::chrono_literals;
    while (!ctx.playable->Wait(100ms)) {
        if (Cancelled(ctx))
            return StopCancelled(ctx);
        const std::vector<PlayableStatus> status = ctx.playable->Status();
        // The step names what the time goes to: the videos being encoded, else those
        // whose streams are only copied with the index moved first, else the posters.
        enum Group
        {
            kEncoding,
            kQuick,
            kPosters,
            kGroups
        };
        std::vector<const PlayerPage*> groups[kGroups];
        for (const PlayerPage& page : pending) {
            if (page.request >= status.size())
                continue;
            const PlayableStatus& s = status[page.request];
            if (s.step == PlayableStep::Poster)
                groups[kPosters].push_back(&page);
            else if (s.step == PlayableStep::Converting)
                groups[page.method == CopyMethod::MoveIndexToFront ? kQuick : kEncoding].push_back(&page);
        }
        CopyProgress step;
        int named = kEncoding;
        while (named < kPosters && groups[named].empty())
            ++named;
        step.step = named == kPosters ? BuildStep::Poster : BuildStep::Convert;
        step.quickCopy = named == kQuick;
        for (const PlayerPage* page : groups[named]) {
            step.file += (step.file.empty() ? "" : ", ") + page->copyName;
            step.videos.push_back(page->index);
        }
        step.bytesDone = ctx.bytesDone;
        step.bytesTotal = std::max(ctx.bytesTotal, ctx.bytesDone);
        FillWork(ctx, step);
        ctx.reporter->Progress(step);
    }
    return !Cancelled(ctx) || StopCancelled(ctx);
}

// The subtitles beside the video as WebVTT files in D, and their tracks. A file that
// is no subtitles is left out and listed for the warning after the run; only one
// that cannot be written stops the run.
bool WriteSubtitles(SiteContext& ctx, const std::string& dest, PlayerPage& page)
{
    SiteReporter& reporter = *ctx.reporter;
    const std::string unnamed = reporter.StringText(res::IDS_SUBTITLES);
    for (const SubtitleFile& file : FindSubtitleFiles(page.source)) {
        std::string bytes;
        bool more = false;
        const FileDescriptor fd = OpenRegularFileForReading(file.path);
        std::optional<std::string> vtt;
        if (fd.IsOpen() && ReadAll(fd.Get(), kMaxSubtitleBytes, bytes, &more) && !more)
            vtt = ToWebVtt(bytes);
        if (!vtt) {
            ctx.badSubtitles.push_back(file.path);
            continue;
        }
        const std::string name = MakeSubtitleName(page.source, page.index, file.language);
        if (!WritePageFile(dest + name, *vtt, reporter))
            return false;
        page.tracks += SubtitleTrack(name, file.language, SubtitleLabel(file.language, unnamed), page.tracks.empty());
    }
    return true;
}

bool CopyOriginal(SiteContext& ctx, const std::string& dest, PlayerPage& page)
{
    // A page that plays a copy that is not there would be a broken site reported as a
    // success.
    if (!CopyIntoSite(ctx, page.source, dest + page.copyName, page.copyName)) {
        ShowFileError(*ctx.reporter, res::IDS_FILE_WRITE_ERROR, dest + page.copyName);
        return false;
    }
    page.originalCopied = true;
    return true;
}

} // namespace

int MaxPlayerWidth(int pageWidth)
{
    return pageWidth == 800 ? 600 : 800;
}

VideoDimensions ProposedVideoSize(int pageWidth)
{
    const int width = pageWidth == 800 ? 800 : 1024;
    return {width, static_cast<int>(width / 4.0 * 3.0)};
}

VideoDimensions FitPlayerSize(VideoDimensions size, int pageWidth, VideoKind kind)
{
    const int limit = MaxPlayerWidth(pageWidth);
    if (size.width > limit) {
        // The factor is kept in single precision and the product taken in double:
        // 720 x 480 on an 800-wide page gives 600 x 399, not 600 x 400.
        const float factor = static_cast<float>(static_cast<double>(limit) / size.width);
        size.width = limit;
        size.height = static_cast<int>(static_cast<double>(size.height) * static_cast<double>(factor));
    }
    if (kind == VideoKind::MediaPlayer)
        size.height =
            size.height > INT_MAX - kMediaPlayerControlsHeight ? INT_MAX : size.height + kMediaPlayerControlsHeight;
    return size;
}

bool WriteVideoPages(const Project& project, const std::string& destFolder, SiteContext& ctx)
{
    if (!ctx.reporter)
        return false;
    SiteReporter& reporter = *ctx.reporter;
    // Callers pass the folder with its separator; a missing one is not a reason to
    // write beside the folder instead of into it.
    const std::string dest = AppendSeparator(destFolder);
    const std::string templates = TemplatesFolderOf(ctx);
    const int pageWidth = project.GetPageWidth();
    if (!ctx.planned)
        ctx.bytesTotal += VideoBytes(project, ctx);
    ctx.videosTotal = project.GetVideoCount();

    // In the page layout every player page is a page of the design.
    PageLayoutTemplate layoutTemplate;
    const PageLayoutTemplate* layout = nullptr;
    if (project.Layout == SiteLayout::Pages && project.GetVideoCount() > 0) {
        if (!ReadPageLayoutTemplate(templates, project.TemplateName, reporter, layoutTemplate))
            return false;
        layout = &layoutTemplate;
    }

    std::vector<PlayerPage> pending;
    // A run that fails half-way leaves no conversion running behind it.
    struct StopConversionsOnFailure
    {
        PlayableCopyMaker* maker;
        bool done = false;
        ~StopConversionsOnFailure()
        {
            if (maker && !done)
                maker->Cancel();
        }
    } guard{ctx.playable};
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        if (Cancelled(ctx))
            return StopCancelled(ctx);
        PlayerPage page;
        page.index = i;
        page.videoFile = project.GetVideoFile(i);
        page.source = MakeSeparatorsNative(page.videoFile);
        if (!FileExists(page.source)) {
            // A folder of a video's name is there, so "could not be found" would mislead.
            reporter.ShowMessage(FolderExists(page.source) ? res::IDS_VIDEO_IS_FOLDER : res::IDS_VIDEO_NOT_FOUND,
                                 page.videoFile, MessageIcon::Error);
            return false;
        }
        page.copyName = MakeVideoCopyName(page.source, i);
        page.path = dest + MakeVideoPageName(page.source, i);
        if (!ReadTemplateFile(EmbedTemplatePath(templates, page.source), page.text, reporter))
            return false;

        const std::optional<CopyMethod> method = WantedPlayableCopy(ctx, page.source, page.text);
        const bool converting = method && ctx.playable->MissingProgram().empty();
        if (method && !converting)
            ctx.missingProgram = ctx.playable->MissingProgram();
        // Without the option, the original of a converted video stays out of the site;
        // it is copied after all should its conversion fail.
        if ((!converting || project.OfferOriginals) && !CopyOriginal(ctx, dest, page))
            return false;

        const VideoKind kind = VideoKindOf(page.source);
        if (kind == VideoKind::Flash) {
            // The control bar is optional: only one that exists and cannot be copied
            // is an error.
            const std::string controlBar = ControlBarBeside(page.source);
            if (FileExists(controlBar) && !CopyIntoSite(ctx, controlBar, dest + kControlBar, kControlBar)) {
                ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + kControlBar);
                return false;
            }
        }

        VideoFilePropReader probe;
        if (probe.ReadDimensions(page.originalCopied ? dest + page.copyName : page.source))
            page.display = probe.GetDimensions();
        else
            page.display = reporter.AskVideoDimensions(page.source, ProposedVideoSize(pageWidth));
        page.player = FitPlayerSize(page.display, pageWidth, kind);
        if (page.text.find(kCaptionTracks) != std::string::npos && !WriteSubtitles(ctx, dest, page))
            return false;

        if (converting) {
            // The conversion runs in the background while the next videos are copied;
            // the page is written once it is known whether it succeeded.
            page.playableName = MakePlayableCopyName(page.source, i);
            page.posterName = MakePosterName(page.source, i);
            page.method = *method;
            PlayableRequest request;
            request.source = page.source;
            request.videoOut = dest + page.playableName;
            request.posterOut = dest + page.posterName;
            request.label = page.copyName;
            request.method = *method;
            page.request = ctx.playable->Add(request);
            ctx.conversionWeights.resize(std::max(ctx.conversionWeights.size(), page.request + 1), 0);
            ctx.conversionWeights[page.request] = ConversionWeight(page.source, *method);
            pending.push_back(std::move(page));
            continue;
        }
        if (!WritePlayerPage(page, false, project, ctx, layout))
            return false;
        ++ctx.videosDoneWithoutCopy;
    }

    if (pending.empty()) {
        guard.done = true;
        return true;
    }
    if (!WaitForPlayableCopies(ctx, pending))
        return false;
    guard.done = true;
    const std::vector<PlayableStatus> status = ctx.playable->Status();
    for (PlayerPage& page : pending) {
        const PlayableStatus& result = status.at(page.request);
        const bool playable = result.step == PlayableStep::Done;
        if (!playable) {
            ctx.unplayable.emplace_back(page.videoFile, result.message);
            if (!page.originalCopied && !CopyOriginal(ctx, dest, page))
                return false;
        }
        if (!WritePlayerPage(page, playable, project, ctx, layout))
            return false;
    }
    return true;
}

} // namespace kestrune
