/*
 * Converts the page width between pixels and its radio index, and guards access to the video list
 * by index, handing out copies.
 */
#include "project/Project.h"

#include "base/PathUtil.h"

namespace kestrune {

int Project::GetPageWidth() const
{
    switch (PageWidthIndex) {
    case 0:
        return 800;
    case 1:
        return 1024;
    default:
        return -1;
    }
}

void Project::SetPageWidth(int width)
{
    // Any other width is lost: after 640, GetPageWidth returns -1.
    PageWidthIndex = width == 800 ? 0 : width == 1024 ? 1 : -1;
}

void Project::AddVideo(const std::string& file, const std::string& title)
{
    m_videos.push_back({MakeSeparatorsNative(file), title});
}

std::string Project::GetVideoFile(int i) const
{
    // Checked while still signed, since a negative index would become huge in the cast.
    if (i < 0 || i >= GetVideoCount())
        return {};
    return m_videos[static_cast<size_t>(i)].VideoFile;
}

std::string Project::GetVideoTitle(int i) const
{
    if (i < 0 || i >= GetVideoCount())
        return {};
    return m_videos[static_cast<size_t>(i)].VideoTitle;
}

std::string Project::GetDestinationFolder() const
{
    // Only the returned copy gains the separator; the field stays as entered.
    return AppendSeparator(DestinationFolder);
}

void Project::EnableGetFlashButton(bool enable)
{
    GetFlashButtonEnabled = enable;
}

} // namespace kestrune
