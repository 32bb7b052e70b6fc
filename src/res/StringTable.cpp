/*
 * Keeps the program's built-in English texts under numeric ids and builds complete messages from
 * them. A message carries an id, arguments and possibly reasons, which are messages themselves;
 * formatting looks up the text, fills in the arguments and then appends each reason by recursion.
 * The lookup is passed in by the caller, so the same formatting serves translated texts, while
 * BuiltInText ties it to the table here. The last character of a text decides how its reasons are
 * laid out, which makes punctuation part of the behaviour. The table is constant and nothing else
 * is shared, so the functions can be called in any order.
 */
#include "res/StringTable.h"

#include "base/TextFormat.h"

#include <utility>

namespace kestrune::res {
namespace {

// Sized by its entries, so that adding a text touches only its own line.
constexpr std::pair<int, std::string_view> kStrings[] = {
    {101, "&About Kestrune..."},
    {102, "Template Size"},
    {103, "Select Template Style"},
    {104, "Customize Title Page"},
    {105, "Add Video Files"},
    {106, "Please select the desired page size before continuing."},
    {107, "Kestrune"},
    {108, "Please select one of the available template styles before continuing."},
    {109, "The specified image file could not be found. Please ensure that the file exists, and is accessible."},
    {110, "All video files|*.avi;*.wmv;*.swf;*.gif;*.mp4;*.m4v;*.mov;*.3gp;*.mkv;*.webm|"
          "MP4 and QuickTime video|*.mp4;*.m4v;*.mov;*.3gp|Matroska and WebM video|*.mkv;*.webm|"
          "Windows video|*.avi;*.wmv|Flash movie|*.swf|Animated GIF picture|*.gif||"},
    {111, "The specified video file could not be found. Please ensure that the file exists, and is accessible."},
    {112, "Please specify a title for the video."},
    {113, "Create Website"},
    {114, "Select destination folder"},
    {115, "The selected folder is not empty. Existing files may be overwritten.\n\nAre you sure that you want to save "
          "files to this location?"},
    {116, "The specified folder '%s' could not be found or created.\n The path may be invalid, or the folder may be "
          "inaccessible. Please correct this before continuing."},
    {117, "You must specify a destination folder."},
    {118, "The 'Ferrolink' utility could not be launched. The installation may be corrupt."},
    {119, "The file '%s' could not be created or modified. The file or folder may be inaccessible or read-only."},
    {120, "The file '%s' could not be accessed. The installation may be corrupt."},
    {121, "Failed to open the default browser. You can try to open it manually."},
    {122, "Home"},
    {123, "Create Project"},
    {124, "Save Project"},
    {125, "Kestrune project file (*.ksp)|*.ksp||"},
    {126, "The project file '%s' could not be found."},
    {127, "Please specify a project file before continuing."},
    {128, "The video file '%s' could not be found.\nPlease correct this before continuing."},
    {129, "Get Flash Player"},
    {150, "The videos were not converted for web browsers, because the program '%s' was not found. Install it (the "
          "Debian package is called ffmpeg) and create the website again, so that AVI and WMV videos play in "
          "browsers."},
    {151, "These videos could not be converted for web browsers; their pages offer the original file instead:\n%s"},
    {152, "Make the videos play in web browsers (convert to MP4)"},
    {153, "Creating the website was cancelled. Nothing more was written to the folder."},
    {154, "Converting %s for web browsers"},
    {155, "Taking the poster picture of %s"},
    {156, "Time left: about %s"},
    {157, "Cancel"},
    {158, "Stopping..."},
    {160, "Only video files can be added to the list (AVI, WMV, SWF, GIF, MP4, M4V, MOV, 3GP, MKV and WebM), "
          "not folders or other files. These were not added:\n%s"},
    {161, "'%s' is a folder, not a video file.\nPlease choose the video file itself before continuing."},
    {162, "The web site could not be created. The files and folders this run had added to '%s' were removed; "
          "what was there before was left in place."},
    {170, "'%s' is not a Kestrune project."},
    {171, "The help file '%s' could not be opened."},
    {172, "The web site is ready in '%s'."},
    {173, "Quit without saving the project?"},
    {174, "Please enter an integer."},
    {175, "Please enter an integer between %s and %s."},
    {176, "Copying %s"},
    {177, "%s of %s"},
    {188, "Select Picture"},
    {190, "The project file '%s' could not be read."},
    {200, "Ferrolink"},
    {201, "The site folder '%s' does not exist."},
    {202, "Plain FTP sends the password and the files unencrypted; anybody on the way can read them. Use SFTP or FTPS "
          "if the server offers them.\n\nPublish with plain FTP anyway?"},
    {203, "This server is not known yet. Compare its key with what the server's administrator tells "
          "you:\n\n%s\n\nTrust this server and remember it?"},
    {204, "The certificate of this server is not signed by an authority this computer trusts. Compare its key with "
          "what the server's administrator tells you:\n\n%s\n\nTrust this certificate for this destination?"},
    {205, "These files are no longer in the site and will be removed from the server:\n\n%s\n\nRemove them?"},
    {206, "Password for %s:"},
    {207, "Publishing failed. The server keeps its previous state where a file could not be sent.\n\n%s"},
    {208, "The site is published.\n\nUploaded: %s\nUnchanged: %s\nRemoved: %s"},
    {209, "The connection works. The server holds %s files of an earlier publish."},
    {210, "The connection does not work.\n\n%s"},
    {211, "Publishing was cancelled. Every file on the server is whole; publish again to finish."},
    {212, "%s of %s files, %s of %s"},
    {213, "%s left"},
    {214, "Please give the destination a name before saving it."},
    {215, "Please enter the server (for S3, the bucket)."},
    {216, "No keyring is available on this computer, so the password cannot be remembered; it is asked for each time."},
    {217, "Delete the saved destination '%s'?"},
    {218, "Comparing the site with the server..."},
    {219, "Removing %s"},
    {220, "Uploading %s"},
    {221, "Writing the publish record..."},
    {222, "Private key (*)|*||"},
    {223, "Please enter a port from 1 to 65535, or leave it empty."},
    {224, "Nothing was changed on the server, because the removal of the listed files was not allowed.\n\nTo publish "
          "the site and keep those files on the server, clear 'Remove files from the server that are no longer in the "
          "site' and publish again."},
    {230, "%s"},
    {231, "%s (the server said: %s)"},
    {232, "The server answered HTTP %s."},
    {233, "The file changed while it was being sent; publish again."},
    {234, "The file '%s' could not be read."},
    {235, "%s does not offer TLS; the password is not sent unencrypted."},
    {236, "The certificate of %s is not the one that was confirmed; no connection was made."},
    {237, "The certificate of %s (%s) was not trusted."},
    {238, "The host key of %s could not be read."},
    {239, "The host key of %s has changed (now %s); no connection was made. If the change is expected, remove the old "
          "key from %s."},
    {240, "The host key of %s (%s) is not known and was not trusted."},
    {241, "The host key of %s could not be added to %s."},
    {242, "The site folder '%s' could not be read"},
    {243, "The file name \"%s\" cannot be published (control characters, a backslash or text that is not UTF-8)."},
    {244, "The publish record %s could not be read"},
    {245, "The publish record %s could not be written"},
    {246, "%s could not be removed from the server"},
    {247, "The removal of files from the server was not confirmed; nothing was changed."},
    {248, "%s of %s files could not be published; the server keeps its previous record:"},
    {249, "%s"},
    {250, "%s (removing)"},
    {251, "and %s more"},
    {252, "The login to %s failed"},
    {253, "A destination is a URL such as sftp://user@host/path."},
    {254, "Unknown protocol \"%s\" (sftp, ftps, ftp or s3)."},
    {255, "A destination URL has no query or fragment."},
    {256, "Put no password in the URL; it is asked for, or read from KESTRUNE_PUBLISH_PASSWORD."},
    {257, "The user name in the URL is not valid."},
    {258, "Unclosed '[' in the host."},
    {259, "Unexpected text after the host."},
    {260, "The URL names no bucket."},
    {261, "The URL names no host."},
    {262, "The port is not a number from 1 to 65535."},
    {263, "The remote folder is not valid."},
    {264, "%s of %s files could not be published (%s failed, %s not tried after the connection failed); the server "
          "keeps its previous record:"},
    {265, "The host key of %s has changed: the server shows a %s key (%s), and %s holds a %s key for it; no "
          "connection was made. If the change is expected, remove the old key from %s."},
    {266, "%s offers no host key this system's SSH library can check (libssh2 1.10 checks Ed25519 and ECDSA keys, "
          "and RSA keys only with SHA-1 signatures, which current servers refuse); no connection was made."},
    {300, "checking..."},
    {301, "plays as it is"},
    {302, "index moved to the front"},
    {303, "converted to MP4"},
    {304, "not a video"},
    {305, "damaged"},
    {306, "file missing"},
    {307, "cannot be read"},
    {308, "this file is not a video"},
    {309, "this file is empty"},
    {310, "this video is damaged at its end"},
    {311, "the header of this video is damaged"},
    {312, "this file is missing"},
    {313, "this file cannot be read"},
    {314, "the conversion program could not convert it"},
    {315, "This file was not added to the list:\n%s"},
    {316, "These files were not added to the list:\n%s"},
    {317, "This video may not play on its page:\n%s\n\nCreate the website anyway?"},
    {318, "These videos may not play on their pages:\n%s\n\nCreate the website anyway?"},
    {319, "Preparing %s for web browsers"},
    {320, "Preparing %s for web browsers"},
    {321, "Converting %s for web browsers"},
    {322, "Taking the poster pictures of %s"},
    {323, "%s of %s videos done"},
    {325, "The folder '%s' could not be opened: no file manager could be started."},
    {326, "'%s' already exists. Replace it?"},
    {327, "This video could not be converted for web browsers; its page offers the original file instead:\n%s"},
    {328, "Copying %s"},
    {280, "Skip to the content"},
    {281, "Videos"},
    {282, "Download the original"},
    {283, "This browser cannot play this video here."},
    {284, "Download the video"},
    {285, "These subtitle files could not be read and were left out; their videos play without them:\n%s"},
    {286, "Subtitles"},
    {340, "%s refused the connection: no server is listening on that port, or a firewall turns the connection away."},
    {341, "The server name %s is not known; please check its spelling."},
    {342, "Connecting to %s..."},
    {343, "%s Trying again in %s s..."},
    {344, "No saved destinations yet"},
    {345, "e.g. www.example.org"},
    {346, "name of the bucket"},
    {347, "%s (default)"},
    {348, "login name"},
    {349, "access key ID"},
    {350, "/var/www/site, or ~/site in the home folder"},
    {351, "site (in the login folder), or /var/www/site"},
    {352, "key prefix, e.g. site (may stay empty)"},
    {353, "e.g. My web site"},
    {354, "from the keyring, or asked for"},
    {355, "ssh-agent, then the keys in ~/.ssh"},
    {356, "https://s3.example.org (empty: AWS)"},
    {357, "us-east-1"},
    {358, "Saved: the destinations stored here with Save, each under its name. Choosing one fills in the form; "
          "passwords are kept in the keyring only, never with the destination."},
    {359, "Name: what this destination is called in the Saved list."},
    {360, "Server: the host name or address of the server, such as www.example.org or 192.0.2.10."},
    {361, "Server: for S3, the name of the bucket the site is stored in."},
    {362, "Port: leave it empty for the protocol's own port (%s); fill it in only when the server's administrator "
          "names another."},
    {363, "User: the name you log in to the server with."},
    {364, "User: for S3, the access key ID; the secret access key goes in the Password field."},
    {365, "Folder: a path as the server names it, from its root (/var/www/site); ~/site is the folder site in your "
          "home folder; empty is the home folder itself."},
    {366, "Folder: relative to the folder the login starts in (usually your home folder); a path starting with / "
          "counts from the server's root; empty is the login folder itself."},
    {367, "Folder: the key prefix the site's files are stored under in the bucket; empty stores them at the top."},
    {368, "Password: left empty, it comes from the keyring or is asked for when needed; it is never saved with the "
          "destination."},
    {369, "Key file: an SSH private key for the login; empty uses ssh-agent, then the keys in ~/.ssh."},
    {370, "Endpoint: the address of the S3 service (https://host:port); empty is Amazon's for the region."},
    {371, "Region: the region of the bucket; empty is us-east-1."},
    {372, "en"},
    {373, "The server stopped answering"},
    {374, "The connection to the server broke off"},
    {375, "The server could not be reached"},
    {376, "The encrypted connection to the server could not be set up"},
    {377, "The server refused to store or change the file"},
    {378, "The server has no room left for the file"},
    {379, "The file or folder is not on the server"},
    {380, "The transfer failed"},
    {381, "The server's file is larger than expected."},
    {382, "The local file could not be read to its end."},
    {390, "The file could not be published; the server keeps its previous record:"},
    {391, "Publishing failed before any file was sent or removed.\n\n%s"},
    {400, "the file ends after %s of the %s bytes its header declares"},
    {401, "the RIFF header declares no length (an unfinished recording)"},
    {402, "the file ends before its frames (no movi list)"},
    {403, "the file ends inside its header"},
    {404, "a header object runs past the header"},
    {405, "the compressed movie cannot be unpacked"},
    {406, "the compressed movie stops after %s of the %s bytes its header declares"},
    {407, "the file ends inside a box header"},
    {408, "a box declares a size smaller than its header"},
    {409, "the file holds no movie header (moov box)"},
    {410, "the picture stops before its trailer"},
    {411, "the EBML header cannot be read"},
    {412, "the file ends after its EBML header"},
    {413, "the file ends inside the segment header"},
    {414, "no segment follows the EBML header"},
    {415, "the file is empty"},
    {416, "the file cannot be read"},
    {417, "no picture size can be read from its header"},
    {418, "the file starts with none of the video formats' headers"},
    {419, "its header cannot be read"},
    {420, "the file holds neither a picture nor a sound track"},
    {421, "there is no such file"},
    {422, "it is not a regular file"},
    {430, "%s did not answer within %s seconds: the server may be down, or a firewall drops the connection."},
};

} // namespace

// Returns a view of the literal in the table, so the result stays valid for the whole run and
// costs no allocation. The text is raw: placeholders such as %s are still in it, and filling them
// is left to FormatMessage or the caller.
std::string_view BuiltInString(StringId id)
{
    // The search has to be linear, because the table is not sorted: 280 to 286 stand behind 328.
    // Looking up 281 passes 328 first and then finds "Videos"; a binary search could miss it. If
    // an id were entered twice, the first entry would win and the second would never be returned.
    for (const auto& [key, text] : kStrings)
        if (key == id)
            return text;
    // An id without an entry, such as 159, gives a view of length zero instead of an error. No
    // text in the table is empty, so a caller can take an empty result as "unknown id". Its data()
    // is a null pointer, so it must not be handed to a function that expects a C string.
    return {};
}

// Lists the ids in table order, which is not ascending: 328 is followed by 280, and 286 by 340. A
// caller that needs sorted ids has to sort them, and an id entered twice would appear twice.
std::vector<StringId> BuiltInStringIds()
{
    // Filled anew on each call, so the caller owns the result and may sort or change it without
    // touching the table. Only the ids are taken; BuiltInString gives the text for each.
    std::vector<StringId> ids;
    for (const auto& entry : kStrings)
        ids.push_back(StringId{entry.first});
    return ids;
}

// Works through the message and its reasons depth first, using the one lookup for all levels, so
// the result is in one language. Reasons are attached in one of two ways. Text 373 with reason 374
// becomes "The server stopped answering: The connection to the server broke off". Text 390 ends in
// a colon, so its reason 378 goes on a line of its own below it, indented by two spaces. The
// recursion ends at messages that have no reasons.
std::string FormatMessage(const Message& message, const TextLookup& text)
{
    // An empty message yields an empty string before the lookup is called, so the lookup is not
    // asked for an id that stands for no message.
    if (message.Empty())
        return {};
    // Kept as a string of its own because it is needed twice: its last character is examined in
    // its unfilled form, and after that its placeholders are filled.
    const std::string own = text(message.id);
    // The test looks at the text before the arguments go in, so an argument that happens to end in
    // a colon cannot switch the layout: text 249 is just "%s" and stays a non-list whatever is put
    // into it. Texts 248, 264 and 390 end in a colon and list their reasons. A translation has to
    // keep that colon as the last character, without even a space behind it, or the reasons run on
    // in one line. The check for an empty text comes first because back() on an empty string is
    // undefined.
    const bool list = !own.empty() && own.back() == ':';
    // Only this message's own text is filled, and before any reason is added. In the other order,
    // a "%s" inside a reason, for example in a file name, could be taken for a placeholder of this
    // message.
    std::string out = FillArguments(own, message.args);
    // Reasons appear in the order they are stored. Without any, the filled text is the whole
    // result, and a list text then keeps its colon at the end.
    for (const Message& reason : message.reasons) {
        // The reason comes back complete, with its arguments filled and its own reasons attached,
        // and whether it is a list itself was decided by its own text. It is not const because the
        // list branch inserts spaces into it.
        std::string because = FormatMessage(reason, text);
        // A reason may span several lines, and all of them must move right together. The loop puts
        // two spaces behind each line break and goes on three characters later, past the break and
        // the spaces just inserted. For "A:\n  B" the break is at 2, the spaces go in at 3 and the
        // search resumes at 5, giving "A:\n    B". Each level of nesting thus adds two spaces.
        if (list) {
            // Lines of a reason's own list stay under it.
            for (std::size_t at = because.find('\n'); at != std::string::npos; at = because.find('\n', at + 3))
                because.insert(at + 1, "  ");
            // The first line of the reason has no break in front of it, so the loop did not indent
            // it; it gets its break and two spaces here. "A:" with the reasons "B" and "C" gives
            // "A:\n  B\n  C", with no line break at the end.
            out += "\n  " + because;
        } else {
            // Several reasons are strung together in the same line, so "A" with "B" and "C" reads
            // "A: B: C", just as it would if "C" were a reason of "B". A text meant to take
            // reasons this way should not end in a full stop, since the colon follows it directly;
            // text 252, "The login to %s failed", is written like that.
            out += ": " + because;
        }
    }
    // For a nested call this is the reason text that the level above joins or indents, which is
    // why no indentation for outer levels is added here.
    return out;
}

// Gives the message in the built-in English wording, whatever language the rest of the program
// shows. Code that has translated texts calls FormatMessage with its own lookup instead.
std::string BuiltInText(const Message& message)
{
    // The lookup's result is written as std::string because a string_view does not convert to one
    // implicitly. An id missing from the table becomes an empty string, which FormatMessage checks
    // for before it looks at the last character. The lambda captures nothing and is needed only
    // while this call runs.
    return FormatMessage(message, [](StringId id) { return std::string(BuiltInString(id)); });
}

} // namespace kestrune::res
