#include "site/PageChecks.h"

#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "base/PosixFile.h"
#include "project/Project.h"
#include "res/StringTable.h"
#include "site/SiteWriter.h"

namespace kestrune {

PageCheck CheckProjectToOpen(bool openExisting, const std::string& path)
{
    if (!openExisting)
        return {};
    if (path.empty())
        return {res::IDS_NO_PROJECT_FILE, {}, MessageIcon::Warning};
    if (!FileExists(path))
        return {res::IDS_PROJECT_NOT_FOUND, path, MessageIcon::Error};
    // A named pipe or a device would make the reader wait for ever; a file without
    // read permission would open as an empty project.
    if (!OpenRegularFileForReading(path).IsOpen())
        return {res::IDS_PROJECT_NOT_READ, path, MessageIcon::Error};
    return {};
}

PageCheck CheckPageSize(const Project& project)
{
    if (project.GetPageWidth() == -1)
        return {res::IDS_SELECT_PAGE_SIZE, {}, MessageIcon::Warning};
    return {};
}

PageCheck CheckTemplateChosen(const std::string& templateName)
{
    if (templateName.empty())
        return {res::IDS_SELECT_TEMPLATE, {}, MessageIcon::Warning};
    return {};
}

PageCheck CheckTitlePicture(const Project& project)
{
    // The same path the site writer copies the picture from.
    if (!project.PictureFilePath.empty() && !FileExists(MakeSeparatorsNative(project.PictureFilePath)))
        return {res::IDS_IMAGE_NOT_FOUND, {}, MessageIcon::Warning};
    return {};
}

bool ProjectHasFlashVideo(const Project& project)
{
    for (int i = 0; i < project.GetVideoCount(); ++i)
        if (VideoKindOf(project.GetVideoFile(i)) == VideoKind::Flash)
            return true;
    return false;
}

} // namespace kestrune
