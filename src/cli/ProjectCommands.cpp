// show and save: a project file as JSON and back, for scripts that build many
// projects without the wizard.

#include "base/TextFormat.h"
#include "cli/Commands.h"

#include "project/IniFile.h"
#include "project/ProjectFile.h"
#include "res/StringTable.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

namespace kestrune::cli {

namespace {

using Json = nlohmann::ordered_json;

// Standard input beyond this is not a project any script means to write.
constexpr std::size_t kMaxJsonInput = std::size_t{64} << 20;

// Counts code points by skipping continuation bytes (10xxxxxx): C3 A9 is two bytes but one
// character. It does not check that the text is well formed.
std::size_t CountCharacters(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Prints the project as indented JSON, in the shape ProjectFromJson accepts. Each failure to get a
// project out of the file ends with the usage code, and nothing goes to standard output then, so a
// script never receives half an object.
int RunShow(const std::string& path)
{
    ProjectFileContents c;
    if (!ReadProjectFile(path, c)) {
        // With an error code exists does not throw; when the check itself fails it answers false,
        // and the message is then the one for a missing file.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            std::cerr << FillArguments(res::BuiltInString(res::IDS_PROJECT_NOT_FOUND), {path}) << '\n';
        else
            std::cerr << FillArguments(res::BuiltInString(res::IDS_PROJECT_NOT_READ), {path}) << '\n';
        return kExitUsage;
    }
    if (!c.isProject) {
        std::cerr << FillArguments(res::BuiltInString(res::IDS_NOT_A_PROJECT), {path}) << '\n';
        return kExitUsage;
    }
    // Made an array explicitly, so that a project without videos prints [] and not null.
    Json videos = Json::array();
    for (const VideoEntry& v : c.videos)
        videos.push_back(Json{{"file", v.VideoFile}, {"title", v.VideoTitle}});
    // ordered_json keeps the keys in the order written here, where the plain json type would sort
    // them by name.
    const Json j = {
        {"pageWidth", c.pageWidth},
        {"templateName", c.templateName},
        {"title", c.titleText},
        {"description", c.descriptionText},
        {"picture", c.pictureFilePath},
        {"videos", std::move(videos)},
        {"destinationFolder", c.destinationFolder},
    };
    // The reader hands out UTF-8 only; the replacement is a guard, never a crash.
    std::cout << j.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    return kExitOk;
}

// Reports a bad input value and returns false, so checks read as one expression.
bool Bad(const std::string& what)
{
    std::cerr << "kestrune-cli save: " << what << '\n';
    return false;
}

// A text field: a string without the character of code 0 (the file could not keep
// it), without line breaks when stored unescaped, and short enough to be read back.
bool TakeText(const Json& obj, const char* key, const std::string& where, bool escaped, std::size_t limit,
              std::string& out)
{
    // An absent key is no error: out keeps the value the new project or entry started with.
    const auto it = obj.find(key);
    if (it == obj.end())
        return true;
    if (!it->is_string())
        return Bad(where + "\"" + key + "\" must be a string");
    // A reference into the JSON value, so a long description is not copied before it has passed
    // the checks.
    const std::string& s = it->get_ref<const std::string&>();
    if (s.find('\0') != std::string::npos)
        return Bad(where + "\"" + key + "\" must not contain the character of code 0");
    if (!escaped && s.find_first_of("\r\n") != std::string::npos)
        return Bad(where + "\"" + key + "\" must not contain a line break");
    // The limit applies to the text as it will stand in the file, so escaped fields are measured
    // after escaping, which can change their length. Characters are counted, not bytes.
    const std::size_t stored = CountCharacters(escaped ? EscapeProjectText(s) : s);
    if (stored > limit)
        return Bad(where + "\"" + key + "\" is too long for a project file (" + std::to_string(stored) +
                   " characters as stored, at most " + std::to_string(limit) + ")");
    out = s;
    return true;
}

// Refuses keys outside the known list, so that a misspelt "titel" is reported instead of silently
// leaving the title empty. The prefix in where tells which video the message is about; it is empty
// for the outer object.
bool CheckKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& where)
{
    for (const auto& item : obj.items()) {
        bool found = false;
        for (const char* k : known)
            found = found || item.key() == k;
        if (!found)
            return Bad(where + "unknown key \"" + item.key() + "\"");
    }
    return true;
}

// Fills p field by field while checking, and stops at the first bad value after reporting it. On
// false p may already hold some of the fields, so the caller must discard it, as RunSave does.
bool ProjectFromJson(const Json& j, Project& p)
{
    if (!j.is_object())
        return Bad("the input must be one JSON object");
    if (!CheckKeys(j, {"pageWidth", "templateName", "title", "description", "picture", "videos", "destinationFolder"},
                   ""))
        return false;
    if (const auto it = j.find("pageWidth"); it != j.end()) {
        // True for 800 but not for 800.0 or "800", which the parser stores as other types.
        if (!it->is_number_integer())
            return Bad("\"pageWidth\" must be an integer");
        // Read wide and compared before narrowing: 4294968096 is refused here, while as a 32-bit
        // int it would turn into 800.
        const auto width = it->get<long long>();
        if (width != 800 && width != 1024 && width != -1)
            return Bad("\"pageWidth\" must be 800, 1024 or -1 (no size chosen)");
        p.SetPageWidth(static_cast<int>(width));
    }
    // The flag after the prefix says whether the field is stored escaped. Only templateName is
    // not, so a line break is refused there and allowed in the other four. The || chain stops at
    // the first failure, so one message is printed.
    if (!TakeText(j, "templateName", "", false, kMaxStoredTemplateName, p.TemplateName) ||
        !TakeText(j, "title", "", true, kMaxStoredTitleText, p.TitleText) ||
        !TakeText(j, "description", "", true, kMaxStoredDescriptionText, p.DescriptionText) ||
        !TakeText(j, "picture", "", true, kMaxStoredPictureFilePath, p.PictureFilePath) ||
        !TakeText(j, "destinationFolder", "", true, kMaxStoredDestinationFolder, p.DestinationFolder))
        return false;
    // Without the key the project simply has no videos, just as with an empty array.
    const auto videos = j.find("videos");
    if (videos == j.end())
        return true;
    if (!videos->is_array())
        return Bad("\"videos\" must be an array");
    for (std::size_t i = 0; i < videos->size(); ++i) {
        const Json& v = (*videos)[i];
        // Counts from 0 as JSON paths do, so the first entry is reported as "videos[0]: ".
        const std::string where = "videos[" + std::to_string(i) + "]: ";
        if (!v.is_object())
            return Bad(where + "must be an object with \"file\" and \"title\"");
        if (!CheckKeys(v, {"file", "title"}, where))
            return false;
        // Built apart from the project and moved into the list only after its checks, so the list
        // never holds a rejected entry.
        VideoEntry entry;
        if (!TakeText(v, "file", where, false, kMaxStoredVideoFile, entry.VideoFile) ||
            !TakeText(v, "title", where, true, kMaxStoredVideoTitle, entry.VideoTitle))
            return false;
        // An empty file name would end the list when the project is read back.
        if (entry.VideoFile.empty())
            return Bad(where + "\"file\" must not be empty");
        // Kept exactly as given, so that show gives back what save was handed.
        p.Videos().push_back(std::move(entry));
    }
    return true;
}

// Reads all input, parses it, checks it and only then writes, so bad input never touches an
// existing file. Input problems give the usage code, a failed write the failure code, which lets a
// script tell the two apart.
int RunSave(const std::string& path)
{
    std::string input;
    char buffer[65536];
    // The last, short block makes read fail but still leaves its bytes in the buffer, so gcount
    // decides. For 70000 bytes the first pass takes 65536 and the second 4464; the third finds 0
    // and ends the loop.
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        input.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        // Tested after each block, so endless input is cut off one block past the limit at the
        // latest.
        if (input.size() > kMaxJsonInput) {
            std::cerr << "kestrune-cli save: the input is larger than " << (kMaxJsonInput >> 20) << " MiB\n";
            return kExitUsage;
        }
    }
    // The false turns exceptions off: broken or empty input comes back as a discarded value. A
    // literal null is valid JSON, passes this test and is refused later for not being an object.
    const Json j = Json::parse(input, nullptr, false);
    if (j.is_discarded()) {
        std::cerr << "kestrune-cli save: standard input is not valid JSON (UTF-8)\n";
        return kExitUsage;
    }
    Project project;
    if (!ProjectFromJson(j, project))
        return kExitUsage;
    if (!WriteProject(path, project)) {
        std::cerr << FillArguments(res::BuiltInString(res::IDS_FILE_WRITE_ERROR), {path}) << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

// Adds both subcommands in the same pattern: a shared string receives the path during parsing, and
// the callback stores an action that reads it afterwards. Only the chosen subcommand's callback
// runs, so the two do not overwrite each other's action.
void RegisterProjectCommands(CLI::App& app, Action& action)
{
    auto showPath = std::make_shared<std::string>();
    CLI::App* show = app.add_subcommand("show", "Print a project file (.ksp) as one JSON object:\n"
                                                "{\"pageWidth\", \"templateName\", \"title\", \"description\", "
                                                "\"picture\", \"videos\": [{\"file\", \"title\"}], "
                                                "\"destinationFolder\"}.\n"
                                                "Exit 0, or 2 when the file is missing, cannot be read or is "
                                                "not a Kestrune project.");
    show->add_option("PROJECT", *showPath, "the project file to read")->required();
    // The pointer is copied into the action because this function's own copy is gone by the time
    // the action runs. The action itself is a reference to the caller's variable, which must live
    // until parsing is over.
    show->callback([&action, showPath] { action = [showPath] { return RunShow(*showPath); }; });

    // A string of its own, so that the two subcommands share no state.
    auto savePath = std::make_shared<std::string>();
    CLI::App* save = app.add_subcommand("save", "Write a project file (.ksp) from the JSON object that show prints, "
                                                "read from standard input. Missing keys give an empty project "
                                                "field; pageWidth is 800, 1024 or -1.\n"
                                                "Exit 0, 2 for input that is not such an object, 1 when the file "
                                                "cannot be written (an existing file is then left as it was).");
    save->add_option("PROJECT", *savePath, "the project file to write (replaced when it exists)")->required();
    save->callback([&action, savePath] { action = [savePath] { return RunSave(*savePath); }; });
}

} // namespace kestrune::cli
