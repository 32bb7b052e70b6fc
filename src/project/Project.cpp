#include "project/Project.h"

#include "project/PathUtil.h"

namespace kestrune {

int CProject::GetPageWidth() const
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

void CProject::SetPageWidth(int width)
{
    PageWidthIndex = width == 800 ? 0 : width == 1024 ? 1 : -1;
}

void CProject::AddVideo(const std::string& file, const std::string& title)
{
    m_videos.push_back({MakeSeparatorsNative(file), title});
}

std::string CProject::GetVideoFile(int i) const
{
    if (i < 0 || i >= GetVideoCount())
        return {};
    return m_videos[static_cast<size_t>(i)].VideoFile;
}

std::string CProject::GetVideoTitle(int i) const
{
    if (i < 0 || i >= GetVideoCount())
        return {};
    return m_videos[static_cast<size_t>(i)].VideoTitle;
}

std::string CProject::GetDestinationFolder() const
{
    return AppendSeparator(DestinationFolder);
}

void CProject::EnableGetFlashButton(bool enable)
{
    GetFlashButtonEnabled = enable;
    if (enable)
        GetFlashButtonChecked = true;
}

} // namespace kestrune
