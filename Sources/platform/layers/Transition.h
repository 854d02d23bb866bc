#pragma once

#include "platform/layers/Animation.h"

#include <QImage>

// A cross-fade of a layer's contents. Add it to a layer and then set the new
// contents: the contents the layer showed when the transition was added fade
// out while the new ones fade in.
class Transition final : public Animation
{
public:
    Transition() = default;

    std::unique_ptr<Animation> clone() const override;

    // The outgoing picture, captured when the transition is added.
    const QImage& fromContents() const { return m_from; }
    void setFromContents(const QImage& image) { m_from = image; }

    void apply(LayerPresentation& p, double sinceBegin) const override;

private:
    QImage m_from;
};
