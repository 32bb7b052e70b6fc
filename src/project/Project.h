#pragma once
// The project as the wizard pages display it: one record instead of fields scattered
// over the pages. The pages still decide when their controls and this record are
// synchronised; the record itself only holds values and the model-level rules.

#include <string>
#include <vector>

namespace kestrune {

// How a site is laid out: standalone pages (a home page and one page per video, each
// with the menu), or the design's classic frameset.
enum class SiteLayout
{
    Pages,
    Frames,
};

struct VideoEntry
{
    std::string VideoFile;  // path, separators made native when added
    std::string VideoTitle; // shown in the list and on the menu button
};

class Project
{
public:
    // Page 1: create or open.
    int OpenExisting = 0; // 0 = new project, 1 = open existing
    std::string ProjectFilePath;

    // Page 2: page size, kept as the chosen radio index (0 = 800, 1 = 1024, -1 = none).
    int PageWidthIndex = -1;
    // 800 for index 0, 1024 for index 1, otherwise -1.
    int GetPageWidth() const;
    // 800 and 1024 choose that size; any other value leaves no size chosen.
    void SetPageWidth(int width);

    // Page 3: template design name; empty = none chosen.
    std::string TemplateName;

    // Page 4: title page.
    std::string TitleText;
    std::string DescriptionText; // lines separated by CR LF
    std::string PictureFilePath;

    // Page 5: ordered video list.
    void ClearVideos() { m_videos.clear(); }
    // Appends at the end, turning the other separator into the native one.
    void AddVideo(const std::string& file, const std::string& title);
    int GetVideoCount() const { return static_cast<int>(m_videos.size()); }
    // Empty text for an index that names no entry.
    std::string GetVideoFile(int i) const;
    std::string GetVideoTitle(int i) const;
    const std::vector<VideoEntry>& Videos() const { return m_videos; }
    std::vector<VideoEntry>& Videos() { return m_videos; }

    // Page 6: the path proposed by the save dialog.
    std::string SaveProjectPath;

    // Page 7: destination folder and the Get Flash Player check box.
    std::string DestinationFolder;
    // The folder with a separator appended when it has none at the end; empty stays empty.
    std::string GetDestinationFolder() const;
    bool GetFlashButtonEnabled = false;
    bool GetFlashButtonChecked = false;
    // Enabling or disabling leaves the check mark as it was: with the Flash emulator in
    // every such site, a visitor needs no Flash player, so the button is only on request.
    void EnableGetFlashButton(bool enable);
    // True exactly when the box is enabled and checked.
    bool IsGetFlashButtonWanted() const { return GetFlashButtonEnabled && GetFlashButtonChecked; }
    // Make browser-playable MP4 copies of the videos that need them.
    bool ConvertVideos = true;
    SiteLayout Layout = SiteLayout::Pages;
    // Copy the original of every video that gets a converted copy, and offer it for
    // download on its page. Off: only what the pages play is copied.
    bool OfferOriginals = true;

private:
    std::vector<VideoEntry> m_videos;
};

} // namespace kestrune
