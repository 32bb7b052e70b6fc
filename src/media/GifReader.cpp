#include "media/GifReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace kestrune::media {
namespace {

// giflib pulls its input through this: sequential reads from the source, which keeps
// the probe within the source's read budget.
struct Input
{
    ByteSource* source = nullptr;
    std::uint64_t pos = 0;
    bool windowEnded = false; // the budget, not the file, ran out
};

int ReadInput(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* in = static_cast<Input*>(gif->UserData);
    if (length <= 0)
        return 0;
    const std::uint64_t left = in->source->Size() - std::min(in->pos, in->source->Size());
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(length), left));
    Bytes got;
    if (want == 0 || !in->source->Read(in->pos, want, got)) {
        in->windowEnded = in->source->BudgetSpent();
        return 0;
    }
    std::memcpy(buffer, got.data(), got.size());
    in->pos += got.size();
    return static_cast<int>(got.size());
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Decodes every pixel of the first picture, one line at a time into one reused line.
// Extensions before it (comments, animation control) are stepped over.
bool DecodeFirstPicture(GifFileType* gif)
{
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == TERMINATE_RECORD_TYPE)
            return false; // no picture at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return false;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return false;
        const int width = gif->Image.Width;
        const int height = gif->Image.Height;
        if (width <= 0 || height <= 0)
            return false;
        // The descriptor's fields are 16-bit, so one line is at most 64 KiB.
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            if (DGifGetLine(gif, line.data(), width) == GIF_ERROR)
                return false;
        }
        return true;
    }
}

} // namespace

bool ReadGifSize(ByteSource& source, VideoDimensions& size)
{
    Input input{&source};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadInput, &error));
    if (!gif)
        return false;
    // A first picture too large for the read window counts as decoded as far as it was
    // read: the probe stays bounded, and only damage inside the window refuses the file.
    if (!DecodeFirstPicture(gif.get()) && !input.windowEnded)
        return false;
    size = VideoDimensions{gif->SWidth, gif->SHeight};
    return true;
}

bool ReadGifDimensionsFromMemory(Bytes data, VideoDimensions& size)
{
    MemorySource source(data);
    return ReadGifSize(source, size);
}

} // namespace kestrune::media
