/*
 * Prints the pixel size of each video named on the command line. Registration ties the options to
 * a shared ProbeOptions and stores an action; RunProbe later reads the files in the order given,
 * writing results to standard output and failures to standard error.
 */
#include "cli/Commands.h"

#include "media/VideoFilePropReader.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::cli {
namespace {

struct ProbeOptions
{
    std::vector<std::string> files;
    bool tsv = false;
    bool codec = false;
};

int RunProbe(const ProbeOptions& options)
{
    int exitCode = kExitOk;
    std::string line;
    for (const std::string& file : options.files) {
        VideoFilePropReader probe;
        if (!probe.ReadDimensions(file)) {
            std::fflush(stdout); // keep the two streams in order on a terminal
            std::fprintf(stderr, "%s: unknown size\n", file.c_str());
            // One unreadable file does not stop the rest; the failure is remembered for the exit
            // code.
            exitCode = kExitFailure;
            continue;
        }
        const VideoDimensions size = probe.GetDimensions();
        line.clear();
        if (options.tsv) {
            line += file;
            line += '\t';
        }
        line += std::to_string(size.width);
        line += options.tsv ? '\t' : ' ';
        line += std::to_string(size.height);
        // The codec column can only appear behind tab-separated ones, because the parser refuses
        // --codec without --tsv.
        if (options.codec) {
            line += '\t';
            line += probe.GetVideoCodec();
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Buffered output may fail only here, for example on a full disk, so a failed flush counts as
    // a failure even when every file was read.
    if (std::fflush(stdout) != 0)
        return kExitFailure;
    return exitCode;
}

} // namespace

void RegisterProbeCommand(CLI::App& app, Action& action)
{
    // The parser writes into these fields after this function has returned, so they live on the
    // heap and the callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<ProbeOptions>();
    CLI::App* probe = app.add_subcommand(
        "probe", "Print the width and height in pixels of AVI, WMV, SWF, GIF, MP4, M4V, MOV, 3GP, MKV and WebM files "
                 "(for the last six the display size: pixel aspect and rotation applied)");
    probe->add_option("files", options->files, "Video files to read")->required();
    CLI::Option* tsv = probe->add_flag("--tsv", options->tsv, "Print file<TAB>width<TAB>height lines for scripts");
    probe
        ->add_flag("--codec", options->codec,
                   "With --tsv: a fourth column with the video codec code the file names (avc1, hvc1, V_VP9 ...; "
                   "empty where not known)")
        ->needs(tsv);
    // The action is captured by reference and must outlive parsing; the options are captured by
    // pointer and go along into the stored action.
    probe->callback([options, &action] { action = [options] { return RunProbe(*options); }; });
}

} // namespace kestrune::cli
