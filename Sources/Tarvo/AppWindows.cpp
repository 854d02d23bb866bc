#include "Tarvo/AppWindows.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Onboarding/OnboardingWindowController.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"

#include <QLayout>
#include <QTimer>
#include <QWidget>

namespace {

// What showing a window does before it asks for the map, done ahead of
// time: the style, the layout, the native window, and one paint off screen,
// which fills the caches of its pictures (a scaled background, the frost
// behind a card). show() then has only the map left to ask for.
void readyToShow(QWidget* window)
{
    if (!window || window->isVisible())
        return;
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    window->winId();
    window->grab();
}

} // namespace

AppWindows::AppWindows() = default;

AppWindows::~AppWindows() = default;

void AppWindows::attach(AppModel& model)
{
    m_model = &model;
}

// Each window is readied on a turn after the one that made it, so that
// neither turn is long. A timer, not a posted call: when making the window
// ran past its time, the timer that shows it is older and comes first, and
// the window is then readied by being shown.
void AppWindows::readySoon(QWidget* window)
{
    if (!window)
        return;
    auto* timer = new QTimer(window);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
        timer->deleteLater();
        readyToShow(window);
    });
    timer->start(0);
}

void AppWindows::prepareSettings()
{
    if (makeSettings())
        m_settings->prepare();
}

void AppWindows::prepareOnboarding()
{
    if (makeOnboarding())
        readySoon(m_onboarding->window());
}

bool AppWindows::makeSettings()
{
    if (!m_model || m_settings)
        return false;
    m_settings = std::make_unique<SettingsWindowController>(*m_model);
    return true;
}

bool AppWindows::makeOnboarding()
{
    if (!m_model || m_onboarding)
        return false;
    m_onboarding = std::make_unique<OnboardingWindowController>(*m_model);
    return true;
}

// Made now, when not made ahead, and shown once it is ready: making it,
// readying it and showing it each take a turn of their own.
void AppWindows::showSettings(std::optional<SettingsSection> section)
{
    makeSettings();
    if (m_settings)
        m_settings->showWhenReady(section);
}

void AppWindows::showOnboarding()
{
    makeOnboarding();
    if (m_onboarding)
        m_onboarding->show();
}

void AppWindows::closeOnboarding()
{
    // The controller hands its window to the event loop to delete, so this
    // is safe from inside the window's own button press.
    m_onboarding.reset();
}
