// kestrune-cli show and save, run as a user's script would run them.

#include "support/Cli.h"
#include "support/Files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace kestrune::test;

namespace {

// Standard input from a file, as a script would pipe it.
CliRun RunCliFed(const std::string& args, const std::string& stdinFile)
{
    CliOptions options;
    options.stdinFile = stdinFile;
    return RunCli(args, options);
}

// Each test gets a folder of its own, so file names such as p.ksp can be used again from test to
// test.
class ProjectCli : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return m_dir / name; }
    void Put(const char* name, const std::string& text) const { m_dir.Write(name, text); }

    TempDir m_dir;
};

// KESTRUNE_FIXTURES has to be defined by the build as the folder of the fixture files.
const std::string kFixture = std::string(KESTRUNE_FIXTURES) + "/windows-1252.ksp";

} // namespace

TEST_F(ProjectCli, ShowPrintsTheProjectAsRead)
{
    // The arguments form a shell command line, so paths are put in single quotes; a path that
    // itself contains one would break the command.
    const CliRun r = RunCli("show '" + kFixture + "'");
    ASSERT_EQ(r.exitCode, 0);
    const auto j = nlohmann::json::parse(r.out);
    // Parsed values are compared, so key order and spacing of the output are free, but a missing
    // or additional key fails. The accents must arrive as UTF-8.
    EXPECT_EQ(j, nlohmann::json::parse(R"({
        "pageWidth": 1024,
        "templateName": "Grün",
        "title": "Sommer [2024]",
        "description": "Erste Zeile\r\nZweite = Zeile |ok|",
        "picture": "C:\\Bilder\\See.jpg",
        "videos": [{"file": "C:\\Videos\\Brücke.avi", "title": "Die Brücke"},
                   {"file": "C:\\Videos\\intro.swf", "title": ""}],
        "destinationFolder": ""
    })"));
}

TEST_F(ProjectCli, ShowReadsOddValuesAsTheWizardDoes)
{
    // A width without digits is 0, a missing one -1; an empty file is an empty project.
    struct Case
    {
        const char* name;
        std::string text;
        int pageWidth;
        std::string destination;
    };
    // In a stored value a character code stands between bars: |91| is '[' and |93| is ']', so the
    // last row reads as "/srv/[a]".
    const Case cases[] = {
        {"letters", "[TemplateDesign]\r\nPageWidth=abc\r\n", 0, ""},
        {"missing", "[TitlePage]\r\nTitleText=x\r\n", -1, ""},
        {"empty file", "", -1, ""},
        {"destination", "[SiteBuild]\r\nDestinationFolder=/srv/|91|a|93|\r\n", -1, "/srv/[a]"},
    };
    for (const Case& c : cases) {
        Put("p.ksp", c.text);
        const CliRun r = RunCli("show '" + Path("p.ksp") + "'");
        // Stops here on failure, because parsing output that is not JSON would throw and hide
        // which row went wrong.
        ASSERT_EQ(r.exitCode, 0) << c.name;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["pageWidth"], c.pageWidth) << c.name;
        EXPECT_EQ(j["destinationFolder"], c.destination) << c.name;
    }
}

// The output of show must be valid input for save, so the two commands have to agree on key names
// and on the values allowed.
TEST_F(ProjectCli, SaveThenShowGivesTheSameProject)
{
    const CliRun first = RunCli("show '" + kFixture + "'");
    ASSERT_EQ(first.exitCode, 0);
    Put("in.json", first.out);
    ASSERT_EQ(RunCliFed("save '" + Path("copy.ksp") + "'", Path("in.json")).exitCode, 0);
    const CliRun second = RunCli("show '" + Path("copy.ksp") + "'");
    ASSERT_EQ(second.exitCode, 0);
    // Compared as text, which is stricter than comparing JSON: spacing and key order must match
    // too.
    EXPECT_EQ(second.out, first.out);
}

TEST_F(ProjectCli, ExitCodesForBadInputAndFailures)
{
    struct Case
    {
        const char* name;
        std::string args;
        std::string input;
        // 2 stands for bad input or a project that cannot be read, 1 for a save that fails on
        // writing.
        int exitCode;
        // Only a part of the message, so the wording around it can change without breaking the
        // row.
        std::string stderrHas;
    };
    // Several rows share this path and each must fail before writing; the check after the loop
    // relies on no row creating it.
    const std::string target = Path("out.ksp");
    // Well-formed INI text without any section of a project, so it can be read but must still be
    // refused.
    Put("sheet.ksp", "[Sheet1]\r\nA1=5\r\n");
    const Case cases[] = {
        {"missing file", "show '" + Path("missing.ksp") + "'", "", 2, "could not be found"},
        {"folder", "show '" + m_dir.path() + "'", "", 2, "could not be read"},
        {"not a project", "show '" + Path("sheet.ksp") + "'", "", 2, "sheet.ksp' is not a Kestrune project."},
        {"no path", "show", "", 2, "PROJECT"},
        {"not json", "save '" + target + "'", "{", 2, "not valid JSON"},
        {"not an object", "save '" + target + "'", "[]", 2, "one JSON object"},
        {"wrong type", "save '" + target + "'", R"({"title": 5})", 2, "\"title\" must be a string"},
        {"unknown key", "save '" + target + "'", R"({"titel": "x"})", 2, "unknown key \"titel\""},
        {"odd width", "save '" + target + "'", R"({"pageWidth": 640})", 2, "800, 1024 or -1"},
        {"empty video file", "save '" + target + "'", R"({"videos": [{"file": ""}]})", 2, "videos[0]"},
        {"line break in file", "save '" + target + "'", R"({"videos": [{"file": "a\nb"}]})", 2, "line break"},
        {"too long", "save '" + target + "'", R"({"picture": ")" + std::string(300, 'p') + "\"}", 2, "too long"},
        {"unwritable", "save '" + Path("no/such/dir.ksp") + "'", "{}", 1, "could not be created or modified"},
    };
    for (const Case& c : cases) {
        Put("stdin.json", c.input);
        // Errors are merged into standard output, where the message is then searched. Rows that
        // run show are fed an empty file.
        const CliRun r = RunCliFed(c.args + " 2>&1", Path("stdin.json"));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.stderrHas), std::string::npos) << c.name << ": " << r.out;
    }
    EXPECT_FALSE(Exists(target)) << "nothing is written for bad input";
}

// Help that was asked for exits with 0, whereas leaving out the path exits with 2, though both
// outputs name the PROJECT argument.
TEST_F(ProjectCli, HelpForEachSubcommand)
{
    for (const char* sub : {"show", "save"}) {
        const CliRun r = RunCli(std::string(sub) + " --help");
        EXPECT_EQ(r.exitCode, 0) << sub;
        EXPECT_NE(r.out.find("PROJECT"), std::string::npos) << sub;
    }
}
