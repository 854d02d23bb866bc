// How long the settings window takes to open the first time in a process
// (in all, and its longest turn of the event loop),
// to show the Scenes pane the first time (its cards are built then) and to
// show it again. The last against the first is the figure to watch: work
// that grows with every switch pushes it above 1. Then the window closes
// (its cards' pictures are given back) and opens again on the Scenes pane:
// the GUI thread's share of that, and how long until every card's picture
// is back from the thread pool.
//
//   settings_window_bench [ROUNDS]   (QT_QPA_PLATFORM=offscreen works)
//   TARVO_SETTINGS_SHOTS_ASSETS=DIR  decodes the real thumbnails from DIR
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/SettingsWindow/SceneCardPictures.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtCore/qtestsupport_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QString assets = qEnvironmentVariable("TARVO_SETTINGS_SHOTS_ASSETS");
    if (!assets.isEmpty())
        ResourceLocator::setRootForTesting(assets);

    PaneHarness h;
    QElapsedTimer clock;
    clock.start();
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    const qint64 makeUs = clock.nsecsElapsed() / 1000;
    // The first opening as the application asks for it: made on one turn,
    // readied and shown on the following ones.
    controller.showWhenReady();
    std::vector<qint64> openTurnsUs = {makeUs};
    while (!controller.window()->isVisible() && openTurnsUs.size() < 50) {
        clock.restart();
        QCoreApplication::processEvents();
        openTurnsUs.push_back(clock.nsecsElapsed() / 1000);
    }
    clock.restart();
    QCoreApplication::processEvents();
    openTurnsUs.push_back(clock.nsecsElapsed() / 1000);
    qint64 openUs = 0;
    for (qint64 us : openTurnsUs)
        openUs += us;
    const qint64 openMs = openUs / 1000;
    const qint64 longestOpenTurnUs = *std::max_element(openTurnsUs.begin(), openTurnsUs.end());
    clock.restart();
    // A person looks at the first pane for a moment before choosing a tab.
    for (int i = 0; i < 60; ++i)
        QCoreApplication::processEvents();
    clock.restart();
    controller.show(SettingsSection::scenes);
    QCoreApplication::processEvents();
    const qint64 firstScenesUs = clock.nsecsElapsed() / 1000;

    std::vector<qint64> againUs;
    for (int round = 0; round < rounds; ++round) {
        controller.show(SettingsSection::general);
        QCoreApplication::processEvents();
        clock.restart();
        controller.show(SettingsSection::scenes);
        QCoreApplication::processEvents();
        againUs.push_back(clock.nsecsElapsed() / 1000);
    }
    std::sort(againUs.begin(), againUs.end());
    const qint64 medianUs = againUs[againUs.size() / 2];
    std::printf("first opening: %lld ms in %d turns, the longest %.1f ms (making the controller %.1f ms); turns:",
                (long long)openMs, int(openTurnsUs.size()), longestOpenTurnUs / 1000.0, makeUs / 1000.0);
    for (qint64 us : openTurnsUs)
        std::printf(" %.1f", us / 1000.0);
    std::printf(" ms\n");
    std::printf("open %lld ms, first Scenes %.1f ms, Scenes again (median of %d) %.1f ms, last %.1f ms\n",
                (long long)openMs, firstScenesUs / 1000.0, rounds, medianUs / 1000.0, againUs.back() / 1000.0);
    std::printf("Scenes again / first Scenes: %.2f\n", firstScenesUs > 0 ? double(medianUs) / double(firstScenesUs) : 0.0);

    SceneCardPictures& pictures = controller.scenePictures();
    (void)QTest::qWaitFor([&] { return pictures.pendingCount() == 0; }, 60000);
    const int made = pictures.keptCount();
    controller.window()->close();
    const int keptClosed = pictures.keptCount();
    clock.restart();
    controller.show(SettingsSection::scenes);
    QCoreApplication::processEvents();
    const qint64 reopenUs = clock.nsecsElapsed() / 1000;
    (void)QTest::qWaitFor([&] { return pictures.pendingCount() == 0; }, 60000);
    const qint64 backUs = clock.nsecsElapsed() / 1000;
    std::printf("card pictures: %d made, %d kept after closing; reopened Scenes %.1f ms (GUI thread), "
                "%d pictures back after %.1f ms\n",
                made, keptClosed, reopenUs / 1000.0, pictures.keptCount(), backUs / 1000.0);
    controller.window()->close();
    return 0;
}
