#pragma once

#include <QObject>

// The system's events the application model reacts to, and the two system
// flags the apply reads. This base class observes nothing by itself: tests
// and a session without any of the sources drive it by hand.
// LinuxSystemEvents connects the real sources.
class SystemEvents : public QObject
{
    Q_OBJECT

public:
    explicit SystemEvents(QObject* parent = nullptr);

    // Connects the sources; a source the session lacks is simply not
    // observed. Called once by the model.
    virtual void start() {}

    // The desktop asks for fewer animations.
    bool reduceMotion() const { return m_reduceMotion; }
    // The machine runs in a power-saving profile.
    bool lowPower() const { return m_lowPower; }

    // Setters announce only a real change, through the matching signal.
    void setReduceMotion(bool on);
    void setLowPower(bool on);

Q_SIGNALS:
    void screenParametersChanged();
    void didWake();
    void accessibilityDisplayOptionsChanged();
    void powerStateChanged();
    void didBecomeActive();
    void screensDidSleep();
    void screensDidWake();
    void didHide();
    void didUnhide();

private:
    bool m_reduceMotion = false;
    bool m_lowPower = false;
};
