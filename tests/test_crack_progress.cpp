/*
 * Checks the whole text ProgressLine gives for numbers of tried, total and hits and a time in
 * seconds.
 */
#include <gtest/gtest.h>

#include "crack_watch.h"

namespace {

TEST(ProgressLine, TellsTriedRateHitsAndTimeLeft) {
    const struct {
        std::uint64_t done, total, hits;
        double seconds;
        // Time left is the remainder over the unrounded rate, so 7031810176 / 500M gives 0:14; it
        // is absent at rate zero and once done equals total.
        const char* line;
    } cases[] = {
        {0, 8031810176u, 0, 0, "0 of 8.03G candidates (0%), 0/s, 0 hits"},
        {1000000000u, 8031810176u, 1, 2, "1G of 8.03G candidates (12%), 500M/s, 1 hit, 0:14 left"},
        {999, 1000000000000000u, 12, 0.5,
         "999 of 1P candidates (0%), 2k/s, 12 hits, "
         "139027916:48:20 left"},
        {141167095653376u / 2, 141167095653376u, 3, 3600,
         "70.6T of 141T candidates (50%), 19.6G/s, 3 hits, 1:00:00 left"},
        {5, 5, 2, 1, "5 of 5 candidates (100%), 5/s, 2 hits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProgressLine(c.done, c.total, c.hits, c.seconds), c.line);
    }
}

}  // namespace
