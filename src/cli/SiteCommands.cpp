// kestrune-cli build and templates: the wizard's last step without a window.

#include "base/AsciiText.h"
#include "base/TextFormat.h"
#include "cli/Commands.h"
#include "convert/FfmpegCopyMaker.h"
#include "convert/TimeLeft.h"

#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "res/StringTable.h"
#include "site/PageChecks.h"
#include "site/SiteReporter.h"
#include "site/SiteWriter.h"
#include "site/TemplateCatalogue.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kestrune::cli {
namespace {

constexpr const char* kTool = "kestrune-cli";

void PrintError(const std::string& text)
{
    std::cerr << kTool << ": " << text << '\n';
}

// The argument goes into the message's "%s"; a message without such a place simply drops it.
void PrintMessage(res::StringId stringId, const std::string& arg)
{
    PrintError(FillArguments(res::BuiltInString(stringId), {arg}));
}

// Holds the command line as typed. Empty strings and a zero job count mean "not given", which lets
// RunBuild tell an override from the project's own setting.
struct BuildOptions
{
    std::string project;
    std::string dest;
    std::string templates;
    std::string size;
    bool flashButton = false;
    bool overwrite = false;
    bool quiet = false;
    bool noConvert = false;
    bool progress = false; // the progress line even when standard error is no terminal
    int jobs = 0;
    std::string layout;    // "pages" or "frames"; empty keeps the project's
    std::string originals; // "yes" or "no"; empty keeps the project's
};

// What a failed build leaves behind: only what this run added. A destination that did
// not exist goes as a whole; in one that did, every path that was not there before is
// removed (folders with what is in them), and whatever was there stays, even where the
// run wrote over it, since its old content is gone either way.
class BuildUndo
{
public:
    // Records the state before the build, so it has to be constructed before BuildSite writes
    // anything. TakeBack later compares the disk with this record.
    explicit BuildUndo(const std::string& dest)
    {
        m_dest = std::filesystem::path(dest).lexically_normal();
        // A path ending in a separator has an empty last part: "/srv/site/" becomes "/srv/site".
        // Without this the climb below would start from the folder's own trailing slash.
        if (m_dest.filename().empty())
            m_dest = m_dest.parent_path();
        std::error_code ec;
        // symlink_status looks at the entry itself and not at its target, so a link that points
        // nowhere still counts as there before and is not removed as the build's work.
        m_existed = std::filesystem::exists(std::filesystem::symlink_status(m_dest, ec));
        if (!m_existed) {
            // The build makes the missing folders above the destination too.
            m_created = m_dest;
            // Climbs while the parent is missing too. For /srv/a/b/site with only /srv present it
            // stops at /srv/a, so removing that one folder takes back the whole chain.
            while (m_created.has_relative_path() && m_created.parent_path() != m_created &&
                   !std::filesystem::exists(std::filesystem::symlink_status(m_created.parent_path(), ec)))
                m_created = m_created.parent_path();
            return;
        }
        // Something that is not a folder leaves the record empty. The walk in TakeBack then fails
        // on it at once, and nothing is removed.
        if (!std::filesystem::is_directory(m_dest, ec))
            return;
        // Links to folders are recorded but not entered, so files outside the destination do not
        // get into the record. Paths are stored relative to the destination, the same form
        // TakeBack looks up.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_dest, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            m_before.insert(it->path().lexically_relative(m_dest).string());
    }

    // True when anything was removed.
    bool TakeBack() const
    {
        std::error_code ec;
        if (!m_existed) {
            // Asked before removing, because a build can fail before it makes any folder. The
            // answer is then false and the user is not told of an undo that did not happen.
            const bool created = std::filesystem::exists(std::filesystem::symlink_status(m_created, ec));
            std::filesystem::remove_all(m_created, ec);
            return created;
        }
        // The paths are gathered first and removed afterwards, since deleting entries in the
        // middle of a walk would disturb the iterator.
        std::vector<std::filesystem::path> added;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_dest, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Present before the run, so it stays. The walk still goes into such a folder, because
            // new files may lie between old ones.
            if (m_before.count(it->path().lexically_relative(m_dest).string()))
                continue;
            // If the build added "img" with "img/a.png" inside, only "img" is listed, and
            // remove_all takes the rest with it. A link is removed as a link; its target stays.
            added.push_back(it->path());
            // A new folder goes with everything in it: no need to look inside.
            if (it->is_directory(ec) && !it->is_symlink(ec))
                it.disable_recursion_pending();
        }
        for (const std::filesystem::path& path : added)
            std::filesystem::remove_all(path, ec);
        return !added.empty();
    }

private:
    std::filesystem::path m_dest;
    std::filesystem::path m_created; // the topmost folder the build will make
    // Chooses between the two ways of undoing: one whole folder when false, a comparison with
    // m_before when true.
    bool m_existed = false;
    std::set<std::string> m_before;
};

// Messages on standard error, questions answered from the command line, progress as
// one rewritten line when standard error is a terminal.
class CliReporter : public SiteReporter
{
public:
    // --progress shows the line even with --quiet or without a terminal; otherwise it needs a
    // terminal and no --quiet. The options are held by reference and must outlive the reporter.
    CliReporter(const BuildOptions& options, std::optional<VideoDimensions> size)
        : m_options(options), m_size(size),
          m_showProgress(options.progress || (!options.quiet && ::isatty(STDERR_FILENO) == 1))
    {
    }

    ~CliReporter() override { EndProgressLine(); }

    // Closes an open progress line, so that what follows starts on its own line.
    void EndProgressLine()
    {
        // Ends the line with a break, so the last percentage stays readable above the message that
        // follows. The flag prevents empty lines when no progress is open.
        if (m_lineOpen) {
            std::cerr << '\n';
            m_lineOpen = false;
        }
    }

    void ShowFileError(res::StringId stringId, const std::string& path) override
    {
        EndProgressLine();
        PrintMessage(stringId, path);
    }

    void ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon) override
    {
        EndProgressLine();
        PrintMessage(stringId, arg);
    }

    // Nothing is read from the user here. The one question that can be answered with yes is the
    // one about a folder that is not empty, and only with --overwrite; any other is printed and
    // answered with no.
    bool AskYesNo(res::StringId stringId, const std::string& arg) override
    {
        if (stringId == res::IDS_FOLDER_NOT_EMPTY && m_options.overwrite)
            return true;
        EndProgressLine();
        if (stringId == res::IDS_FOLDER_NOT_EMPTY)
            PrintError("the folder '" + arg +
                       "' is not empty and existing files may be overwritten; give --overwrite to build into it");
        else
            PrintMessage(stringId, arg);
        return false;
    }

    // A size from --size replaces the proposed one for each video that cannot be read. --quiet
    // hides the note but does not change the answer.
    VideoDimensions AskVideoDimensions(const std::string& file, VideoDimensions proposed) override
    {
        const VideoDimensions answer = m_size.value_or(proposed);
        if (!m_options.quiet) {
            EndProgressLine();
            PrintError("the size of '" + file + "' could not be read; using " + std::to_string(answer.width) + "x" +
                       std::to_string(answer.height) + " (see --size)");
        }
        return answer;
    }

    void Progress(const CopyProgress& step) override
    {
        if (!m_showProgress)
            return;
        // Work units are used when a total is known, bytes otherwise. Both values test the same
        // field, so a count of work is never divided by a total of bytes.
        const std::uint64_t done = step.workTotal ? step.workDone : step.bytesDone;
        const std::uint64_t total = step.workTotal ? step.workTotal : step.bytesTotal;
        // Capping done at total keeps the figure at 100 or below, even if a step reports more than
        // was planned. A total of zero means nothing is left to do and shows as 100; 300 of 1200
        // gives 25.
        const int percent = total == 0 ? 100 : static_cast<int>(std::min(done, total) * 100 / total);
        const char* what = step.step == BuildStep::Convert  ? "converting "
                           : step.step == BuildStep::Poster ? "poster of "
                                                            : "";
        std::string left;
        // Updated before the test for an unchanged line, so the estimate also learns from steps
        // that are not drawn. No estimate, or one below a second, leaves the text out.
        if (const auto seconds = m_timeLeft.Update(step.workDone, step.workTotal, step.bytesDone, step.bytesTotal,
                                                   TimeLeftEstimate::Clock::now()))
            left = FormatTimeLeft(*seconds);
        const std::string line = (left.empty() ? std::string() : left + " left  ") + what + step.file;
        // Many reports change nothing visible. The comparison covers the whole text, time left
        // included, so a new estimate is drawn even while the percentage stands still.
        if (percent == m_lastPercent && line == m_lastFile)
            return;
        m_lastPercent = percent;
        m_lastFile = line;
        // The percentage is padded to three places, "[  7%]", "[ 42%]", "[100%]", so the text
        // behind it does not jump.
        std::cerr << "\r\033[K["
                  << (percent < 10    ? "  "
                      : percent < 100 ? " "
                                      : "")
                  << percent << "%] " << line << std::flush;
        m_lineOpen = true;
    }

private:
    const BuildOptions& m_options;
    std::optional<VideoDimensions> m_size;
    bool m_showProgress;
    TimeLeftEstimate m_timeLeft;
    bool m_lineOpen = false;
    // No real percentage is -1, so the first report is drawn even at 0.
    int m_lastPercent = -1;
    std::string m_lastFile;
};

// Gives nothing for text that is not a size; the caller turns that into a usage error.
std::optional<VideoDimensions> ParseSize(const std::string& text)
{
    int width = 0;
    int height = 0;
    char x = 0;
    char rest = 0;
    // Exactly three conversions must succeed. "640x480" gives three, "640" gives one, and
    // "640x480px" gives four, because the last one catches trailing characters. Each side must lie
    // between 1 and 100000.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X') ||
        width <= 0 || height <= 0 || width > 100000 || height > 100000)
        return std::nullopt;
    return VideoDimensions{width, height};
}

// Checks options and project first, then prepares the destination, the reporter and the converter,
// and builds last. Up to the call of BuildSite nothing is written to the destination by this
// function, so the early returns need no undo.
int RunBuild(const BuildOptions& options)
{
    std::optional<VideoDimensions> size;
    if (!options.size.empty()) {
        size = ParseSize(options.size);
        if (!size) {
            PrintError("--size wants WIDTHxHEIGHT in pixels, such as 640x480");
            return kExitUsage;
        }
    }
    // Has to happen before the folder is read back on the next line, since the template check and
    // the site context both use that value.
    if (!options.templates.empty())
        SetTemplatesFolder(std::filesystem::absolute(options.templates).string());
    const std::string templates = GetTemplatesFolder();

    // The project, read with the wizard's rules for opening one.
    // A project that is missing, unreadable or not a project at all is a usage error,
    // as it is for show.
    if (const PageCheck check = CheckProjectToOpen(true, options.project); !check.Passed()) {
        PrintMessage(check.stringId, check.arg);
        return kExitUsage;
    }
    ProjectFileContents contents;
    // A file that cannot be read and one that is readable but no project get different messages,
    // though the same exit code.
    if (!ReadProjectFile(options.project, contents)) {
        PrintMessage(res::IDS_PROJECT_NOT_READ, options.project);
        return kExitUsage;
    }
    if (!contents.isProject) {
        PrintMessage(res::IDS_NOT_A_PROJECT, options.project);
        return kExitUsage;
    }
    Project project;
    std::string loadedProjectPath;
    ApplyProjectFile(contents, options.project, project, loadedProjectPath);

    // The wizard's own page checks on the way to its last page.
    if (const PageCheck check = CheckPageSize(project); !check.Passed()) {
        PrintMessage(check.stringId, check.arg);
        PrintError("the project names no page size (PageWidth 800 or 1024)");
        return kExitFailure;
    }
    if (const PageCheck check = CheckTemplateChosen(project.TemplateName); !check.Passed()) {
        PrintMessage(check.stringId, check.arg);
        return kExitFailure;
    }
    const int width = project.GetPageWidth();
    // The name comes from a file: only a template the catalogue lists for this width
    // is used, so it can never name anything outside the templates folder.
    if (!IsListedTemplate(templates, width, project.TemplateName)) {
        PrintError("the template '" + project.TemplateName + "' is not among the templates for pages " +
                   std::to_string(width) + " wide in '" + templates + "' (see kestrune-cli templates)");
        return kExitFailure;
    }
    // Done after the catalogue check has accepted the name, so everything from here on sees the
    // lower-case spelling.
    project.TemplateName = ToLowerAscii(project.TemplateName);
    if (const PageCheck check = CheckTitlePicture(project); !check.Passed()) {
        PrintMessage(check.stringId, check.arg);
        PrintError("picture: " + project.PictureFilePath);
        return kExitFailure;
    }
    // Both settings must be in place before IsGetFlashButtonWanted is asked for the context below.
    project.EnableGetFlashButton(ProjectHasFlashVideo(project));
    project.GetFlashButtonChecked = options.flashButton;
    // An option overrides the project for this run, and leaving it out keeps the project's value.
    // The parser lets through "pages" and "frames" alone, so whatever is not "frames" means pages.
    if (!options.layout.empty())
        project.Layout = options.layout == "frames" ? SiteLayout::Frames : SiteLayout::Pages;
    if (!options.originals.empty())
        project.OfferOriginals = options.originals == "yes";

    std::string dest;
    if (!options.dest.empty()) {
        std::error_code ec;
        // Normalising works on the text alone: "/srv/a/../site" becomes "/srv/site". If no
        // absolute path can be formed, the destination is used as typed.
        const std::filesystem::path absolute = std::filesystem::absolute(MakeSeparatorsNative(options.dest), ec);
        dest = AppendSeparator(ec ? options.dest : absolute.lexically_normal().string());
    }

    // The context keeps plain pointers to the reporter and the copy maker, so both must live until
    // BuildSite has returned.
    CliReporter reporter(options, size);
    SiteContext ctx;
    ctx.templatesFolder = templates;
    ctx.reporter = &reporter;
    ctx.insertGetFlashButton = project.IsGetFlashButtonWanted();
    // Browser-playable copies unless the command line or the project turns them off.
    std::unique_ptr<FfmpegCopyMaker> playable;
    // Either switch is enough to leave the pointer null, and then the context gets no copy maker.
    // The owner is declared outside this block because its counts are read again for the summary.
    if (!options.noConvert && project.ConvertVideos) {
        FfmpegCopyOptions convert;
        convert.jobs = options.jobs;
        playable = std::make_unique<FfmpegCopyMaker>(convert);
        ctx.playable = playable.get();
    }
    // Must stand before BuildSite: made any later, it would take the build's own files for old
    // ones and leave them behind.
    const BuildUndo undo(dest);
    if (!BuildSite(project, dest, ctx)) {
        // The notice appears only if something was really removed.
        if (undo.TakeBack())
            PrintMessage(res::IDS_BUILD_UNDONE, dest);
        return kExitFailure;
    }
    if (!options.quiet) {
        reporter.EndProgressLine();
        std::cout << "Built " << project.GetVideoCount() << " video page(s) in " << dest << '\n';
        // The second line is left out when no copy was made or found, as for a site whose videos
        // needed none.
        if (playable && (playable->Conversions() > 0 || playable->CacheHits() > 0))
            std::cout << "Browser-playable copies: " << playable->Conversions() << " converted, "
                      << playable->CacheHits() << " from the cache\n";
    }
    return kExitOk;
}

// A width of 0 stands for both page widths.
struct TemplatesOptions
{
    int width = 0;
    std::string templates;
    bool json = false;
};

int RunTemplates(const TemplatesOptions& options)
{
    if (!options.templates.empty())
        SetTemplatesFolder(std::filesystem::absolute(options.templates).string());
    const std::string folder = GetTemplatesFolder();
    // Cuts off the last character, the separator at the end of the folder's name, before testing
    // for the folder. Without this test a wrong path would look like an empty list.
    if (!FolderExists(folder.substr(0, folder.size() - 1))) {
        PrintError("there is no templates folder at '" + folder + "'");
        return kExitFailure;
    }
    nlohmann::json list = nlohmann::json::array();
    // Designs for 800 come before those for 1024, in the text output as in the JSON array.
    for (int width : {800, 1024}) {
        if (options.width != 0 && options.width != width)
            continue;
        for (const std::string& thumbnail : ListTemplateThumbnails(folder, width)) {
            const std::string name = TemplateNameFromThumbnail(thumbnail);
            // In text form each design is printed at once as a tab-separated line. JSON entries
            // are collected first and also carry the preview's path.
            if (options.json)
                list.push_back({{"name", name},
                                {"width", width},
                                {"thumbnail", thumbnail},
                                {"preview", PreviewPathForThumbnail(thumbnail)}});
            else
                std::cout << name << '\t' << width << '\t' << thumbnail << '\n';
        }
    }
    // Printed once after both widths, so the output is a single valid array, and "[]" when nothing
    // matched.
    if (options.json)
        std::cout << list.dump(2) << '\n';
    return kExitOk;
}

} // namespace

// Each subcommand has its own shared options object, because parsing and the action both happen
// after this function has returned.
void RegisterSiteCommands(CLI::App& app, Action& action)
{
    auto build = std::make_shared<BuildOptions>();
    CLI::App* buildCmd = app.add_subcommand(
        "build", "Build a project's web site into a folder, as the wizard's last page does. Exit 0 done, 1 a "
                 "reported failure, 2 a usage error or a project file that is missing, cannot be read or is not "
                 "a Kestrune project");
    buildCmd->add_option("PROJECT", build->project, "Project file (.ksp)")->required();
    buildCmd->add_option("DEST", build->dest, "Destination folder; made when missing")->required();
    buildCmd->add_option("--templates", build->templates,
                         "Templates folder (default: DravellinTemplates beside "
                         "the program, or $KESTRUNE_TEMPLATES_DIR)");
    buildCmd->add_flag("--flash-button", build->flashButton,
                       "Add the Get Flash Player button (only when a video is a Flash movie)");
    buildCmd->add_option("--size", build->size,
                         "WIDTHxHEIGHT for videos whose size cannot be read (default: the page size)");
    buildCmd->add_flag("--overwrite", build->overwrite, "Build into a folder that is not empty");
    buildCmd
        ->add_option("--layout", build->layout,
                     "pages: a home page and one page per video, for phones and computers; frames: the design's "
                     "classic frameset (default: the project's Layout, pages when it names none)")
        ->check(CLI::IsMember({"pages", "frames"}));
    buildCmd
        ->add_option("--originals", build->originals,
                     "yes: copy the originals of converted videos and offer them for download; no: only what the "
                     "pages play (default: the project's OfferOriginals, yes when it names none)")
        ->check(CLI::IsMember({"yes", "no"}));
    buildCmd->add_flag("--quiet,-q", build->quiet, "No progress, notes or summary; errors only");
    buildCmd->add_flag("--progress", build->progress,
                       "The progress line (done, time left, the file) even when standard error is not a terminal");
    buildCmd->add_flag("--no-convert", build->noConvert,
                       "Make no browser-playable MP4 copies (by default AVI and WMV videos get one, with a poster, "
                       "when ffmpeg is installed)");
    // The range starts at 1, so the 0 that stands for the default cannot be typed; it comes from
    // leaving the option out.
    buildCmd->add_option("--jobs,-j", build->jobs, "Conversions at once (default: one per processor core)")
        ->check(CLI::Range(1, 64));
    // The callback runs during parsing and just stores the action. Errors found by RunBuild
    // therefore come after the whole command line has been accepted.
    buildCmd->callback([build, &action] { action = [build] { return RunBuild(*build); }; });

    auto templates = std::make_shared<TemplatesOptions>();
    CLI::App* templatesCmd =
        app.add_subcommand("templates", "List the template designs: name, page width and thumbnail");
    templatesCmd->add_option("--width", templates->width, "Only this page width")->check(CLI::IsMember({800, 1024}));
    templatesCmd->add_option("--templates", templates->templates, "Templates folder");
    templatesCmd->add_flag("--json", templates->json, "One JSON array instead of lines");
    // Same arrangement as for build; whichever subcommand was chosen is the one that sets the
    // action.
    templatesCmd->callback([templates, &action] { action = [templates] { return RunTemplates(*templates); }; });
}

} // namespace kestrune::cli
