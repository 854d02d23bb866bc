#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <vector>

// The part of a transparent window its content occupies, for the window's
// bounding shape. A compositor blends a window only inside its shape, so a
// full-screen window holding a few snow caps or a ground band costs it those
// few rectangles instead of a whole screen on every frame it paints (a
// compositor on software GL repaints the whole screen each frame).
//
// The window is divided into cells; a cell drawn into in the last few
// seconds, and its neighbours, are in the shape. Content that moves past the
// shape widens it at once (before the frame is sent: the server keeps no
// pixels outside the shape); cells left alone for a while drop out, at most
// once a second, so a shape changes seldom. Content spread over most of the
// window gives no shape at all (the whole window).
class ContentShape
{
public:
    static constexpr int cellSize = 64;
    // How long a cell stays in the shape after it was last drawn.
    static constexpr double holdSeconds = 3.0;
    // Shrinking is looked at no more often than this.
    static constexpr double reviewSeconds = 1.0;
    // A shape over more than this share of the window is the whole window.
    static constexpr double wholeShare = 0.5;

    // The whole window of `pixels`, with nothing drawn yet.
    void reset(const QSize& pixels);
    // What the frame drew (window pixels); all of it for markAll().
    void mark(const QRect& rect);
    void markAll();
    // After the frame drawn at `now` (seconds): true when the shape changed.
    // Then region() (unless isWhole()) is the new shape, and added() what it
    // gained: pixels the server dropped while they were outside, to be sent
    // again.
    bool update(double now);

    bool isWhole() const { return m_whole; }
    QRegion region() const;
    const QRegion& added() const { return m_added; }

private:
    // The cells drawn within holdSeconds of `now`, with their neighbours.
    std::vector<uint8_t> recent(double now) const;
    QRegion regionOf(const std::vector<uint8_t>& cells) const;
    static int count(const std::vector<uint8_t>& cells);

    QSize m_size;
    int m_columns = 0;
    int m_rows = 0;
    bool m_whole = true;
    bool m_drewAll = false;
    double m_lastReview = -1e9;
    double m_allSince = -1e9;
    std::vector<double> m_lastDrawn;
    std::vector<uint8_t> m_drawnNow;
    std::vector<uint8_t> m_inside;
    QRegion m_added;
};
