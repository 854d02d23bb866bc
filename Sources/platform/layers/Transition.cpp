/*
 * Copies itself for the animation machinery and, while its progress is defined, hands the outgoing
 * picture and fade progress to the presentation.
 */
#include "platform/layers/Transition.h"

#include "platform/layers/LayerPresentation.h"

std::unique_ptr<Animation> Transition::clone() const
{
    return std::make_unique<Transition>(*this);
}

void Transition::apply(LayerPresentation& p, double sinceBegin) const
{
    double u = 0.0;
    if (!progressAt(sinceBegin, &u))
        return;
    p.fading = true;
    p.fadeProgress = u;
    p.fadeFrom = m_from;
}
