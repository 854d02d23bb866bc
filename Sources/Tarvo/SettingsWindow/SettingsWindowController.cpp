#include "Tarvo/SettingsWindow/SettingsWindowController.h"

#include "Tarvo/App/CommandLine.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/ScreenFit.h"
#include "Tarvo/SettingsWindow/AboutSettingsPane.h"
#include "Tarvo/SettingsWindow/EffectsSettingsPane.h"
#include "Tarvo/SettingsWindow/GeneralSettingsPane.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"
#include "Tarvo/SettingsWindow/ScenesSettingsPane.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindow.h"
#include "Tarvo/SettingsWindow/SoundSettingsPane.h"
#include "Tarvo/SettingsWindow/WeatherSettingsPane.h"
#include "Tarvo/Utilities/FreedMemory.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <QWindow>


SettingsWindowController::SettingsWindowController(AppModel& model, const QStringList& arguments, QObject* parent,
                                                   const QList<QMenu*>& mainMenus)
    : QObject(parent)
    , m_window(std::make_unique<SettingsWindow>())
    , m_tabs(new SettingsTabView)
{
    struct Tab
    {
        SettingsPaneViewController* pane;
        const char* symbol;
    };
    // In the order of settingsSectionTitles, which names them.
    const Tab tabs[] = {
        {new GeneralSettingsPane(model), "slider.horizontal.3"},
        {new WeatherSettingsPane(model), "cloud.sun"},
        {new ScenesSettingsPane(model, m_scenePictures), "photo.on.rectangle.angled"},
        {new EffectsSettingsPane(model), "snowflake"},
        {new SoundSettingsPane(model), "speaker.wave.2"},
        {new AboutSettingsPane(model), "info.circle"},
    };
    static_assert(sizeof tabs / sizeof tabs[0] == settingsSectionTitles.size());
    for (size_t i = 0; i < settingsSectionTitles.size(); ++i)
        m_tabs->addTab(tabs[i].pane, QString::fromUtf8(settingsSectionTitles[i]), QString::fromUtf8(tabs[i].symbol));

    if (const std::optional<int> index = startTab(arguments, m_tabs->count()))
        m_tabs->setSelectedIndex(*index);

    QWidget* window = m_window.get();
    // The dark look whatever the desktop's theme says.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        fusion->setParent(window);
        window->setStyle(fusion);
    }
    window->setPalette(Palette::qtPalette());
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, Palette::background());
    window->setPalette(p);
    window->setWindowTitle(QStringLiteral("Tarvo Settings"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    // The application's main menu, which X11 has no global bar for.
    int menuBarHeight = 0;
    if (!mainMenus.isEmpty()) {
        auto* bar = new QMenuBar(window);
        for (QMenu* menu : mainMenus)
            bar->addMenu(menu);
        layout->setMenuBar(bar);
        menuBarHeight = bar->sizeHint().height();
    }
    // Clicking an empty spot takes the focus away from a field; the window
    // itself holds it when shown, so no field starts focused.
    window->setFocusPolicy(Qt::ClickFocus);
    // Ctrl+W closes the window, as in any settings window; so does Escape,
    // once nothing in the window wants it (SettingsWindow).
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    closeKey->setContext(Qt::WindowShortcut);
    connect(closeKey, &QShortcut::activated, window, &QWidget::close);
    window->resize(contentWidth, contentHeight + menuBarHeight);
    m_minimumSize = QSize(minimumWidth, minimumHeight + menuBarHeight);
    window->setMinimumSize(m_minimumSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->installEventFilter(this);
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(fitDelayMs);
    connect(&m_fitTimer, &QTimer::timeout, this, &SettingsWindowController::fitToScreen);
}

SettingsWindowController::~SettingsWindowController() = default;

QWidget* SettingsWindowController::window() const
{
    return m_window.get();
}

void SettingsWindowController::show(std::optional<SettingsSection> section)
{
    m_ready = true;
    m_showWhenReady = false;
    m_sectionWhenReady.reset();
    if (section)
        m_tabs->setSelectedIndex(int(allSections().indexOf(*section)));
    QWidget* window = m_window.get();
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // No larger than its screen holds at its scale (the panes scroll): a
    // small screen at 2x has less room than the usual size.
    ScreenFit::apply(window, m_minimumSize, false);
    window->show();
    // A new native window at each show after a close.
    if (QWindow* handle = window->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &SettingsWindowController::fitWhenPlaced, Qt::UniqueConnection);
    m_tabs->pane(m_tabs->selectedIndex())->loadViewIfNeeded();
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    prepareScenePictures();
}

void SettingsWindowController::prepare()
{
    if (m_ready || m_preparing)
        return;
    m_preparing = true;
    QTimer::singleShot(0, this, &SettingsWindowController::readyPane);
}

void SettingsWindowController::showWhenReady(std::optional<SettingsSection> section)
{
    if (m_ready) {
        show(section);
        return;
    }
    m_showWhenReady = true;
    if (section)
        m_sectionWhenReady = section;
    prepare();
}

void SettingsWindowController::readyPane()
{
    if (m_ready)
        return;
    // The pane it will open on, built now rather than while it is shown.
    if (m_sectionWhenReady)
        m_tabs->setSelectedIndex(int(allSections().indexOf(*m_sectionWhenReady)));
    m_tabs->pane(m_tabs->selectedIndex())->loadViewIfNeeded();
    m_window->ensurePolished();
    if (QLayout* layout = m_window->layout())
        layout->activate();
    QTimer::singleShot(0, this, &SettingsWindowController::readyWindow);
}

void SettingsWindowController::readyWindow()
{
    if (m_ready)
        return;
    // The native window, and one paint off screen, which polishes every
    // widget with its style sheet and fills the caches of its pictures:
    // showing it then only asks for the map.
    m_window->winId();
    m_window->grab();
    m_ready = true;
    m_preparing = false;
    // Shown on a turn of its own.
    if (m_showWhenReady) {
        QTimer::singleShot(0, this, [this] {
            if (m_showWhenReady)
                show(m_sectionWhenReady);
        });
    }
}

void SettingsWindowController::prepareScenePictures()
{
    m_scenePictures.prepare(SceneID::allCases(), m_window->devicePixelRatioF());
}

void SettingsWindowController::releaseClosedWindow()
{
    m_scenePictures.release();
    // The close hides the window after this; a show() in between keeps it.
    QTimer::singleShot(0, m_window.get(), [this, window = m_window.get()] {
        ++m_closedWindowChecks;
        if (window->isVisible())
            return;
        window->releaseNativeWindow();
        // What the window and its pictures held is free now, but most of it
        // would stay with the process until something else needs it.
        FreedMemory::giveBack();
    });
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Closing by the title bar, Escape or Ctrl+W all come as a close event;
    // minimising does not give anything back.
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        releaseClosedWindow();
        m_fittedWithFrame = false;
    }
    // Once framed, the real frame is known: the window is fitted with it.
    const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (watched == m_window.get() && placed && !m_fittedWithFrame && m_window->isVisible()
        && m_window->windowHandle() && !m_window->windowHandle()->frameMargins().isNull()) {
        m_fittedWithFrame = true;
        fitWhenPlaced();
    }
    // Still moving: fitted where it comes to rest.
    if (watched == m_window.get() && event->type() == QEvent::Move && m_fitTimer.isActive())
        m_fitTimer.start();
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::fitWhenPlaced()
{
    if (m_window->isVisible())
        m_fitTimer.start();
}

void SettingsWindowController::fitToScreen()
{
    // Against the screen the window is on now: Qt tells of a move before it
    // tells of the screen that move took the window to.
    if (m_window->isVisible())
        ScreenFit::apply(m_window.get(), m_minimumSize, false);
}

const QList<SettingsSection>& SettingsWindowController::allSections()
{
    static const QList<SettingsSection> sections = {SettingsSection::general, SettingsSection::weather,
                                                    SettingsSection::scenes,  SettingsSection::effects,
                                                    SettingsSection::sound,   SettingsSection::about};
    return sections;
}

QString SettingsWindowController::identifier(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("general");
    case SettingsSection::weather:
        return QStringLiteral("weather");
    case SettingsSection::scenes:
        return QStringLiteral("scenes");
    case SettingsSection::effects:
        return QStringLiteral("effects");
    case SettingsSection::sound:
        return QStringLiteral("sound");
    case SettingsSection::about:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsSection> SettingsWindowController::section(const QString& text)
{
    for (SettingsSection s : allSections()) {
        if (identifier(s) == text)
            return s;
    }
    return std::nullopt;
}

std::optional<int> SettingsWindowController::startTab(const QStringList& arguments, int tabCount)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--settings-tab"));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    const std::optional<int> tab = CommandLine::tabNumber(arguments[at + 1]);
    if (!tab || *tab >= tabCount)
        return std::nullopt;
    return tab;
}
