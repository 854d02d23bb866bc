/*
 * Plays its children on a shared clock and owns a private deep copy of each. The group's progress
 * is turned back into seconds, and each child is applied at that time less its own beginTime.
 */
#include "platform/layers/AnimationGroup.h"

AnimationGroup::AnimationGroup(const AnimationGroup& other)
    : Animation(other)
{
    for (const auto& child : other.m_children)
        m_children.push_back(child->clone());
}

AnimationGroup& AnimationGroup::operator=(const AnimationGroup& other)
{
    // Without this test, self-assignment would clear the very children it is about to clone.
    if (this != &other) {
        Animation::operator=(other);
        m_children.clear();
        for (const auto& child : other.m_children)
            m_children.push_back(child->clone());
    }
    return *this;
}

std::unique_ptr<Animation> AnimationGroup::clone() const
{
    return std::make_unique<AnimationGroup>(*this);
}

void AnimationGroup::addAnimation(const Animation& animation)
{
    m_children.push_back(animation.clone());
}

void AnimationGroup::apply(LayerPresentation& p, double sinceBegin) const
{
    double u = 0.0;
    if (!progressAt(sinceBegin, &u))
        return;
    // The children run on the group's (eased) iteration time.
    const double groupTime = u * effectiveDuration();
    // At u 0.5 of a 4 second duration, a child beginning at 0.5 is applied at 1.5.
    for (const auto& child : m_children)
        child->apply(p, groupTime - child->beginTime());
}
