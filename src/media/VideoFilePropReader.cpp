#include "media/VideoFilePropReader.h"
#include "base/AsciiText.h"

#include "media/AsfReader.h"
#include "media/AviReader.h"
#include "media/ByteSource.h"
#include "media/GifReader.h"
#include "media/SwfReader.h"

namespace kestrune {
namespace {

using Reader = bool (*)(media::ByteSource&, VideoDimensions&);

bool ReadFile(const std::string& path, Reader reader, VideoDimensions& size)
{
    media::FileSource source;
    if (!source.Open(path))
        return false;
    VideoDimensions found;
    if (!reader(source, found))
        return false;
    size = found;
    return true;
}

} // namespace

bool VideoFilePropReader::ReadDimensions(std::string path)
{
    // The extension runs from the last '.' of the whole path, so a file without one in
    // a folder named "my.videos" has the supposed extension ".videos/clip".
    const std::string lower = ToLowerAscii(path);
    const std::string::size_type dot = lower.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = lower.substr(dot);
    if (extension == ".wmv")
        return ReadWmvDimensions(path);
    if (extension == ".avi")
        return ReadAviDimensions(path);
    if (extension == ".swf")
        return ReadSwfDimensions(path);
    if (extension == ".gif")
        return ReadGifDimensions(path);
    return false;
}

bool VideoFilePropReader::ReadWmvDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadAsfSize, m_size);
}

bool VideoFilePropReader::ReadAviDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadAviSize, m_size);
}

bool VideoFilePropReader::ReadSwfDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadSwfSize, m_size);
}

bool VideoFilePropReader::ReadGifDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadGifSize, m_size);
}

} // namespace kestrune
