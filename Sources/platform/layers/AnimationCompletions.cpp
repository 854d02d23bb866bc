/*
 * Holds completions in one FIFO queue and runs them later from flush(), not inside the call that
 * posts them. A timed post made during a batch waits in a second list, which the outermost
 * endBatch() sorts and feeds into the queue. Both lists and the flags are plain statics without a
 * lock, so every call has to come from one thread.
 */
#include "platform/layers/AnimationCompletions.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

std::deque<std::function<void()>>& queue()
{
    static std::deque<std::function<void()>> q;
    return q;
}

struct Timed
{
    double when;
    std::function<void()> completion;
};

std::vector<Timed>& batch()
{
    static std::vector<Timed> b;
    return b;
}

int s_batchDepth = 0;
bool s_flushing = false;
bool s_flushPosted = false;

} // namespace

void AnimationCompletions::post(std::function<void()> completion)
{
    if (!completion)
        return;
    queue().push_back(std::move(completion));
    // One queued flush drains everything, so a second is not requested. During a flush none is
    // needed, as the running loop picks up new entries.
    if (!s_flushPosted && !s_flushing) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            s_flushPosted = true;
            QMetaObject::invokeMethod(
                app, [] {
                    s_flushPosted = false;
                    flush();
                },
                Qt::QueuedConnection);
        }
    }
}

void AnimationCompletions::post(std::function<void()> completion, double when)
{
    if (!completion)
        return;
    if (s_batchDepth == 0) {
        post(std::move(completion));
        return;
    }
    batch().push_back({when, std::move(completion)});
}

void AnimationCompletions::beginBatch()
{
    ++s_batchDepth;
}

void AnimationCompletions::endBatch()
{
    // Only the outermost end delivers; an unmatched call is ignored.
    if (s_batchDepth == 0 || --s_batchDepth > 0)
        return;
    auto& b = batch();
    // Stable, so equal times keep their posting order.
    std::stable_sort(b.begin(), b.end(), [](const Timed& x, const Timed& y) { return x.when < y.when; });
    std::vector<Timed> items = std::move(b);
    b.clear();
    for (Timed& item : items)
        post(std::move(item.completion));
}

void AnimationCompletions::flush()
{
    if (s_flushing)
        return;
    s_flushing = true;
    auto& q = queue();
    while (!q.empty()) {
        std::function<void()> next = std::move(q.front());
        // Popped before the call, because the completion may itself post to this queue.
        q.pop_front();
        next();
    }
    s_flushing = false;
}

bool AnimationCompletions::isEmpty()
{
    return queue().empty();
}
