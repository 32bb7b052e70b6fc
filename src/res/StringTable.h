#pragma once
// The built-in string table. Every text the user sees is one of these (or a dialog
// template text); the GUI may look a language module up first, the core and the
// command-line tool use these as they stand.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::res {

// A string id: a text of the table. Bare numbers do not turn into one, so a control id
// or a count cannot be passed where a text is meant; 0 is no text.
enum StringId : int
{
    IDS_ABOUTBOX = 101,
    IDS_TAB_TEMPLATE_SIZE = 102,
    IDS_TAB_TEMPLATE_STYLE = 103,
    IDS_TAB_TITLE_PAGE = 104,
    IDS_TAB_ADD_VIDEOS = 105,
    IDS_SELECT_PAGE_SIZE = 106,
    IDS_CAPTION = 107,
    IDS_SELECT_TEMPLATE = 108,
    IDS_IMAGE_NOT_FOUND = 109,
    IDS_VIDEO_FILTER = 110,
    IDS_VIDEO_NOT_FOUND_ENTRY = 111,
    IDS_VIDEO_TITLE_MISSING = 112,
    IDS_TAB_CREATE_WEBSITE = 113,
    IDS_SELECT_DEST_FOLDER = 114,
    IDS_FOLDER_NOT_EMPTY = 115,
    IDS_FOLDER_NOT_CREATED = 116,
    IDS_NO_DEST_FOLDER = 117,
    IDS_UPLOAD_TOOL_FAILED = 118,
    IDS_FILE_WRITE_ERROR = 119,
    IDS_FILE_READ_ERROR = 120,
    IDS_BROWSER_FAILED = 121,
    IDS_HOME = 122,
    IDS_TAB_CREATE_PROJECT = 123,
    IDS_TAB_SAVE_PROJECT = 124,
    IDS_PROJECT_FILTER = 125,
    IDS_PROJECT_NOT_FOUND = 126,
    IDS_NO_PROJECT_FILE = 127,
    IDS_VIDEO_NOT_FOUND = 128,
    IDS_GET_FLASH_PLAYER = 129,
    // Browser-playable copies (second release).
    IDS_CONVERT_PROGRAM_MISSING = 150,
    IDS_VIDEOS_NOT_CONVERTED = 151,
    IDS_CONVERT_VIDEOS = 152,
    IDS_BUILD_CANCELLED = 153,
    IDS_CONVERTING_FILE = 154,
    IDS_TAKING_POSTER = 155,
    IDS_TIME_LEFT = 156,
    IDS_PROGRESS_CANCEL = 157,
    IDS_STOPPING = 158,
    IDS_FERRO_CAPTION = 200,
    IDS_FERRO_NO_SITE = 201,
    IDS_FERRO_CLEARTEXT = 202,
    IDS_FERRO_UNKNOWN_HOST = 203,
    IDS_FERRO_UNKNOWN_CERT = 204,
    IDS_FERRO_CONFIRM_REMOVE = 205,
    IDS_FERRO_ASK_PASSWORD = 206,
    IDS_FERRO_FAILED = 207,
    IDS_FERRO_DONE = 208,
    IDS_FERRO_TEST_OK = 209,
    IDS_FERRO_TEST_FAILED = 210,
    IDS_FERRO_CANCELLED = 211,
    IDS_FERRO_PROGRESS = 212,
    IDS_FERRO_TIME_LEFT = 213,
    IDS_FERRO_NEED_NAME = 214,
    IDS_FERRO_NEED_HOST = 215,
    IDS_FERRO_NO_KEYRING = 216,
    IDS_FERRO_DELETE_DEST = 217,
    IDS_FERRO_READING = 218,
    IDS_FERRO_REMOVING = 219,
    IDS_FERRO_UPLOADING = 220,
    IDS_FERRO_FINISHING = 221,
    IDS_FERRO_KEY_FILTER = 222,
    IDS_FERRO_BAD_PORT = 223,
    IDS_FERRO_REMOVAL_REFUSED = 224,
    // Publishing errors: what could not be done, and why.
    IDS_PUB_ANSWER = 230,
    IDS_PUB_ANSWER_WITH_REPLY = 231,
    IDS_PUB_HTTP_ANSWER = 232,
    IDS_PUB_FILE_CHANGED = 233,
    IDS_PUB_LOCAL_UNREADABLE = 234,
    IDS_PUB_NO_TLS = 235,
    IDS_PUB_PIN_MISMATCH = 236,
    IDS_PUB_CERT_NOT_TRUSTED = 237,
    IDS_PUB_HOST_KEY_UNREADABLE = 238,
    IDS_PUB_HOST_KEY_CHANGED = 239,
    IDS_PUB_HOST_KEY_NOT_TRUSTED = 240,
    IDS_PUB_HOST_KEY_NOT_SAVED = 241,
    IDS_PUB_SITE_UNREADABLE = 242,
    IDS_PUB_BAD_NAME = 243,
    IDS_PUB_READ_RECORD = 244,
    IDS_PUB_WRITE_RECORD = 245,
    IDS_PUB_REMOVE_RECORD = 246,
    IDS_PUB_REMOVAL_NOT_CONFIRMED = 247,
    IDS_PUB_FILES_FAILED = 248,
    IDS_PUB_FILE_FAILED = 249,
    IDS_PUB_FILE_NOT_REMOVED = 250,
    IDS_PUB_MORE_FAILED = 251,
    IDS_PUB_LOGIN_FAILED = 252,
    IDS_PUB_NOT_URL = 253,
    IDS_PUB_UNKNOWN_PROTOCOL = 254,
    IDS_PUB_URL_QUERY = 255,
    IDS_PUB_URL_PASSWORD = 256,
    IDS_PUB_URL_USER = 257,
    IDS_PUB_URL_BRACKET = 258,
    IDS_PUB_URL_AFTER_HOST = 259,
    IDS_PUB_URL_NO_BUCKET = 260,
    IDS_PUB_URL_NO_HOST = 261,
    IDS_PUB_URL_PORT = 262,
    IDS_PUB_URL_FOLDER = 263,
    IDS_PUB_FILES_NOT_SENT = 264,
    IDS_PUB_HOST_KEY_TYPE_CHANGED = 265,
    IDS_PUB_HOST_KEY_NO_COMMON_TYPE = 266,
    // The video list's checks, progress and finished dialog of the wizard.
    IDS_LIST_CHECKING = 300,
    IDS_LIST_PLAYS_AS_IS = 301,
    IDS_LIST_INDEX_MOVED = 302,
    IDS_LIST_CONVERTED = 303,
    IDS_LIST_NOT_VIDEO = 304,
    IDS_LIST_DAMAGED = 305,
    IDS_LIST_MISSING = 306,
    IDS_LIST_UNREADABLE = 307,
    IDS_WHY_NOT_VIDEO = 308,
    IDS_WHY_EMPTY = 309,
    IDS_WHY_CUT_SHORT = 310,
    IDS_WHY_BAD_HEADER = 311,
    IDS_WHY_MISSING = 312,
    IDS_WHY_UNREADABLE = 313,
    IDS_WHY_CONVERSION_FAILED = 314,
    IDS_NOT_A_VIDEO_REFUSED = 315,
    IDS_NOT_VIDEOS_REFUSED = 316,
    IDS_ASK_BUILD_DAMAGED_ONE = 317,
    IDS_ASK_BUILD_DAMAGED_MANY = 318,
    IDS_PREPARING_FILE = 319,
    IDS_PREPARING_FILES = 320,
    IDS_CONVERTING_FILES = 321,
    IDS_TAKING_POSTERS = 322,
    IDS_VIDEOS_DONE = 323,
    IDS_FOLDER_NOT_OPENED = 325,
    IDS_REPLACE_PROJECT = 326,
    IDS_VIDEO_NOT_CONVERTED = 327,
    IDS_COPYING_FILES = 328,
    // Texts in the pages of a site, and the site's warnings.
    IDS_SKIP_TO_CONTENT = 280,
    IDS_MENU_LABEL = 281,
    IDS_DOWNLOAD_ORIGINAL = 282,
    IDS_CANNOT_PLAY_HERE = 283,
    IDS_DOWNLOAD_VIDEO = 284,
    IDS_BAD_SUBTITLES = 285,
    IDS_SUBTITLES = 286,
    // Texts the wizard shows beyond the first release's table.
    IDS_NOT_VIDEO_FILES = 160,
    IDS_VIDEO_IS_FOLDER = 161,
    IDS_BUILD_UNDONE = 162,
    IDS_NOT_A_PROJECT = 170,
    IDS_HELP_NOT_OPENED = 171,
    IDS_SITE_READY = 172,
    IDS_QUIT_UNSAVED = 173,
    IDS_ENTER_INTEGER = 174,
    IDS_ENTER_INTEGER_RANGE = 175,
    IDS_COPYING_FILE = 176,
    IDS_BYTES_OF = 177,
    IDS_SELECT_PICTURE = 188,
    IDS_PROJECT_NOT_READ = 190,
    // Ferrolink explains its fields; publishing names why a server cannot be reached.
    IDS_PUB_CONNECTION_REFUSED = 340,
    IDS_PUB_UNKNOWN_SERVER = 341,
    IDS_FERRO_CONNECTING = 342,
    IDS_FERRO_RETRYING = 343,
    IDS_FERRO_NO_SAVED = 344,
    IDS_FERRO_HOST_PLACEHOLDER = 345,
    IDS_FERRO_BUCKET_PLACEHOLDER = 346,
    IDS_FERRO_PORT_PLACEHOLDER = 347,
    IDS_FERRO_USER_PLACEHOLDER = 348,
    IDS_FERRO_KEY_ID_PLACEHOLDER = 349,
    IDS_FERRO_FOLDER_PLACEHOLDER_SFTP = 350,
    IDS_FERRO_FOLDER_PLACEHOLDER_FTP = 351,
    IDS_FERRO_FOLDER_PLACEHOLDER_S3 = 352,
    IDS_FERRO_NAME_PLACEHOLDER = 353,
    IDS_FERRO_PASSWORD_PLACEHOLDER = 354,
    IDS_FERRO_KEY_PLACEHOLDER = 355,
    IDS_FERRO_ENDPOINT_PLACEHOLDER = 356,
    IDS_FERRO_REGION_PLACEHOLDER = 357,
    IDS_FERRO_HELP_SAVED = 358,
    IDS_FERRO_HELP_NAME = 359,
    IDS_FERRO_HELP_HOST = 360,
    IDS_FERRO_HELP_BUCKET = 361,
    IDS_FERRO_HELP_PORT = 362,
    IDS_FERRO_HELP_USER = 363,
    IDS_FERRO_HELP_KEY_ID = 364,
    IDS_FERRO_HELP_FOLDER_SFTP = 365,
    IDS_FERRO_HELP_FOLDER_FTP = 366,
    IDS_FERRO_HELP_FOLDER_S3 = 367,
    IDS_FERRO_HELP_PASSWORD = 368,
    IDS_FERRO_HELP_KEY = 369,
    IDS_FERRO_HELP_ENDPOINT = 370,
    IDS_FERRO_HELP_REGION = 371,
    // The language of the texts, as a locale name ("de"): Qt's own texts follow it.
    IDS_LANGUAGE_LOCALE = 372,
    // A failed transfer in plain words; the connection library's own text follows as the reason.
    IDS_PUB_NO_ANSWER = 373,
    IDS_PUB_CONNECTION_BROKE = 374,
    IDS_PUB_NOT_REACHED = 375,
    IDS_PUB_TLS_FAILED = 376,
    IDS_PUB_WRITE_REFUSED = 377,
    IDS_PUB_DISK_FULL = 378,
    IDS_PUB_NOT_ON_SERVER = 379,
    IDS_PUB_TRANSFER_FAILED = 380,
    IDS_PUB_REMOTE_TOO_LARGE = 381,
    IDS_PUB_LOCAL_READ_CUT = 382,
    // The one-file and the nothing-sent forms, where the general texts would read wrongly.
    IDS_PUB_FILE_NOT_PUBLISHED = 390,
    IDS_FERRO_FAILED_NOTHING_SENT = 391,
    // Why the video check found a file damaged or no video, for a details view.
    IDS_CHECK_ENDS_EARLY = 400,
    IDS_CHECK_NO_RIFF_LENGTH = 401,
    IDS_CHECK_NO_FRAMES = 402,
    IDS_CHECK_ENDS_IN_HEADER = 403,
    IDS_CHECK_OBJECT_PAST_HEADER = 404,
    IDS_CHECK_NOT_INFLATED = 405,
    IDS_CHECK_INFLATED_SHORT = 406,
    IDS_CHECK_ENDS_IN_BOX_HEADER = 407,
    IDS_CHECK_BOX_TOO_SMALL = 408,
    IDS_CHECK_NO_MOVIE_BOX = 409,
    IDS_CHECK_NO_GIF_TRAILER = 410,
    IDS_CHECK_EBML_UNREADABLE = 411,
    IDS_CHECK_ENDS_AFTER_EBML = 412,
    IDS_CHECK_ENDS_IN_SEGMENT_HEADER = 413,
    IDS_CHECK_NO_SEGMENT = 414,
    IDS_CHECK_EMPTY = 415,
    IDS_CHECK_UNREADABLE = 416,
    IDS_CHECK_NO_PICTURE_SIZE = 417,
    IDS_CHECK_NO_VIDEO_HEADER = 418,
    IDS_CHECK_HEADER_UNREADABLE = 419,
    IDS_CHECK_NO_TRACKS = 420,
    IDS_CHECK_NO_SUCH_FILE = 421,
    IDS_CHECK_NOT_REGULAR_FILE = 422,
    // A server that let a connection wait past the time-out, before any login.
    IDS_PUB_NO_CONNECT_ANSWER = 430,
};

// The built-in text of a string id, or an empty view for an id the table lacks.
std::string_view BuiltInString(StringId id);

// Every id the table holds, in ascending order (for checking a language module).
std::vector<StringId> BuiltInStringIds();

// What the core reports for a front end to show: a text of the table and the words for
// its "%s" places (file names, a server's answer), never a finished sentence, so that
// the wizard, Ferrolink and kestrune-cli each put it in the user's language. reasons
// say why, when the core knows (the server's answer, the failure of each file).
struct Message
{
    Message() = default;
    Message(StringId text, std::vector<std::string> words = {}, std::vector<Message> why = {})
        : id(text), args(std::move(words)), reasons(std::move(why))
    {
    }

    StringId id{};
    std::vector<std::string> args;
    std::vector<Message> reasons;

    bool Empty() const { return id == StringId{}; }
    bool operator==(const Message&) const = default;
};

// The text of a string id in the language the front end shows.
using TextLookup = std::function<std::string(StringId)>;

// The message as the user reads it: the text of its id with its places filled
// (base/TextFormat.h's rule), then its reasons, each after ": ", or, when the text ends
// in ':', one to a line below it. Empty for an empty message.
std::string FormatMessage(const Message& message, const TextLookup& text);

// The same in the built-in language.
std::string BuiltInText(const Message& message);

} // namespace kestrune::res
