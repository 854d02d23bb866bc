/*
 * Keeps the two system flags and stores each new value before emitting, so a directly connected
 * slot reads the new state.
 */
#include "Tarvo/App/SystemEvents.h"

SystemEvents::SystemEvents(QObject* parent)
    : QObject(parent)
{
}

void SystemEvents::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    Q_EMIT accessibilityDisplayOptionsChanged();
}

void SystemEvents::setLowPower(bool on)
{
    if (on == m_lowPower)
        return;
    m_lowPower = on;
    Q_EMIT powerStateChanged();
}
