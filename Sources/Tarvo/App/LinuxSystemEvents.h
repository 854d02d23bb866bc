#pragma once

#include "core/Scheduler.h"
#include "Tarvo/App/SystemEvents.h"

#include <QPointer>

class AppVisibility;
class QDBusMessage;
class QDBusVariant;
class QScreen;
class QTimer;

// The system's events as a Linux/X11 session offers them:
// - screens: Qt's screen signals, coalesced (one monitor change arrives as
//   several signals);
// - sleep and wake: logind's PrepareForSleep on the system bus;
// - screens asleep: the X screen saver and DPMS state, polled;
// - reduced animations: the desktop's animation setting, from its XSETTINGS
//   (Gtk/EnableAnimations) and from the settings portal (GNOME's
//   enable-animations, KDE's animation speed);
// - power saving: power-profiles-daemon's active profile, else the
//   firmware's platform profile;
// - hidden: our own hide layer; active: Qt's application state.
// Any source the session lacks is left out.
class X11Display;

class LinuxSystemEvents final : public SystemEvents
{
    Q_OBJECT

public:
    // `display`: the X server the screen saver and the settings manager are
    // read from; null (off X11) leaves those sources out.
    LinuxSystemEvents(AppVisibility* visibility, X11Display* display, Scheduler& scheduler,
                      QObject* parent = nullptr);

    // One monitor change arrives as several screen signals; they become one
    // screenParametersChanged this long after the last of them.
    static constexpr int screenCoalesceMs = 100;

    ~LinuxSystemEvents() override;

    void start() override;

private Q_SLOTS:
    void onPrepareForSleep(bool starting);
    void onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
    void onPowerPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void watchScreens();
    void watchScreen(QScreen* screen);
    void screensChanged();
    void watchSleep();
    void watchScreenSaver();
    void pollScreenSaver();
    void watchAnimations();
    void watchXSettings();
    void readXSettings();
    void readPortalSetting(const QString& group, const QString& key);
    void takeAnimationSetting(const QString& group, const QString& key, const QVariant& value);
    void watchPower();
    void readPowerProfile();
    void readPlatformProfile();

    QPointer<AppVisibility> m_visibility;
    Scheduler& m_scheduler;
    X11Display* m_display = nullptr;
    Scheduler::TimerId m_screenCoalesce = 0;

    QTimer* m_saverPoll = nullptr;
    QTimer* m_platformProfilePoll = nullptr;
    bool m_screensAsleep = false;
    quint32 m_xsettingsOwner = 0;
    quint32 m_xsettingsAtom = 0;
    bool m_started = false;
};
