// Subtitles beside a video: SRT and WebVTT read into WebVTT (or refused), the files
// that belong to a video found in track order, and a site whose video pages carry a
// track per good file while a bad one is named in a warning and its video still plays.

#include "site/Captions.h"

#include "SiteTestSupport.h"
#include "project/Project.h"
#include "site/SiteWriter.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrune::test {
namespace {

// Checks subtitles at three levels: text converted by ToWebVtt, files matched to a video by name,
// and a site written by WriteVideoPages. The conversion table pairs an input with its exact
// output, or with nothing for a refusal, and each accepted output is converted again to show that
// it is stable. The file tests share a fixture that fills a temporary folder through Put. The site
// test then joins these steps and compares the pages, the written tracks and the errors the
// reporter collected.
struct VttCase
{
    const char* name;
    // A std::string, not a character pointer, because the picture row contains zero bytes and
    // passes its length of 16 explicitly.
    std::string input;
    std::optional<std::string> output; // nothing: refused
};

// What the converter writes for SRT input; WebVTT input keeps its own header, as "WEBVTT - clips"
// shows. It must stay above kVttCases, since globals in one file are built in order and the table
// uses it.
const std::string kHead = "WEBVTT\n\n";

// Puts the mark FF FE first, then each unit with its low byte first: U+00E9 becomes E9 00.
std::string Utf16Le(std::u16string_view text)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Times are written in one form, with hours, a dot and three digits. A short fraction is padded on
// the right: 00:01.5 becomes 00:00:01.500. A number line is dropped as a cue's index only when a
// timing follows; "42" at the end of a text stays. One damaged timing refuses the whole file, not
// just its cue. The byte order mark is a separate literal because "\xBF1" would be read as one
// escape. The last row is one byte over the limit.
const VttCase kVttCases[] = {
    {"plain SRT", "1\n00:00:01,000 --> 00:00:02,500\nHello\nthere\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n",
     kHead + "00:00:01.000 --> 00:00:02.500\nHello\nthere\n\n00:00:03.000 --> 00:00:04.000\nBye\n\n"},
    {"BOM and CR LF",
     "\xEF\xBB\xBF"
     "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n",
     kHead + "00:00:01.000 --> 00:00:02.000\nHi\n\n"},
    {"old Mac CR line ends", "1\r00:00:01,000 --> 00:00:02,000\rHi\r", kHead + "00:00:01.000 --> 00:00:02.000\nHi\n\n"},
    {"blank lines missing between cues",
     "1\n00:00:01,000 --> 00:00:02,000\nOne\n2\n00:00:02,000 --> 00:00:03,000\nTwo\n00:00:04,000 --> 00:00:05,000\n3 "
     "apples\n",
     kHead + "00:00:01.000 --> 00:00:02.000\nOne\n\n00:00:02.000 --> 00:00:03.000\nTwo\n\n"
             "00:00:04.000 --> 00:00:05.000\n3 apples\n\n"},
    {"a number that is text stays text", "1\n00:00:01,000 --> 00:00:02,000\nThe answer is\n42\n",
     kHead + "00:00:01.000 --> 00:00:02.000\nThe answer is\n42\n\n"},
    {"text after a blank line joins its cue",
     "1\n00:00:01,000 --> 00:00:02,000\nOne\n\nmore of one\n\n2\n"
     "00:00:03,000 --> 00:00:04,000\nTwo\n",
     kHead + "00:00:01.000 --> 00:00:02.000\nOne\nmore of one\n\n00:00:03.000 --> 00:00:04.000\nTwo\n\n"},
    {"dot separator, short fraction, no hours, large hours",
     "00:01.5 --> 00:02.25\nA\n\n123:00:00.000 --> 123:00:01.000\nB\n",
     kHead + "00:00:01.500 --> 00:00:02.250\nA\n\n123:00:00.000 --> 123:00:01.000\nB\n\n"},
    {"cue settings kept, SRT coordinates dropped",
     "1\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20 align:start line:0 position:10%\nHi\n",
     kHead + "00:00:01.000 --> 00:00:02.000 align:start line:0 position:10%\nHi\n\n"},
    {"tags kept, a lone '<' escaped", "1\n00:00:01,000 --> 00:00:02,000\n<i>so</i> 1 < 2 <3\n",
     kHead + "00:00:01.000 --> 00:00:02.000\n<i>so</i> 1 &lt; 2 &lt;3\n\n"},
    {"Windows-1252 text", "1\n00:00:01,000 --> 00:00:02,000\nGr\xFC\xDF \x80\n",
     kHead + "00:00:01.000 --> 00:00:02.000\nGr\xC3\xBC\xC3\x9F \xE2\x82\xAC\n\n"},
    {"UTF-16 little-endian with its mark", Utf16Le(u"1\n00:00:01,000 --> 00:00:02,000\n\u00E9\n"),
     kHead + "00:00:01.000 --> 00:00:02.000\n\xC3\xA9\n\n"},
    {"WebVTT: header, ids, styles and settings kept, comments dropped",
     "WEBVTT - clips\nKind: captions\n\nSTYLE\n::cue { color: yellow }\n\nNOTE a comment\n\nintro\n00:01.000 --> "
     "00:02.000 align:end\n<v Ann>Hi</v>\n\n00:00:03.000 --> 00:00:04.000\nBye\n",
     "WEBVTT - clips\nKind: captions\n\nSTYLE\n::cue { color: yellow }\n\nintro\n00:00:01.000 --> 00:00:02.000 "
     "align:end\n<v Ann>Hi</v>\n\n00:00:03.000 --> 00:00:04.000\nBye\n\n"},
    {"WebVTT with a comma separator", "WEBVTT\n\n00:00:01,000 --> 00:00:02,000\nA\n",
     kHead + "00:00:01.000 --> 00:00:02.000\nA\n\n"},
    {"a cue without text", "1\n00:00:01,000 --> 00:00:02,000\n\n", kHead + "00:00:01.000 --> 00:00:02.000\n\n"},

    {"empty", "", std::nullopt},
    {"only a header", "WEBVTT\n\n", std::nullopt},
    {"not subtitles at all", "Dear diary,\ntoday I filmed the harbour.\n", std::nullopt},
    {"a picture's bytes", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), std::nullopt},
    {"cue ends before it starts", "1\n00:00:05,000 --> 00:00:02,000\nBack\n", std::nullopt},
    {"cue ends as it starts", "1\n00:00:02,000 --> 00:00:02,000\nNo time\n", std::nullopt},
    {"sixty seconds", "1\n00:00:60,000 --> 00:01:02,000\nA\n", std::nullopt},
    {"sixty minutes", "1\n00:60:00,000 --> 01:00:02,000\nA\n", std::nullopt},
    {"four digits of a fraction", "1\n00:00:01,0000 --> 00:00:02,000\nA\n", std::nullopt},
    {"no fraction", "1\n00:00:01 --> 00:00:02\nA\n", std::nullopt},
    {"five digits of hours", "1\n10000:00:00,000 --> 10000:00:01,000\nA\n", std::nullopt},
    {"junk after the end time", "1\n00:00:01,000 --> 00:00:02,000abc\nA\n", std::nullopt},
    {"second cue's timing damaged", "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:0x,000 --> 00:00:04,000\nB\n",
     std::nullopt},
    {"arrow in a WebVTT comment", "WEBVTT\n\nNOTE a --> b\n\n00:01.000 --> 00:02.000\nA\n", std::nullopt},
    {"too large", std::string(kMaxSubtitleBytes + 1, '\n'), std::nullopt},
};

TEST(ToWebVtt, ReadsSubtitlesOrRefusesThem)
{
    for (const VttCase& c : kVttCases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> out = ToWebVtt(c.input);
        // Comparing the optionals tests both outcomes at once: a refusal equals only an empty
        // optional, so an accepted but empty string would fail.
        EXPECT_EQ(out, c.output);
        // What is written reads back unchanged: a page never names a file that means
        // something else the second time.
        if (out) {
            EXPECT_EQ(ToWebVtt(*out), out);
        }
    }
}

class SubtitleFilesTest : public ::testing::Test
{
public:
    // Returns the full path in the form that the expected lists and the error text are compared
    // with. A name with a folder in it, such as "media/a b.srt", relies on the test having made
    // that folder first.
    std::string Put(const std::string& name, const std::string& bytes = kSrt)
    {
        WriteFile(dir / name, bytes);
        return dir / name;
    }

    // One valid cue, so a file whose content does not matter to a test still converts. Put can
    // name it as a default argument although it is declared later, because default arguments see
    // the complete class.
    static inline const std::string kSrt = "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
    TempDir dir;
};

TEST_F(SubtitleFilesTest, FindsTheVideosFilesInTrackOrder)
{
    const std::string video = Put("Clip.mp4", "video");
    // Lower case on purpose: the name must match "Clip.mp4" without regard to case.
    const std::string plain = Put("clip.srt");
    const std::string german = Put("Clip.de.srt");
    const std::string germanVtt = Put("Clip.de.vtt");
    const std::string brazil = Put("Clip.pt_BR.srt");
    const std::string english = Put("Clip.EN.VTT");
    // None of these may be found. "final", "d", "1a", "de-" and an empty part are not accepted as
    // a language; the others have a different base name or do not end in a subtitle extension.
    for (const char* other : {"Clip.final.srt", "Clip.d.srt", "Clip.de.txt", "Clips.srt", "Clip.srt.bak", "Clip..srt",
                              "Clip.de-.srt", "other.srt", "Clip.1a.srt"})
        Put(other);
    // A folder with a fitting name, which must be skipped because it is not a file.
    fs::create_directory(dir / "Clip.fr.srt");

    const std::vector<SubtitleFile> files = FindSubtitleFiles(video);
    std::vector<std::pair<std::string, std::string>> found;
    for (const SubtitleFile& f : files)
        found.emplace_back(f.path, f.language);
    // The file without a language comes first, then the languages in an order that ignores case;
    // by plain bytes "EN" would come before "de". With both Clip.de.srt and Clip.de.vtt present,
    // the WebVTT file wins and the SRT one is left out. The underscore in pt_BR becomes a hyphen,
    // while the case of "EN" is kept.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {plain, ""}, {germanVtt, "de"}, {english, "EN"}, {brazil, "pt-BR"}};
    EXPECT_EQ(found, expected);
    (void)german;
}

TEST(SubtitleNames, FileNameLabelAndTrack)
{
    // The number is the video's place in the project, counted from 0, as the site test shows with
    // "a b_0.vtt" for its first video. Without a language the middle part disappears together with
    // its dot.
    EXPECT_EQ(MakeSubtitleName("/videos/Clip.mp4", 2, "de"), "Clip_2.de.vtt");
    EXPECT_EQ(MakeSubtitleName("/videos/Clip.mp4", 0, ""), "Clip_0.vtt");
    // A known code is matched in either case and gives the language's own name. A tag without a
    // known name is shown as it is, and an empty one gives the fallback text.
    EXPECT_EQ(SubtitleLabel("DE", "Subtitles"), "Deutsch");
    EXPECT_EQ(SubtitleLabel("pt-BR", "Subtitles"), "pt-BR");
    EXPECT_EQ(SubtitleLabel("", "Subtitles"), "Subtitles");
    // The label is escaped as HTML but the source as a URL: a quote becomes %22 so it cannot end
    // the attribute, and # becomes %23 so it does not start a fragment.
    EXPECT_EQ(
        SubtitleTrack("a \"b\"#1.de.vtt", "de", "D<e>", true),
        "<track kind=\"subtitles\" srclang=\"de\" label=\"D&lt;e&gt;\" src=\"a%20%22b%22%231.de.vtt\" default>\n");
    // An empty language is written as "und", the standard code for undetermined. The name gets
    // "./" in front because a colon in the first part of a relative URL could be taken for the end
    // of a scheme.
    EXPECT_EQ(SubtitleTrack("x:y.vtt", "", "S", false),
              "<track kind=\"subtitles\" srclang=\"und\" label=\"S\" src=\"./x%3Ay.vtt\">\n");
}

TEST_F(SubtitleFilesTest, SitePagesCarryTracksAndABadFileIsNamedInAWarning)
{
    // Keeps its trailing slash because file names are appended as plain text below; dest is built
    // the same way.
    const std::string templates = dir / "templates/";
    fs::create_directory(templates);
    WriteFile(templates + "blue_800_videoframe.htm", "V");
    // The tracks marker sits directly before the closing tag, so a video without subtitles must
    // leave nothing there, not even an empty line.
    WriteFile(templates + "mediaplayer_embed_videoframe.htm",
              "<video src=\"_INSERT_VIDEO_FILE_NAME_\">\n_INSERT_CAPTION_TRACKS_</video>");
    WriteFile(templates + "gif_embed_videoframe.htm", "<img src=\"_INSERT_VIDEO_FILE_NAME_\">");

    fs::create_directory(dir / "media");
    // The space in the name shows the two forms apart: it stays in the file names on disk and
    // becomes %20 in the page.
    const std::string a = Put("media/a b.avi", "RIFF");
    Put("media/a b.srt");
    // Ends before it starts, so conversion refuses it; this is the bad file of the test.
    Put("media/a b.de.srt", "1\n00:00:02,000 --> 00:00:01,000\nrückwärts\n");
    Put("media/a b.fr.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nBonjour\n");
    const std::string plainVideo = Put("media/plain.avi", "RIFF");
    const std::string gif = Put("media/anim.gif", "GIF89a");
    // Valid subtitles beside a GIF, so a missing track there comes from the kind of file and not
    // from bad text.
    Put("media/anim.srt");

    Project project;
    project.SetPageWidth(800);
    project.TemplateName = "blue_800";
    project.Layout = SiteLayout::Frames;
    project.AddVideo(a, "A");
    project.AddVideo(plainVideo, "Plain");
    project.AddVideo(gif, "Anim");
    RecordingReporter reporter;
    reporter.answer = {320, 240};
    reporter.useProposed = false;
    SiteContext ctx;
    ctx.templatesFolder = templates;
    ctx.reporter = &reporter;
    const std::string dest = dir / "site/";
    fs::create_directory(dest);
    ASSERT_TRUE(WriteVideoPages(project, dest, ctx)) << ::testing::PrintToString(reporter.errors());
    ReportConversionProblems(ctx);

    // Only the first track is marked default, here the one without a language. The refused German
    // file leaves no entry between the two good ones. The literal is split after \xA7 because the
    // "a" that follows is a hex digit and would join the escape.
    EXPECT_EQ(ReadFile(dest + "a b_0.htm"),
              "<video src=\"a%20b_0.avi\">\n"
              "<track kind=\"subtitles\" srclang=\"und\" label=\"Subtitles\" src=\"a%20b_0.vtt\" default>\n"
              "<track kind=\"subtitles\" srclang=\"fr\" label=\"Fran\xC3\xA7"
              "ais\" src=\"a%20b_0.fr.vtt\">\n"
              "</video>");
    EXPECT_EQ(ReadFile(dest + "a b_0.vtt"), "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nHello\n\n");
    EXPECT_EQ(ReadFile(dest + "a b_0.fr.vtt"), "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nBonjour\n\n");
    EXPECT_FALSE(Exists(dest + "a b_0.de.vtt"));
    // Without subtitles the page is the template's, to the byte; a GIF takes none.
    EXPECT_EQ(ReadFile(dest + "plain_1.htm"), "<video src=\"plain_1.avi\">\n</video>");
    EXPECT_FALSE(Exists(dest + "anim_2.vtt"));
    // Comparing the whole list also proves that the good files and the GIF's unused subtitles
    // cause no error. The path is that of the source file, which the user can find and correct.
    EXPECT_EQ(reporter.errors(), std::vector<std::string>{"285:" + dir / "media/a b.de.srt"});
}

} // namespace
} // namespace kestrune::test
