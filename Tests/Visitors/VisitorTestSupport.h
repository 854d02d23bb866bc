#pragma once

#include "support/FakeScheduler.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "Tarvo/Visitors/VisitorEnvironment.h"
#include "core/RandomSource.h"
#include "platform/layers/MediaClock.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>

// Gives back scripted values first, then values of a seeded generator.
class ScriptedRandom final : public RandomSource
{
public:
    explicit ScriptedRandom(unsigned seed = 7)
        : m_engine(seed)
    {
    }
    std::deque<double> script;
    // When set, every value is this one.
    std::optional<double> fixed;

    double unit() override
    {
        if (fixed)
            return *fixed;
        if (!script.empty()) {
            const double v = script.front();
            script.pop_front();
            return v;
        }
        return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
    }

private:
    std::mt19937 m_engine;
};

// The fixture sleigh: in every cell, rows 30-89 from the top hold
//   columns   0-19  alpha 140 (just under 0.55: not the sleigh),
//   columns  20-124 opaque,
//   columns 125-134 alpha 141 (just over 0.55),
//   columns 135-299 opaque, but right of the sleigh's columns;
// everything else is clear. The 16 x 16 pixels at the top-left of cell i
// have red = i, to tell the frames apart (also once scaled down).
inline QImage sleighSheet(QSize size = QSize(3220, 1160))
{
    QImage sheet(size, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    for (int i = 0; i < 70; ++i) {
        const int x0 = 460 * (i % 7);
        const int y0 = 116 * (i / 7);
        for (int y = 30; y < 90 && y0 + y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y0 + y));
            for (int x = 0; x < 300; ++x) {
                const int alpha = x < 20 ? 140 : x < 125 ? 255 : x < 135 ? 141 : 255;
                line[x0 + x] = qRgba(200, 40, 40, alpha);
            }
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                sheet.setPixel(x0 + x, y0 + y, qRgba(i, 0, 0, 255));
        }
    }
    return sheet;
}

// The fixture yeti: a blob per frame, the 16 x 16 pixels at the top-left of
// frame i with red = i.
inline QImage yetiSheet(QSize size = QSize(1600, 1024))
{
    QImage sheet(size, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (int i = 0; i < 80; ++i) {
        const int x0 = 160 * (i % 10);
        const int y0 = 128 * (i / 10);
        painter.fillRect(QRect(x0 + 40, y0 + 20, 80, 100), QColor(235, 240, 250));
    }
    for (int i = 0; i < 80; ++i)
        painter.fillRect(QRect(160 * (i % 10), 128 * (i / 10), 16, 16), QColor(i, 0, 0));
    painter.end();
    return sheet;
}

// A resource root in a temporary folder, with a fake clock driving both the
// visitors' scheduler and the layer animations.
class VisitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock.advance(1000.0);
        MediaClock::setClock(&clock);
        ASSERT_TRUE(assets.isValid());
        ResourceLocator::setRootForTesting(assets.path());
    }

    void TearDown() override
    {
        ResourceLocator::setRootForTesting(QString());
        MediaClock::setClock(nullptr);
    }

    void writeSheet(const QString& relativePath, const QImage& image)
    {
        const QString path = assets.path() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    void writeSleigh(QSize size = QSize(3220, 1160)) { writeSheet(QStringLiteral("Santa/flight.png"), sleighSheet(size)); }
    void writeYeti(QSize size = QSize(1600, 1024)) { writeSheet(QStringLiteral("Yeti/walk.png"), yetiSheet(size)); }

    VisitorEnvironment environment(const QStringList& arguments = {})
    {
        VisitorEnvironment env;
        env.scheduler = &scheduler;
        env.random = &random;
        env.screens = [this] { return screens; };
        env.pointer = [this] {
            ++pointerQueries;
            return pointer;
        };
        env.screenHidden = [this](const QRectF& rect) {
            return std::any_of(hiddenScreens.begin(), hiddenScreens.end(),
                               [&](const QRectF& screen) { return screen.contains(rect.center()); });
        };
        env.onScreenHiddenChanged = [this](QObject&, std::function<void()> changed) {
            hiddenChanged = std::move(changed);
        };
        env.arguments = arguments;
        return env;
    }

    // Hides the screens with these frames (a full-screen window took them),
    // the others are seen; the visitor hears of it as from the window layer.
    void hideScreens(QList<QRectF> frames)
    {
        hiddenScreens = std::move(frames);
        if (hiddenChanged)
            hiddenChanged();
    }

    FakeClock clock;
    FakeScheduler scheduler{clock};
    ScriptedRandom random;
    QTemporaryDir assets;
    QList<VisitorScreen> screens{VisitorScreen{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    std::optional<X11PointerState> pointer;
    int pointerQueries = 0;
    QList<QRectF> hiddenScreens;
    std::function<void()> hiddenChanged;
};
