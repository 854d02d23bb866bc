// The status item in a real tray on the test display: it embeds, a click of
// either button opens the popup, and choosing an item runs its action.
#include "Menu/FakeMenuModel.h"
#include "Menu/Trayer.h"

#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Menu/MenuController.h"
#include "platform/x11/X11Display.h"
#include "Tarvo/Menu/MenuHeaderView.h"
#include "Tarvo/Menu/SliderRow.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int waitMs = generousWaitMs;

using DesktopDriver::clickAt;
using DesktopDriver::moveTo;

QAction* item(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// With TARVO_MENU_SHOTS set, the screen is saved there (for looking at).
void saveShot(const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVO_MENU_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

// A night scene drawn in code, standing in for a thumbnail file.
QImage syntheticScene()
{
    QImage image(560, 192, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 192);
    sky.setColorAt(0, QColor(20, 32, 64));
    sky.setColorAt(1, QColor(120, 110, 150));
    p.fillRect(image.rect(), sky);
    QPainterPath hills;
    hills.moveTo(0, 150);
    hills.cubicTo(150, 100, 300, 170, 560, 120);
    hills.lineTo(560, 192);
    hills.lineTo(0, 192);
    p.fillPath(hills, QColor(230, 236, 245));
    p.fillRect(QRect(380, 105, 40, 30), QColor(60, 40, 30));
    p.fillRect(QRect(392, 115, 10, 10), QColor(255, 200, 110));
    return image;
}

// Qt's own window for the item has been drawn by the tray, so it takes clicks.
bool trayWidgetExposed()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0 && widget->windowHandle())
            return widget->windowHandle()->isExposed();
    }
    return false;
}

class TrayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_tray = startTrayer().release();
        if (!s_tray)
            return;
        (void)QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, waitMs);
    }

    static void TearDownTestSuite()
    {
        if (!s_tray)
            return;
        s_tray->terminate();
        s_tray->waitForFinished();
        delete s_tray;
        s_tray = nullptr;
    }

    void SetUp() override
    {
        if (!s_tray)
            GTEST_SKIP() << "trayer (a system tray for X11) is not installed";
        ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "trayer did not take the tray";
        WeatherSnapshot snow;
        snow.kind = WeatherKind::snow;
        snow.temperatureC = -3.2;
        model.forecast = snow;
        model.update = QStringLiteral("2.1.0");
        model.store.update([](SettingsData& d) { d.city.name = QStringLiteral("Tromsø"); });
    }

    void TearDown() override
    {
        controller.reset();
    }

    // The item's place on screen once the tray has embedded it.
    QRect embeddedItem()
    {
        QRect geometry;
        (void)QTest::qWaitFor(
            [&] {
                geometry = controller->statusItemGeometry();
                // Until the tray has placed it, the item stands at the origin
                // or in a window of the tray's off the screen.
                return geometry.isValid() && !geometry.isEmpty() && geometry.topLeft() != QPoint(0, 0) &&
                       QGuiApplication::primaryScreen()->geometry().contains(geometry) && trayWidgetExposed();
            },
            waitMs);
        return geometry;
    }

    static QProcess* s_tray;
    FakeMenuModel model;
    std::unique_ptr<MenuController> controller;

    void makeController(const QStringList& arguments)
    {
        controller = std::make_unique<MenuController>(model, processDisplay(), arguments);
        controller->header()->imageView()->setImageSource([](SceneID, bool) { return syntheticScene(); });
    }
};

QProcess* TrayTest::s_tray = nullptr;

} // namespace

TEST_F(TrayTest, EitherButtonOpensThePopup)
{
    makeController({QStringLiteral("tarvo")});
    const QRect icon = embeddedItem();
    ASSERT_TRUE(icon.isValid()) << "the status item was not embedded";
    EXPECT_TRUE(controller->statusItem()->isVisible());

    ASSERT_TRUE(clickAt(icon.center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->menu()->isVisible(); }, waitMs));
    EXPECT_FALSE(controller->plainMenu()->isVisible());
    // Next to the item, inside the screen.
    const QRect popup = controller->menu()->geometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(popup));
    EXPECT_LE(std::abs(popup.top() - icon.bottom()), 40);
    EXPECT_GE(popup.width(), MenuController::menuMinimumWidth);
    saveShot(QStringLiteral("menu-popup.png"));

    // Resting on a submenu's item opens it beside the popup.
    QAction* night = item(controller->menu(), QStringLiteral("Tarvo Mode"));
    ASSERT_NE(night, nullptr);
    const QPoint nightAt = controller->menu()->mapToGlobal(controller->menu()->actionGeometry(night).center());
    ASSERT_TRUE(moveTo(nightAt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return night->menu()->isVisible(); }, waitMs));
    saveShot(QStringLiteral("menu-night.png"));

    // The volume slider takes a drag inside the open popup, which stays open.
    auto* volumeItem = qobject_cast<QWidgetAction*>(item(controller->menu(), QStringLiteral("Volume")));
    ASSERT_NE(volumeItem, nullptr);
    auto* volumeRow = qobject_cast<SliderRow*>(volumeItem->defaultWidget());
    ASSERT_NE(volumeRow, nullptr);
    const QPoint grip = volumeRow->slider()->mapToGlobal(volumeRow->slider()->rect().center());
    ASSERT_TRUE(moveTo(grip));
    // Leaving the submenu's item closes the submenu after a moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !night->menu()->isVisible(); }, waitMs));
    ASSERT_TRUE(DesktopDriver::press());
    for (int dx = 10; dx <= 40; dx += 10)
        ASSERT_TRUE(moveTo(grip + QPoint(dx, 0)));
    ASSERT_TRUE(DesktopDriver::release());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.store.data().volume > 0.6; }, waitMs));
    EXPECT_FALSE(model.volumes.empty());
    EXPECT_EQ(model.volumes.back(), model.store.data().volume);
    EXPECT_EQ(model.count(QStringLiteral("apply")), 0);
    EXPECT_TRUE(controller->menu()->isVisible());

    // Pressed while the submenu is still open, the slider takes the value
    // under the pointer, the submenu goes away and the popup stays.
    ASSERT_TRUE(moveTo(nightAt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return night->menu()->isVisible(); }, waitMs));
    const QPoint low = grip - QPoint(40, 0);
    ASSERT_TRUE(clickAt(low));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.store.data().volume < 0.3; }, waitMs));
    EXPECT_TRUE(controller->menu()->isVisible());
    EXPECT_FALSE(night->menu()->isVisible());
    EXPECT_EQ(model.count(QStringLiteral("apply")), 0);

    // Choosing an item of the popup runs it and closes the menu.
    const bool desktopWas = model.store.data().desktopEnabled;
    QAction* desktop = item(controller->menu(), QStringLiteral("Living desktop"));
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(clickAt(controller->menu()->mapToGlobal(controller->menu()->actionGeometry(desktop).center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.store.data().desktopEnabled != desktopWas; }, waitMs));
    EXPECT_EQ(model.count(QStringLiteral("apply")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->menu()->isVisible(); }, waitMs));

    // The right button opens the same popup, not a plainer menu.
    ASSERT_TRUE(clickAt(icon.center(), 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->menu()->isVisible(); }, waitMs))
        << "a right click did not open the popup";
    EXPECT_FALSE(controller->plainMenu()->isVisible());
    EXPECT_EQ(controller->statusItem()->contextMenu(), nullptr);
    EXPECT_NE(item(controller->menu(), QStringLiteral("Volume")), nullptr) << "the popup's own rows";
    saveShot(QStringLiteral("menu-right-click.png"));

    const bool soundWas = model.store.data().soundEnabled;
    QAction* sound = item(controller->menu(), QStringLiteral("Sound"));
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(clickAt(controller->menu()->mapToGlobal(controller->menu()->actionGeometry(sound).center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.store.data().soundEnabled != soundWas; }, waitMs));
    EXPECT_EQ(model.count(QStringLiteral("apply")), 2);
}

TEST_F(TrayTest, ShowMenuOpensThePopupAfterTheDelay)
{
    // The delay runs from the start, however long the tray takes to embed the item.
    QElapsedTimer clock;
    clock.start();
    makeController({QStringLiteral("tarvo"), QStringLiteral("--show-menu")});
    embeddedItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->menu()->isVisible(); }, waitMs));
    EXPECT_GE(clock.elapsed(), MenuController::showMenuDelayMs - 400);
    controller->menu()->close();
}
