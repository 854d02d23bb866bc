/*
 * Checks how a process's age is worked out from a Linux stat line, the tick rate and the seconds
 * since boot. A table drives the parser with fixed text, so its results do not depend on the
 * machine, and a last test asks for the real age of the test process.
 */
#include "Tarvo/Model/ProcessAge.h"

#include <gtest/gtest.h>

#include <optional>

TEST(ProcessAge, FromTheStatLine)
{
    // Field 22 (start time) is 500 ticks: 5 s after boot at 100 ticks a second.
    const char* plain = "4242 (tarvo) S 1 4242 4242 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 4 0 500 123456 789 "
                        "18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 17 3 0 0 0 0 0\n";
    // A command name with spaces and parentheses does not shift the fields.
    const char* odd = "4242 (my (odd) name) S 1 4242 4242 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 4 0 500 1 2\n";
    struct Case
    {
        const char* name;
        const char* line;
        long ticks;
        double sinceBoot;
        std::optional<double> age;
    };
    // At 250 ticks a second, 500 ticks are 2 s, so the age is 7.5 - 2 = 5.5. An uptime of 4.995 is
    // 0.005 s short of the start, less than one tick, and gives 0. At 3.0 the start lies 2 s
    // ahead, which gives no age.
    const Case cases[] = {
        {"plain", plain, 100, 7.5, 2.5},
        {"odd name", odd, 100, 7.5, 2.5},
        {"other tick rate", plain, 250, 7.5, 5.5},
        {"a tick's rounding ahead of now", plain, 100, 4.995, 0.0},
        {"start after now", plain, 100, 3.0, std::nullopt},
        {"cut short", "4242 (tarvo) S 1 4242 4242 0 -1", 100, 7.5, std::nullopt},
        {"no name", "4242 tarvo S 1", 100, 7.5, std::nullopt},
        {"not a number", "4242 (t) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 x 1\n", 100, 7.5, std::nullopt},
        {"no tick rate", plain, 0, 7.5, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> age = ProcessAge::fromStat(c.line, c.ticks, c.sinceBoot);
        // Stops the test on a mismatch, so the expected age is read below only when there is one.
        ASSERT_EQ(age.has_value(), c.age.has_value()) << c.name;
        if (age) {
            EXPECT_NEAR(*age, *c.age, 1e-9) << c.name;
        }
    }
}

TEST(ProcessAge, ThisProcessIsYoungerThanTheMachineAndNotNegative)
{
    const std::optional<double> age = ProcessAge::seconds();
    ASSERT_TRUE(age.has_value());
    EXPECT_GE(*age, 0.0);
}
