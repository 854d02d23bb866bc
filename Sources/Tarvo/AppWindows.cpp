#include "Tarvo/AppWindows.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/SaveFailureNotice.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Onboarding/OnboardingWindowController.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLayout>
#include <QStyle>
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

// The first window of the process is also the first to need the icon theme
// (the text fields' clear button) and the fonts: finding and opening them is
// the larger part of making that window. Each is loaded on a turn of its
// own before the window is made, so that no turn holds all of it.
void loadThemeIcons()
{
    QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton);
}

void loadFonts()
{
    const QFont fonts[] = {KitFont::system(12), KitFont::system(12, QFont::DemiBold),
                           KitFont::serif(38, QFont::DemiBold)};
    for (const QFont& font : fonts)
        QFontMetricsF(font).boundingRect(QStringLiteral("Tarvo"));
}

} // namespace

AppWindows::AppWindows(SceneLibrary& scenes, QList<QMenu*> mainMenus)
    : m_scenes(scenes)
    , m_mainMenus(std::move(mainMenus))
{
}

AppWindows::~AppWindows() = default;

void AppWindows::attach(AppModel& model)
{
    m_model = &model;
    m_saveFailure = std::make_unique<SaveFailureNotice>(model.settings());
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

void AppWindows::inTurns(std::vector<std::function<void()>> steps)
{
    if (steps.empty())
        return;
    // A timer, as for readying: whatever was posted meanwhile (input, a
    // repaint) is handled before the next step.
    auto* timer = new QTimer(&m_turns);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_turns, [this, timer, steps = std::move(steps)]() mutable {
        timer->deleteLater();
        std::function<void()> step = std::move(steps.front());
        steps.erase(steps.begin());
        step();
        inTurns(std::move(steps));
    });
    timer->start(0);
}

// A window shown before its turns are over is made by being shown; the
// steps left then find it made and do nothing.
void AppWindows::prepareSettings()
{
    loadThemeIcons();
    inTurns({loadFonts, [this] {
                 if (makeSettings())
                     m_settings->prepare();
             }});
}

void AppWindows::prepareOnboarding()
{
    loadThemeIcons();
    inTurns({loadFonts, [this] {
                 if (makeOnboarding())
                     readySoon(m_onboarding->window());
             }});
}

bool AppWindows::makeSettings()
{
    if (!m_model || m_settings)
        return false;
    m_settings = std::make_unique<SettingsWindowController>(*m_model, QCoreApplication::arguments(), nullptr,
                                                            m_mainMenus);
    m_saveFailure->watch(m_settings->window());
    return true;
}

bool AppWindows::makeOnboarding()
{
    if (!m_model || m_onboarding)
        return false;
    m_onboarding = std::make_unique<OnboardingWindowController>(
        *m_model, [&scenes = m_scenes](SceneID scene, const QSize& pixels) {
            return scenes.fittedImage(scene, pixels);
        });
    m_saveFailure->watch(m_onboarding->window());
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
