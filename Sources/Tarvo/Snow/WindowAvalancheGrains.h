#pragma once

#include "core/Point.h"
#include "core/Rect.h"
#include "core/SnowCap.h"
#include "core/WindowAvalanche.h"
#include "core/WindowSnowGeometry.h"

#include "platform/layers/Layer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class RandomSource;

// The avalanche of one screen's snow view: the grains a throw spawns, each
// drawn as a small rounded layer in the view's layer, the field they land in,
// and the time of the last step. The view owns one and forwards to it; the
// controller decides when a throw starts and when the avalanche is over.
// View coordinates (screen-local, y up). Main thread only.
class WindowAvalancheGrains
{
public:
    explicit WindowAvalancheGrains(RandomSource* random = nullptr);
    ~WindowAvalancheGrains();
    WindowAvalancheGrains(const WindowAvalancheGrains&) = delete;
    WindowAvalancheGrains& operator=(const WindowAvalancheGrains&) = delete;

    // Throws the snow of the cap `id` of `geometry` (the view's caps) off
    // one end, as WindowAvalanche::launch() decides, into `host` (the view's
    // layer). `pointer` is global; `windowFrame` is the global frame of the
    // view's window, absent when the view is in none. False, and nothing
    // changes, without a host, a window, a cap with that id or a usable
    // piece. Grains of an earlier throw that are still there stay.
    bool start(Layer* host, std::optional<Rect> windowFrame, std::span<const SnowCap> geometry, uint32_t id,
               Point delta, Point pointer, double now);

    // Rebuilds the landing field from the view's caps, the tick's tracked
    // windows, the screen's global frame, the dock's global frame and the
    // floor height (view coordinates).
    void updateField(std::span<const SnowCap> geometry, std::span<const WindowSnowGeometry::Surface> tracked,
                     const Rect& screen, std::optional<Rect> dock, double floorY);

    // Steps the grains up to `now` and places their layers. A gap of 0.15 s
    // or more since the last step ends the avalanche instead of catching up.
    // True while grains remain.
    bool advance(double now);

    // Removes every grain and its layer.
    void clear();

    const WindowAvalanche::Field& field() const { return m_field; }
    double time() const { return m_time; }
    const std::vector<WindowAvalanche::Grain>& grains() const { return m_grains; }
    // The layer of each grain, at the same index.
    const std::vector<LayerPtr>& layers() const { return m_layers; }

private:
    RandomSource& m_random;
    WindowAvalanche::Field m_field{0.0};
    double m_time = 0.0;
    std::vector<WindowAvalanche::Grain> m_grains;
    std::vector<LayerPtr> m_layers;
};
