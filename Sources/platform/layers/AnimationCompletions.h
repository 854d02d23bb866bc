#pragma once

#include <functional>

// The queue of completions waiting to run. Removing an animation never calls
// out directly (that could happen inside a destructor, a tree change or a
// frame); it posts here, and the queue runs from the event loop or from the
// frame clock's tick, in the order posted.
class AnimationCompletions
{
public:
    static void post(std::function<void()> completion);
    // Within a batch, posts are ordered by `when` (the moment the animation
    // ended) instead of the order they were found in, so one late frame
    // still completes animations in the order they ended.
    static void post(std::function<void()> completion, double when);
    static void beginBatch();
    static void endBatch();
    static void flush();
    static bool isEmpty();
};
