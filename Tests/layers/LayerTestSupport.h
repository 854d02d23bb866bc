#pragma once

#include "platform/layers/MediaClock.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

// Every layer test runs on a fake media clock that starts at 100 s.
class LayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock.advance(100.0);
        MediaClock::setClock(&clock);
    }
    void TearDown() override { MediaClock::setClock(nullptr); }

    double now() const { return clock.monotonicSeconds(); }

    FakeClock clock;
};
