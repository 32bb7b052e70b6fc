#include "convert/TimeLeft.h"

#include <algorithm>

namespace kestrune {

std::optional<double> TimeLeftEstimate::Update(std::uint64_t workDone, std::uint64_t workTotal, std::uint64_t bytesDone,
                                               std::uint64_t bytesTotal, Clock::time_point now)
{
    const std::uint64_t total = workTotal ? workTotal : bytesTotal;
    const std::uint64_t done = std::min(workTotal ? workDone : bytesDone, total);
    // Reading the project, the first copies and starting ffmpeg are not the pace: with
    // conversions in the run, their first progress starts the clock (the copies before
    // them are quick), without, the first byte copied.
    const bool converting = workTotal > bytesTotal;
    if (!m_started && (converting ? workDone > bytesDone : done > 0)) {
        m_started = true;
        m_start = now;
        m_startDone = done;
        m_lastMove = now;
        m_lastDone = done;
    }
    if (!m_started || done >= total)
        return std::nullopt;
    // The work moves in steps (ffmpeg reports four times a second, the build looks ten
    // times): the pace is taken as of the last step, and the time since counted down,
    // so that a look between two steps does not read as a slower pace. A pause longer
    // than a few steps is a slower pace, and counts as one.
    if (done > m_lastDone) {
        m_lastDone = done;
        m_lastMove = now;
    }
    const double sinceMove = std::chrono::duration<double>(now - m_lastMove).count();
    const bool paused = sinceMove > kLongestStep;
    const double elapsed = std::chrono::duration<double>((paused ? now : m_lastMove) - m_start).count();
    const double moved = static_cast<double>(done - std::min(m_startDone, done));
    // Two reports make a pace, and a build of a few seconds gets its estimate while
    // most of it is still ahead.
    if (elapsed < 0.5 || moved < 0.02 * static_cast<double>(total))
        return std::nullopt;
    const double left = static_cast<double>(total - done) * elapsed / moved;
    return paused ? left : std::max(0.0, left - sinceMove);
}

} // namespace kestrune
