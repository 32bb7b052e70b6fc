#pragma once
// What making a playable copy costs, judged from the source's header before it starts:
// the conversions that take longest are started first, and a run's time left weighs
// each one by it. One unit is about a nanosecond of one core's work, so that a
// conversion weighs against a byte copied (a byte copies in about that).

#include "convert/PlayableCopies.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kestrune {

struct SourceFacts
{
    std::uint64_t bytes = 0;
    // The picture as the copy has it (fitted to the web size); 0 x 0 when the header
    // could not be read.
    int width = 0;
    int height = 0;
    // The length the header declares; 0 when it declares none.
    double durationSeconds = 0;
};

// The facts a header gives, read in a bounded window as the site's size probe does.
SourceFacts ReadSourceFacts(const std::string& path);

// The length an AVI main header (its frame count and frame time) or an ASF file
// properties object (play duration less preroll) declares, from the first bytes of the
// file; 0 for anything else or a header that does not hold together.
double ReadOldHeaderLength(std::span<const std::byte> head);

// The work of one copy made by method: an encoding weighs its pictures (by their size
// and their number, the number from the length where the header gives one, from the
// file's size otherwise); a copy of the streams the bytes it reads and writes; both
// the start of an ffmpeg run.
std::uint64_t ConversionWork(const SourceFacts& facts, CopyMethod method);

} // namespace kestrune
