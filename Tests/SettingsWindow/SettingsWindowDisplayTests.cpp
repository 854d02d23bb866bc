#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/Patience.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// On the test display under a window manager: the window comes back from
// being minimised and takes the focus, with no field focused. With
// TARVO_SETTINGS_SHOTS set, the screen is saved there as a picture.
TEST(SettingsWindowOnDisplay, ShowRestoresAMinimisedWindowAndActivatesIt)
{
    const QString assets = qEnvironmentVariable("TARVO_SETTINGS_SHOTS_ASSETS");
    if (!assets.isEmpty())
        ResourceLocator::setRootForTesting(assets);
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    controller.show(SettingsSection::weather);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));

    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windowHandle()->isExposed(); }, generousWaitMs));
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(controller.tabs()->selectedIndex(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no field starts focused";

    const QString shots = qEnvironmentVariable("TARVO_SETTINGS_SHOTS");
    if (!shots.isEmpty()) {
        controller.show(SettingsSection::scenes);
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(QStringLiteral("screen.png")));
    }
    window->close();
    if (!assets.isEmpty())
        ResourceLocator::setRootForTesting(QString());
}

} // namespace
