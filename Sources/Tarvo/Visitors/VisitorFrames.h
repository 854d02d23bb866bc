#pragma once

#include <QFuture>
#include <QImage>
#include <QList>

#include <functional>
#include <optional>

// A visitor's animation frames, cut for the pixels of the screen it shows
// on: cut on the thread pool shortly before the visitor first shows (a sheet
// takes too long to decode on the GUI thread), and cut again when it next
// shows on a screen of another device pixel ratio (frames cut for another
// screen are drawn soft there, or kept larger than needed).
class VisitorFrames
{
public:
    using Cut = std::function<QList<QImage>(double devicePixelRatio)>;
    using CutLater = std::function<QFuture<QList<QImage>>(double devicePixelRatio)>;

    VisitorFrames(Cut cut, CutLater cutLater);

    // Whether frames are kept or being cut.
    bool isPrepared() const { return m_frames || m_loading.isValid(); }
    // Starts cutting the frames on the pool for a screen of `devicePixelRatio`.
    void prepare(double devicePixelRatio);
    // The frames for a screen of `devicePixelRatio`: the ones cut on the
    // pool when they were cut for it, else cut here. None when the sheet
    // could not be read.
    const QList<QImage>& forRatio(double devicePixelRatio);
    // The frames last handed out by forRatio().
    const QImage& at(qsizetype index) const { return m_frames->at(index); }

private:
    Cut m_cut;
    CutLater m_cutLater;
    std::optional<QList<QImage>> m_frames;
    // The device pixel ratio the frames were cut for.
    double m_framesRatio = 1.0;
    QFuture<QList<QImage>> m_loading;
    double m_loadingRatio = 1.0;
};
