#include "media/VideoFilePropReader.h"

namespace kestrune {

bool CVideoFilePropReader::ReadDimensions(std::string path)
{
    (void)path;
    return false; // readers arrive with the media probing work
}

} // namespace kestrune
