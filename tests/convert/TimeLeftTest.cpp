// The time-left rule both front ends show: the pace counts from the moment the work
// that sets it begins to move, as of its last step, and nothing is said before there
// is a pace to tell.

#include "convert/TimeLeft.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrune::test {
namespace {

using namespace std::chrono_literals;

struct Report
{
    double at; // seconds since the run began
    std::uint64_t workDone, workTotal, bytesDone, bytesTotal;
    std::optional<double> left; // what the rule says then
};

struct Case
{
    const char* name;
    std::vector<Report> reports;
};

TEST(TimeLeftEstimate, PaceSinceTheWorkBeganToMove)
{
    const std::vector<Case> cases = {
        {"copies first, then a conversion: its first progress starts the clock",
         {{0.1, 100, 1000, 100, 200, std::nullopt},
          {5.0, 200, 1000, 200, 200, std::nullopt}, // copies done, conversion not begun
          {5.5, 210, 1000, 200, 200, std::nullopt}, // the clock starts here
          {6.5, 260, 1000, 200, 200, 740 * 1.0 / 50},
          {15.5, 600, 1000, 200, 200, 400 * 10.0 / 390},
          // A look between two steps counts down from the last; a longer pause slows.
          {15.8, 600, 1000, 200, 200, 400 * 10.0 / 390 - 0.3},
          {17.5, 600, 1000, 200, 200, 400 * 12.0 / 390}}},
        {"under half a second says nothing",
         {{1.0, 201, 10000, 200, 200, std::nullopt},
          {1.4, 600, 10000, 200, 200, std::nullopt}, // 0.4 s
          {1.6, 700, 10000, 200, 200, 9300 * 0.6 / 499}}},
        {"under 2 % of the work moved says nothing",
         {{1.0, 201, 10000, 200, 200, std::nullopt},
          {3.0, 390, 10000, 200, 200, std::nullopt}, // 1.89 %
          {4.0, 401, 10000, 200, 200, 9599 * 3.0 / 200}}},
        {"a run of copies only: bytes are the work",
         {{0.5, 0, 0, 10, 1000, std::nullopt},
          {1.5, 0, 0, 110, 1000, 890 * 1.0 / 100},
          {3.5, 0, 0, 1000, 1000, std::nullopt}}}, // done
        {"copies measured as work without conversions",
         {{0.5, 10, 1000, 10, 1000, std::nullopt}, {2.5, 410, 1000, 410, 1000, 590 * 2.0 / 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeLeftEstimate estimate;
        const auto begin = TimeLeftEstimate::Clock::time_point{} + 1h;
        for (const Report& r : c.reports) {
            SCOPED_TRACE(r.at);
            const auto left = estimate.Update(
                r.workDone, r.workTotal, r.bytesDone, r.bytesTotal,
                begin + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(r.at)));
            ASSERT_EQ(left.has_value(), r.left.has_value());
            if (left) {
                EXPECT_NEAR(*left, *r.left, 1e-6);
            }
        }
    }
}

} // namespace
} // namespace kestrune::test
