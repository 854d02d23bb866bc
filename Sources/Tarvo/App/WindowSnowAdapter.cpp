/*
 * Forwards the model's snow calls, arguments unchanged, to the WindowSnowController it owns. It
 * keeps no other state, so repeated or unchanged values reach the controller too, and any
 * filtering of them happens there.
 */
#include "Tarvo/App/WindowSnowAdapter.h"

#include "Tarvo/Snow/WindowSnowController.h"

// The platform's ownership moves on to the controller, so the adapter keeps no pointer to it.
WindowSnowAdapter::WindowSnowAdapter(std::unique_ptr<WindowSnowPlatform> platform)
    : m_controller(std::make_unique<WindowSnowController>(std::move(platform)))
{
}

// Needs the complete controller type, which the header only forward-declares.
WindowSnowAdapter::~WindowSnowAdapter() = default;

void WindowSnowAdapter::setAvalancheEnabled(bool enabled)
{
    m_controller->setAvalancheEnabled(enabled);
}

void WindowSnowAdapter::setToyVisibility(bool plough, bool sled, bool trees, bool snowballs)
{
    m_controller->setToyVisibility(plough, sled, trees, snowballs);
}

void WindowSnowAdapter::update(bool enabled, bool desktopOnly, EffectID effect, double intensity, bool reduceMotion)
{
    m_controller->update(enabled, desktopOnly, effect, intensity, reduceMotion);
}

void WindowSnowAdapter::refreshScreens()
{
    m_controller->refreshScreens();
}

void WindowSnowAdapter::setPaused(bool paused)
{
    m_controller->setPaused(paused);
}

void WindowSnowAdapter::stopTimer()
{
    m_controller->stopTimer();
}

void WindowSnowAdapter::closeWindows()
{
    m_controller->closeWindows();
}
