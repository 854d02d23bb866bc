#pragma once

#include "platform/layers/TimingFunction.h"

#include <QString>

#include <functional>
#include <limits>
#include <memory>

class Layer;
struct LayerPresentation;

// Base of every explicit animation. An animation is added to a layer as a
// copy (Layer::addAnimation), under a key; it then runs on the layer's local
// time:
//   active = (layerTime - beginTime) * speed
//   before the start (active < 0) it has no effect;
//   at active >= duration * repeatCount it is finished: the layer drops it,
//   the model value shows again, and then its completion runs.
//   Within the run the iteration time is fmod(active + timeOffset, duration).
// A beginTime of 0 means "now": it is resolved to the layer's local time when
// the layer is in a hosted tree (or when it is first drawn).
class Animation
{
public:
    // A repeat count that never ends.
    static constexpr double Forever = std::numeric_limits<double>::infinity();

    // `finished` is false when the animation was removed before its end
    // (replaced under its key, removed by hand, or its layer left the tree).
    // Completions always run outside tree changes and drawing; they may
    // freely change the tree, and the layer may already be gone.
    using Completion = std::function<void(bool finished)>;

    virtual ~Animation() = default;

    virtual std::unique_ptr<Animation> clone() const = 0;

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double t) { m_beginTime = t; }
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double t) { m_timeOffset = t; }
    double speed() const { return m_speed; }
    void setSpeed(double s) { m_speed = s; }
    // 0 (the default) plays once; Forever repeats endlessly.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    // Applied to each iteration's progress.
    TimingFunction timingFunction() const { return m_timing; }
    void setTimingFunction(TimingFunction f) { m_timing = f; }

    const Completion& completion() const { return m_completion; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    // Duration used for timing: a duration of 0 means the default 0.25 s.
    double effectiveDuration() const { return m_duration > 0.0 ? m_duration : 0.25; }
    // Total active time; infinity for endless animations.
    double activeDuration() const;

    // Progress in [0, 1] of the current iteration (timing function applied)
    // for a time given relative to beginTime in the parent's time (layer time
    // minus beginTime), or nothing outside the active span.
    bool progressAt(double sinceBegin, double* progress) const;

    // Writes this animation's value into `p` at `sinceBegin` (see above).
    // The base class does nothing.
    virtual void apply(LayerPresentation& p, double sinceBegin) const;

protected:
    Animation() = default;
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;

private:
    double m_duration = 0.0;
    double m_beginTime = 0.0;
    double m_timeOffset = 0.0;
    double m_speed = 1.0;
    double m_repeatCount = 0.0;
    TimingFunction m_timing = TimingFunction::linear();
    Completion m_completion;
};
