#pragma once
// The templates folder is the catalogue: there is no index, every rule is a file
// naming rule. A template name T is lower case and ends in "_" plus the page width;
// its files are T + ".page_tn.<image>" (thumbnail), the thumbnail's name with "_tn."
// turned into "_prw." (preview), T + "_frameset.htm", "_sideframe.htm",
// "_topframe.htm", "_videoframe.htm", and any other file whose name begins with T
// (support files, copied into every site). Names are compared without regard to
// case, so a lower-case name finds a file stored as Blue_800.PAGE_TN.GIF.

#include <string>
#include <vector>

namespace kestrune {

inline constexpr const char* kTemplatesFolderName = "DravellinTemplates";

// Suffixes of the four frame templates of T, and the three shared embed templates.
inline constexpr const char* kFramesetSuffix = "_frameset.htm";
inline constexpr const char* kSideFrameSuffix = "_sideframe.htm";
inline constexpr const char* kTopFrameSuffix = "_topframe.htm";
inline constexpr const char* kVideoFrameSuffix = "_videoframe.htm";
inline constexpr const char* kFlashEmbedTemplate = "flashplayer_embed_videoframe.htm";
inline constexpr const char* kGifEmbedTemplate = "gif_embed_videoframe.htm";
inline constexpr const char* kMediaPlayerEmbedTemplate = "mediaplayer_embed_videoframe.htm";

// The templates folder with a trailing separator. In order: the folder set with
// SetTemplatesFolder, the environment variable KESTRUNE_TEMPLATES_DIR, and otherwise
// the running executable's folder + "DravellinTemplates/".
std::string GetTemplatesFolder();

// Points GetTemplatesFolder elsewhere (kestrune-cli --templates, tests); an empty
// folder goes back to the default.
void SetTemplatesFolder(const std::string& folder);

// "_<width>.page_tn.", lower case: the text a thumbnail's name holds for that width.
std::string MakeThumbnailFilter(int width);

// Name order without regard to case, as the original platform's file system lists a
// folder: ASCII letters compare as upper case, other bytes by value; names equal
// apart from case fall back to plain byte order so that the order is total.
bool NameLessNoCase(const std::string& a, const std::string& b);

// The thumbnails listed for a page width: folder + the file name as listed, in name
// order (NameLessNoCase), so that the same position picks the same design on every
// machine. Folders and other extensions are skipped; a missing folder lists nothing.
std::vector<std::string> ListTemplateThumbnails(const std::string& folder, int width);

// T of a thumbnail path: the lower-cased text between the last separator and the
// first ".page_tn." after it; empty when either is missing.
std::string TemplateNameFromThumbnail(const std::string& thumbnailPath);

// True when the catalogue lists a thumbnail of name (compared without regard to case)
// for that width. A name that could reach outside the folder is never listed.
bool IsListedTemplate(const std::string& folder, int width, const std::string& name);

// folder + name + ".page_tn.gif": the one thumbnail a stored name selects; folder ends
// in a separator.
std::string ThumbnailPathForTemplate(const std::string& name, const std::string& folder = GetTemplatesFolder());

// The preview to try first: the file name lower-cased with every "_tn." turned into
// "_prw.", found in the thumbnail's folder without regard to case. The caller falls
// back to the thumbnail when it does not load.
std::string PreviewPathForThumbnail(const std::string& thumbnailPath);

// The same picture drawn with twice the pixels each way, for screens that have them:
// the name's text before its last "." with "@2x" and a picture extension (jpg, png,
// gif, in that order) after it, found beside it without regard to case. Empty when
// there is none; the caller then scales the picture itself.
std::string DoubledPicturePath(const std::string& picturePath);

// The shared embed template's file name chosen by the text after the path's last
// ".": "swf" Flash, "gif" GIF, anything else (also no "." at all) Media Player.
std::string EmbedTemplateForVideo(const std::string& videoPath);

// True for a name that can only stand for an entry directly in a folder: not empty,
// not "." or "..", no separator.
bool IsPlainFileName(const std::string& name);

// folder + the entry of folder whose name equals name without regard to case (the
// exact name wins when it exists); folder + name when there is none. Empty for a name
// that is not plain, so the answer never lies outside folder.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// True for T's four frame templates, compared without regard to case.
bool IsFrameTemplateOf(const std::string& fileName, const std::string& name);

// Support files of T: names (as listed) of the folder's files that begin with T,
// without regard to case, other than the four frame templates; enumeration order.
std::vector<std::string> ListSupportFiles(const std::string& folder, const std::string& name);

} // namespace kestrune
