/*
 * Turns Qt signals, D-Bus signals, X11 events and slow polls into the signals and states of
 * SystemEvents. start() wires up the sources one after another; one whose bus, service, display or
 * file is absent returns early and leaves the rest working. Animation and power settings are read
 * once at the start and then followed, while screen, sleep and activation sources report changes
 * only. XSETTINGS and the portal both feed setReduceMotion(), so the later report is the last one
 * passed on. D-Bus property and setting reads are asynchronous, and their answers arrive after
 * start() has returned.
 */
#include "Tarvo/App/LinuxSystemEvents.h"

#include "Tarvo/App/AppVisibility.h"
#include "Tarvo/App/XSettings.h"
#include "platform/x11/X11Display.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kScreenSaverPollMs = 5000;
constexpr int kPlatformProfilePollMs = 30'000;

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeAnimations = QStringLiteral("enable-animations");
const QString kKdeGlobals = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeAnimationSpeed = QStringLiteral("AnimationDurationFactor");
const QString kPowerService = QStringLiteral("net.hadess.PowerProfiles");
const QString kPowerPath = QStringLiteral("/net/hadess/PowerProfiles");
const QString kPlatformProfile = QStringLiteral("/sys/firmware/acpi/platform_profile");
const QByteArray kEnableAnimations = QByteArrayLiteral("Gtk/EnableAnimations");

// The portal wraps each value in one or two variants, depending on the call.
QVariant unwrap(QVariant value)
{
    // The exact type test ends the loop at the first value that is not itself a QDBusVariant: a
    // bool inside two variants takes two rounds, a bare bool none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Without an address libdbus would try to launch a session bus of its own.
bool hasSessionBus()
{
    // Either sign is enough: the address variable, or the socket that a user session keeps in its
    // runtime directory, such as /run/user/1000/bus.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
}

// Asks the bus whether the name has an owner at this moment and waits for the answer. A failed
// call counts as not registered, and so does a service that could be launched on demand but is not
// running yet.
bool serviceRegistered(const QDBusConnection& bus, const QString& name)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

} // namespace

LinuxSystemEvents::LinuxSystemEvents(AppVisibility* visibility, X11Display* display, Scheduler& scheduler,
                                     QObject* parent)
    : SystemEvents(parent)
    , m_visibility(visibility)
    , m_scheduler(scheduler)
    , m_display(display)
{
}

LinuxSystemEvents::~LinuxSystemEvents() = default;

void LinuxSystemEvents::start()
{
    // A second pass would add second connections, and one event would then be announced twice.
    if (m_started)
        return;
    m_started = true;

    watchScreens();
    watchSleep();
    watchXSettings();
    watchAnimations();
    watchPower();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Q_EMIT didBecomeActive();
    });
    watchScreenSaver();
    if (m_visibility) {
        connect(m_visibility, &AppVisibility::didHide, this, &SystemEvents::didHide);
        connect(m_visibility, &AppVisibility::didUnhide, this, &SystemEvents::didUnhide);
    }
}

// Screens ---------------------------------------------------------------

void LinuxSystemEvents::watchScreens()
{
    // A screen plugged in later needs its own geometry and DPI connections, or its later changes
    // would go unnoticed. Removal needs no counterpart, as Qt drops the connections of a destroyed
    // screen.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &LinuxSystemEvents::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &LinuxSystemEvents::screensChanged);
    // screenAdded is not sent for screens that are already there, so these are connected by hand.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void LinuxSystemEvents::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &LinuxSystemEvents::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &LinuxSystemEvents::screensChanged);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &LinuxSystemEvents::screensChanged);
}

void LinuxSystemEvents::screensChanged()
{
    // Each signal drops the waiting timer and starts the 100 ms anew: signals at 0, 40 and 90 ms
    // give one announcement at about 190 ms, when the layout has settled.
    m_scheduler.cancel(m_screenCoalesce);
    m_screenCoalesce = m_scheduler.after(screenCoalesceMs / 1000.0, this, [this] {
        // This timer has fired, so its id is forgotten before listeners run; a change they cause
        // starts a fresh wait.
        m_screenCoalesce = 0;
        Q_EMIT screenParametersChanged();
    });
}

// Sleep and wake -----------------------------------------------------------

void LinuxSystemEvents::watchSleep()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // SLOT() is matched as text at run time. If the slot is renamed, retyped or moved out of the
    // slots section, this still compiles but no longer connects.
    bus.connect(kLogindService, QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(onPrepareForSleep(bool)));
}

void LinuxSystemEvents::onPrepareForSleep(bool starting)
{
    // logind sends true before the machine suspends and false after it resumes; only the second is
    // passed on.
    if (!starting)
        Q_EMIT didWake();
}

// Screens asleep -------------------------------------------------------------

void LinuxSystemEvents::watchScreenSaver()
{
    X11Display* display = m_display;
    if (!display)
        return;
    // The screen saver tells us when it starts and ends, so the scene is back
    // the moment the screens wake. DPMS has no events: the slow poll is for
    // screens switched off without the saver.
    if (display->selectScreenSaverEvents())
        connect(display, &X11Display::screenSaverChanged, this, &LinuxSystemEvents::pollScreenSaver);
    m_saverPoll = new QTimer(this);
    m_saverPoll->setInterval(kScreenSaverPollMs);
    connect(m_saverPoll, &QTimer::timeout, this, &LinuxSystemEvents::pollScreenSaver);
    // Nothing is read here, and m_screensAsleep begins as false, so screens already blank at the
    // start are noticed at the first saver event or poll, within about five seconds.
    m_saverPoll->start();
}

// Serves both the saver event and the timer. m_screensAsleep holds the last announced state, so
// when both notice the same change only the first one emits, and sleep and wake signals strictly
// alternate.
void LinuxSystemEvents::pollScreenSaver()
{
    X11Display* display = m_display;
    if (!display)
        return;
    const bool asleep = display->screensBlanked();
    if (asleep == m_screensAsleep)
        return;
    m_screensAsleep = asleep;
    if (asleep)
        Q_EMIT screensDidSleep();
    else
        Q_EMIT screensDidWake();
}

// Reduced animations ------------------------------------------------------

void LinuxSystemEvents::watchXSettings()
{
    X11Display* display = m_display;
    if (!display)
        return;
    // The settings manager of an X screen owns a selection named after that screen's number: for
    // screen 0 it is _XSETTINGS_S0. The settings themselves are a property on the owner's window.
    const quint32 selection =
        display->atom(QByteArrayLiteral("_XSETTINGS_S") + QByteArray::number(display->screenNumber()));
    m_xsettingsAtom = display->atom(QByteArrayLiteral("_XSETTINGS_SETTINGS"));
    if (selection == 0 || m_xsettingsAtom == 0)
        return;
    m_xsettingsOwner = display->selectionOwner(selection);
    if (m_xsettingsOwner == 0)
        return;

    // The daemon rewrites the property on every change; we hear of it.
    display->selectEvents(m_xsettingsOwner, XCB_EVENT_MASK_PROPERTY_CHANGE);
    display->flush();
    // The signal names a window and an atom, and both must match; a change of another property on
    // the owner's window causes no read.
    connect(display, &X11Display::windowPropertyChanged, this, [this](quint32 window, quint32 atom) {
        if (m_xsettingsOwner != 0 && window == m_xsettingsOwner && atom == m_xsettingsAtom)
            readXSettings();
    });
    // Read after subscribing, so a change made in between is still heard. The other order would
    // leave a gap.
    readXSettings();
}

void LinuxSystemEvents::readXSettings()
{
    X11Display* display = m_display;
    if (!display || m_xsettingsOwner == 0)
        return;
    const X11Property property = display->property(m_xsettingsOwner, m_xsettingsAtom, XCB_ATOM_ANY, 64 * 1024);
    if (!property.exists)
        return;
    // A missing key leaves the present state alone instead of counting as off. The sense is
    // inverted: a value of 0 means animations are disabled, which turns reduced motion on.
    if (const std::optional<qint32> animations = XSettings::integer(property.data, kEnableAnimations))
        setReduceMotion(*animations == 0);
}

void LinuxSystemEvents::watchAnimations()
{
    if (!hasSessionBus())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!serviceRegistered(bus, kPortalService))
        return;
    // Subscribed before the first reads below, so a change during them is not lost.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    // Both desktops' keys are asked for without finding out which one runs; a key the portal does
    // not know gives an error reply, which is ignored.
    readPortalSetting(kGnomeInterface, kGnomeAnimations);
    readPortalSetting(kKdeGlobals, kKdeAnimationSpeed);
}

// Sends the read without waiting, so a slow portal does not hold up start(). The watcher is a
// child of this object, and the lambda copies group and key because the references may be gone
// when the reply comes.
void LinuxSystemEvents::readPortalSetting(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                       QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        // Deleted later, not at once, because the watcher is still emitting this signal and its
        // reply is read on the next line.
        watcher->deleteLater();
        const QDBusPendingReply<QVariant> reply = *watcher;
        if (reply.isValid())
            takeAnimationSetting(group, key, unwrap(reply.value()));
    });
}

void LinuxSystemEvents::onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    takeAnimationSetting(group, key, unwrap(value.variant()));
}

// Common end of the portal's replies and change signals; other groups and keys fall through
// without effect. GNOME's switch is inverted, so false reduces motion. KDE's is a duration factor:
// 0 reduces motion, while 0.5 only means faster animations and does not.
void LinuxSystemEvents::takeAnimationSetting(const QString& group, const QString& key, const QVariant& value)
{
    if (group == kGnomeInterface && key == kGnomeAnimations && value.canConvert<bool>())
        setReduceMotion(!value.toBool());
    else if (group == kKdeGlobals && key == kKdeAnimationSpeed && value.canConvert<double>())
        setReduceMotion(value.toDouble() <= 0.0);
}

// Power saving -------------------------------------------------------------

void LinuxSystemEvents::watchPower()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // The choice is made once, at the start: a running daemon is preferred because it announces
    // changes, and the firmware file is then not polled at all.
    if (serviceRegistered(bus, kPowerService)) {
        bus.connect(kPowerService, kPowerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(onPowerPropertiesChanged(QString, QVariantMap, QStringList)));
        readPowerProfile();
        return;
    }
    if (!QFile::exists(kPlatformProfile))
        return;
    // sysfs announces no change of this file, so it is read again now and then.
    readPlatformProfile();
    m_platformProfilePoll = new QTimer(this);
    m_platformProfilePoll->setInterval(kPlatformProfilePollMs);
    connect(m_platformProfilePoll, &QTimer::timeout, this, &LinuxSystemEvents::readPlatformProfile);
    m_platformProfilePoll->start();
}

void LinuxSystemEvents::readPowerProfile()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPowerService, kPowerPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    // Get takes the interface and then the property; the daemon's interface has the same name as
    // its bus service, so one constant serves for both.
    call << kPowerService << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QVariant> reply = *watcher;
        // An error reply leaves the last known state in place.
        if (reply.isValid())
            setLowPower(unwrap(reply.value()).toString() == QLatin1String("power-saver"));
    });
}

void LinuxSystemEvents::onPowerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                 const QStringList& invalidated)
{
    // PropertiesChanged is shared by the interfaces of an object, so signals about another one are
    // dropped here.
    if (interface != kPowerService)
        return;
    const QString key = QStringLiteral("ActiveProfile");
    // A sender may include the new value or merely list the property as invalidated; in the second
    // case the value has to be fetched.
    if (changed.contains(key))
        setLowPower(unwrap(changed.value(key)).toString() == QLatin1String("power-saver"));
    else if (invalidated.contains(key))
        readPowerProfile();
}

void LinuxSystemEvents::readPlatformProfile()
{
    QFile file(kPlatformProfile);
    // An unreadable file keeps the last state, and the next poll tries again.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The kernel ends the line with a newline, which trimmed() removes: "low-power\n" turns power
    // saving on, "balanced\n" turns it off.
    setLowPower(file.readLine(64).trimmed() == "low-power");
}
