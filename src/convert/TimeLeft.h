#pragma once
// The time left of a build, by one rule for the command line's progress line and the
// wizard's progress window: the pace the work moved at since it began to move, applied
// to the work still to do.

#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrune {

class TimeLeftEstimate
{
public:
    using Clock = std::chrono::steady_clock;

    // One progress report: the run's work done and in all (a conversion judged by its
    // pictures, a copy by its bytes) and the bytes copied of those in all. total 0
    // stands for a run that measures bytes only. The seconds left, or nothing while
    // too little has moved to tell a pace (under half a second or 2 % of the work since the
    // pace began) and once all is done.
    std::optional<double> Update(std::uint64_t workDone, std::uint64_t workTotal, std::uint64_t bytesDone,
                                 std::uint64_t bytesTotal, Clock::time_point now);

private:
    // Longer without a step of the work is a pause that slows the pace (seconds).
    static constexpr double kLongestStep = 1.0;

    bool m_started = false;
    Clock::time_point m_start;
    std::uint64_t m_startDone = 0;
    Clock::time_point m_lastMove; // when the work done last grew
    std::uint64_t m_lastDone = 0;
};

} // namespace kestrune
