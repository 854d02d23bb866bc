// The status item when the tray comes up after Tarvo, as it often does at
// login, and when the tray restarts: an X11 tray (trayer) and a status
// notifier watcher on a private session bus.
#include "Menu/FakeMenuModel.h"
#include "Menu/FakeStatusNotifierWatcher.h"
#include "Menu/Trayer.h"

#include "Tarvo/Menu/MenuController.h"
#include "platform/x11/X11Display.h"
#include "support/Patience.h"
#include "support/XcbReply.h"
#include "support/ProcessDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QMetaObject>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>

namespace {

constexpr int waitMs = generousWaitMs;

// Qt's window for the item, embedded and drawn by an X11 tray.
bool embeddedInX11Tray()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0 && widget->windowHandle())
            return widget->isVisible() && widget->windowHandle()->isExposed();
    }
    return false;
}

// Some client holds the X11 tray selection of the test display.
bool x11TrayRunning()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* c = x11->connection();
    XcbReply owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, xcbAtom(c, "_NET_SYSTEM_TRAY_S0")), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void stop(QProcess& process)
{
    process.terminate();
    process.waitForFinished(waitMs);
}

} // namespace

// Each test runs in a process of its own, so Qt has not yet looked for a
// tray when it starts.
TEST(TrayArrival, TheItemEmbedsInAnX11TrayThatStartsLaterAndAgainAfterItRestarts)
{
    if (x11TrayRunning())
        GTEST_SKIP() << "a tray already runs on the test display";
    FakeMenuModel model;
    auto controller = std::make_unique<MenuController>(model, processDisplay(), QStringList{QStringLiteral("tarvo")});
    ASSERT_TRUE(controller->statusItemGeometry().isEmpty());

    auto tray = startTrayer();
    if (!tray)
        GTEST_SKIP() << "trayer (a system tray for X11) is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->statusItem() != nullptr; }, waitMs))
        << "no item made when the tray started";
    ASSERT_TRUE(QTest::qWaitFor(embeddedInX11Tray, waitMs)) << "the item was not embedded";
    EXPECT_FALSE(controller->statusItemGeometry().isEmpty());

    stop(*tray);
    ASSERT_TRUE(QTest::qWaitFor([] { return !embeddedInX11Tray(); }, waitMs));
    tray = startTrayer();
    EXPECT_TRUE(QTest::qWaitFor(embeddedInX11Tray, waitMs)) << "the item did not come back with the tray";
    EXPECT_FALSE(controller->statusItemGeometry().isEmpty());
    stop(*tray);
}

TEST(TrayArrival, TheItemRegistersWithAStatusNotifierWatcherThatStartsLaterAndAgainAfterItRestarts)
{
    // A session bus of the test's own, in place before anything reaches for one.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(waitMs))
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, waitMs));
    const QString address = QString::fromUtf8(bus.readLine().trimmed());
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    if (x11TrayRunning())
        GTEST_SKIP() << "an X11 tray already runs on the test display";
    FakeMenuModel model;
    auto controller = std::make_unique<MenuController>(model, processDisplay(), QStringList{QStringLiteral("tarvo")});

    // The tray's watcher, on a connection and thread of its own.
    QThread thread;
    thread.start();
    auto* watcher = new FakeStatusNotifierWatcher;
    watcher->moveToThread(&thread);
    QDBusConnection trayBus = QDBusConnection::connectToBus(address, QStringLiteral("fake-tray"));
    ASSERT_TRUE(trayBus.isConnected());
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(trayBus.baseService()).value())
        << "the application's session bus is not the test's own";
    // Registered from the watcher's own thread, where QtDBus relays its signals.
    const auto serve = [&] {
        bool served = false;
        QMetaObject::invokeMethod(
            watcher,
            [&] {
                served = trayBus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                                QDBusConnection::ExportAllSlots |
                                                    QDBusConnection::ExportAllProperties |
                                                    QDBusConnection::ExportAllSignals);
            },
            Qt::BlockingQueuedConnection);
        return served && trayBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    };
    // An item of this process: named by a bus connection of the process's
    // own (Qt's item opens one for itself), plus a path or not.
    const auto registered = [&] {
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        for (const QString& item : watcher->items()) {
            const QString name = item.section(QLatin1Char('/'), 0, 0);
            const QDBusReply<uint> pid = names->servicePid(name);
            if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid())
                return true;
        }
        return false;
    };

    // No tray at all, then the watcher alone (no host yet): no item.
    EXPECT_EQ(controller->statusItem(), nullptr);
    ASSERT_TRUE(serve());
    // The application asks the new watcher whether a host shows the items...
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->hostQuestions() > 0; }, waitMs))
        << "the watcher's arrival went unnoticed";
    // ...and hears "no": the watcher's answers come back in order, so once
    // an answer asked for now is in, so is that one, and it has been handled.
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage probe = QDBusConnection::sessionBus().call(question);
    ASSERT_EQ(probe.type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->statusItem(), nullptr);

    // The panel's tray registers as its host: the item is made and registered.
    QMetaObject::invokeMethod(watcher, &FakeStatusNotifierWatcher::setHost, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->statusItem() != nullptr; }, waitMs))
        << "no item made when the tray's host registered";
    EXPECT_TRUE(QTest::qWaitFor(registered, waitMs)) << "the item did not register with the watcher";

    // The watcher restarts, with no items: the item registers again.
    trayBus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    trayBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QMetaObject::invokeMethod(watcher, &QObject::deleteLater, Qt::QueuedConnection);
    watcher = new FakeStatusNotifierWatcher;
    watcher->moveToThread(&thread);
    QMetaObject::invokeMethod(watcher, &FakeStatusNotifierWatcher::setHost, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(serve());
    EXPECT_TRUE(QTest::qWaitFor(registered, waitMs)) << "the item did not register with the restarted watcher";

    controller.reset();
    trayBus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    trayBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QMetaObject::invokeMethod(watcher, &QObject::deleteLater, Qt::QueuedConnection);
    thread.quit();
    thread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-tray"));
    stop(bus);
}
