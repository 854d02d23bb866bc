/*
 * Keeps one set of frames for one device pixel ratio, taken from the pool's result when that fits
 * and cut on the spot otherwise.
 */
#include "Tarvo/Visitors/VisitorFrames.h"

#include "Tarvo/Visitors/VisitorSheet.h"

#include <utility>

VisitorFrames::VisitorFrames(Cut cut, CutLater cutLater)
    : m_cut(std::move(cut))
    , m_cutLater(std::move(cutLater))
{
}

void VisitorFrames::prepare(double devicePixelRatio)
{
    m_loadingRatio = devicePixelRatio;
    m_loading = m_cutLater(devicePixelRatio);
}

const QList<QImage>& VisitorFrames::forRatio(double devicePixelRatio)
{
    if (m_frames && m_framesRatio != devicePixelRatio)
        m_frames.reset();
    // An empty list counts as kept too, so an unreadable sheet is not tried again until the ratio
    // changes.
    if (!m_frames) {
        if (m_loading.isValid()) {
            QList<QImage> loaded = VisitorSheet::take(m_loading);
            if (m_loadingRatio == devicePixelRatio)
                m_frames = std::move(loaded);
        }
        if (!m_frames)
            m_frames = m_cut(devicePixelRatio);
        m_framesRatio = devicePixelRatio;
    }
    return *m_frames;
}
