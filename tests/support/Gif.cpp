/*
 * Encodes small GIFs in memory by letting giflib write through a callback into a Blob. Each frame
 * is drawn line by line from a computed pattern, so the same arguments give the same picture on
 * every run.
 */
#include "support/Gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace kestrune::test {
namespace {

int WriteToBlob(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Blob*>(gif->UserData);
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    // giflib delivers the file in pieces, so each call appends; returning the full length reports
    // the piece as written.
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

} // namespace

Blob Gif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames)
{
    Blob out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToBlob, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib could not start the test picture";
        return out;
    }
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 2, 0, map) == GIF_OK;
    for (const GifFrame& f : frames) {
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
        std::uint32_t seed = 99;
        for (int y = 0; ok && y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                seed = seed * 1103515245U + 12345U;
                // Without noise, colours come in runs of three that shift by one each row: x = 7,
                // y = 3 gives 2 + 3 = 5, so colour 1. The modulo keeps each value inside the
                // four-entry map.
                const int value = f.noisy ? static_cast<int>(seed >> 16) : x / 3 + y;
                line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(value % 4);
            }
            ok = EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The close stands first in the condition so that it runs even after a failed step; it also
    // finishes the file.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok)
        ADD_FAILURE() << "giflib could not write the test picture";
    return out;
}

void WriteGif(const std::string& path, int width, int height)
{
    WriteFile(path, Gif(width, height, {{0, 0, width, height}}));
}

} // namespace kestrune::test
