#pragma once

#include "platform/layers/Animation.h"

#include <vector>

// Several animations on one timeline: each child's beginTime is relative to
// the group's iteration time, and the group's duration cuts them off.
class AnimationGroup final : public Animation
{
public:
    AnimationGroup() = default;
    AnimationGroup(const AnimationGroup& other);
    AnimationGroup& operator=(const AnimationGroup& other);

    std::unique_ptr<Animation> clone() const override;

    void addAnimation(const Animation& animation);
    const std::vector<std::unique_ptr<Animation>>& animations() const { return m_children; }

    void apply(LayerPresentation& p, double sinceBegin) const override;

private:
    std::vector<std::unique_ptr<Animation>> m_children;
};
