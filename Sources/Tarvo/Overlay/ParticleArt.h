#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

// The small pictures the weather effects are made of. Each comes from
// "Particles/<name>.png" when that file exists and decodes, else from a
// drawing made here, so every effect works without any picture file. Each is
// made once, on first use or ahead on the thread pool (loadAhead()), and
// shared for the rest of the process.
class ParticleArt
{
public:
    ParticleArt() = delete;

    static const QImage& snowSoft();     // "snow-soft"
    static const QImage& snowCrystal();  // "snow-crystal"
    static const QImage& rainStreak();   // "rain"
    static const QImage& leaf();         // "leaf"
    static const QImage& petal();        // "petal"
    static const QImage& glow();         // "firefly"
    static const QImage& mist();         // "mist"
    static const QImage& cloud();        // "cloud"
    static const QImage& dust();         // "dust"

    // Reads and draws them all on the thread pool, so that choosing an
    // effect reads no file on the GUI thread. Each is a function-local
    // static: a thread that asks for one while it is being made waits for
    // that one, never makes a second.
    static void loadAhead();

    // The building blocks, open to tests: a named picture file (null when
    // missing or undecodable) and the drawn fallbacks. Every drawing is an
    // ARGB32-premultiplied image of the given size in whole pixels.
    static QImage asset(const QString& name);
    static QImage radial(double size, const QColor& inner, const QColor& outer);
    static QImage streak(const QSizeF& size);
    static QImage cloud(const QSizeF& size, double alpha);
    static QImage crystal(double size);
    static QImage leaf(double size);
    static QImage petal(double size);

    // The line widths of the drawings, which have floors for small sizes.
    static double crystalLineWidth(double size);
    static double leafVeinWidth(double size);
    static double petalLineWidth(double size);
};
