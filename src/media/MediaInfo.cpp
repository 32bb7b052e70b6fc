/*
 * Picks the header reader by the first four bytes: the EBML ID goes to ReadMatroska, anything else
 * to ReadIsoMedia, and a failed open or read answers false.
 */
#include "media/MediaInfo.h"

#include "media/ByteSource.h"
#include "media/IsoMediaReader.h"
#include "media/MatroskaReader.h"

namespace kestrune::media {

bool ReadMediaInfo(const std::string& path, MediaInfo& info)
{
    FileSource source;
    if (!source.Open(path))
        return false;
    Bytes magic;
    if (!source.Read(0, 4, magic))
        return false;
    ByteReader r(magic);
    if (r.U32BE() == 0x1A45DFA3) // the EBML header's ID
        return ReadMatroska(source, info);
    return ReadIsoMedia(source, info);
}

} // namespace kestrune::media
