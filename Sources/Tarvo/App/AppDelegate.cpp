#include "Tarvo/App/AppDelegate.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/AppVisibility.h"
#include "Tarvo/App/CommandLine.h"
#include "Tarvo/App/LinuxSystemEvents.h"
#include "Tarvo/App/OtherWindows.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QStyleFactory>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

AppDelegate::AppDelegate(PartsFactory makeParts, MenuFactory makeMenu, QObject* parent)
    : QObject(parent)
    , m_makeParts(std::move(makeParts))
    , m_makeMenu(std::move(makeMenu))
    , m_visibility(new AppVisibility(this))
    , m_otherWindows(std::make_unique<OtherWindows>(nullptr))
{
}

AppDelegate::~AppDelegate()
{
    delete m_menuController;
    qDeleteAll(m_menus);
}

void AppDelegate::setOtherWindows(std::unique_ptr<OtherWindows> others)
{
    m_otherWindows = std::move(others);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    applyDarkAppearance();
    applyIcon();
    buildMainMenu();

    AppModelParts parts;
    if (m_makeParts)
        parts = m_makeParts(*this);
    if (!parts.system)
        parts.system = new LinuxSystemEvents(m_visibility, nullptr,
                                             parts.scheduler ? *parts.scheduler : Scheduler::system(), this);
    m_system = parts.system;
    m_model = std::make_unique<AppModel>(std::move(parts));
    if (m_makeMenu)
        m_menuController = m_makeMenu(*m_model, *this);
    // Started on the next turn of the event loop, so that making everything
    // and starting it are not one long wait for the events queued meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_model)
                return;
            m_model->start();
            m_started = true;
            for (auto& [switches, answer] : std::exchange(m_pendingLaunches, {}))
                answer(carryOutSecondLaunch(switches));
            Q_EMIT started();
        },
        Qt::QueuedConnection);
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (!m_model)
        return;
    m_visibility->unhide();
    if (m_model->settings().data().hasOnboarded)
        m_model->openSettings(std::nullopt);
    else
        m_model->showOnboarding();
}

void AppDelegate::handleSecondLaunch(const QStringList& switches, std::function<void(const QString&)> answer)
{
    if (!m_started) {
        m_pendingLaunches.emplace_back(switches, std::move(answer));
        return;
    }
    answer(carryOutSecondLaunch(switches));
}

QString AppDelegate::carryOutSecondLaunch(const QStringList& switches)
{
    // The caller checked them, but this end only takes what it would have
    // taken on its own command line.
    if (CommandLine::check(QStringList{QStringLiteral("tarvo")} + switches).exitCode)
        return QStringLiteral("it did nothing, as it does not take those switches.");
    if (!m_model)
        return QStringLiteral("it did nothing, as it is ending.");
    SettingsStore& store = m_model->settings();
    if (switches.isEmpty()) {
        applicationShouldHandleReopen();
        return store.data().hasOnboarded ? QStringLiteral("settings opened.") : QStringLiteral("welcome opened.");
    }
    const auto has = [&switches](const char* name) { return switches.contains(QLatin1String(name)); };
    QStringList done;

    const SettingsData before = store.data();
    CommandLine::applyLaunchSwitches(switches, store);
    const SettingsData after = store.data();
    if (has("--skip-onboarding") && after.hasOnboarded && !before.hasOnboarded)
        done.append(QStringLiteral("welcome marked as done"));
    if ((has("--snow") || has("--effect")) && after.effectOverride)
        done.append(QStringLiteral("effect set to %1").arg(after.effectOverride->title()));
    if (!(after == before) && !store.flush())
        done.append(QStringLiteral("the change could not be saved"));

    if (has("--open-settings") || has("--settings-tab") || has("--show-menu") || has("--force-onboarding")) {
        m_visibility->unhide();
        if (!after.hasOnboarded) {
            m_model->showOnboarding();
            done.append(QStringLiteral("welcome opened"));
        } else {
            const bool settings = has("--open-settings") || has("--settings-tab");
            const bool menu = has("--show-menu") && m_openStatusMenu && m_openStatusMenu();
            const bool noTray = has("--show-menu") && !menu;
            if (settings || noTray) {
                const qsizetype at = switches.indexOf(QStringLiteral("--settings-tab"));
                const std::optional<int> tab =
                    at >= 0 && at + 1 < switches.size() ? CommandLine::tabNumber(switches[at + 1]) : std::nullopt;
                m_model->openSettings(tab ? std::optional(SettingsSection(*tab)) : std::nullopt);
                QString text = QStringLiteral("settings opened");
                if (tab)
                    text += QStringLiteral(" on ") + CommandLine::tabNames().at(*tab);
                if (noTray)
                    text += QStringLiteral(" (no system tray shows the status menu)");
                done.append(text);
            }
            if (menu)
                done.append(QStringLiteral("status menu opened"));
        }
    }
    if (has("--preview-santa") || has("--preview-stars"))
        done.append(QStringLiteral("previews run only when Tarvo starts"));
    if (done.isEmpty())
        done.append(QStringLiteral("nothing to change"));
    return done.join(QStringLiteral("; ")) + QLatin1Char('.');
}

void AppDelegate::applicationWillTerminate()
{
    if (m_model)
        m_model->sound().stopAll();
}

void AppDelegate::showAbout()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_model)
                m_model->openSettings(SettingsSection::about);
        },
        Qt::QueuedConnection);
}

void AppDelegate::openSettings()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_model)
                return;
            m_visibility->unhide();
            m_model->openSettings(std::nullopt);
        },
        Qt::QueuedConnection);
}

// The dark look: Fusion with the colours of the settings window.
void AppDelegate::applyDarkAppearance()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Palette::qtPalette());
}

void AppDelegate::applyIcon()
{
    const std::optional<QString> path = ResourceLocator::iconPath();
    if (!path)
        return;
    // Decoding the 512 px original and scaling it is the longest piece of
    // work before the first window, and that window does not need the icon
    // to appear: it is made on the pool, and every window, open or yet to
    // come, takes it when it is set.
    QPointer<AppDelegate> self(this);
    QThreadPool::globalInstance()->start([self, file = *path] {
        QList<QImage> sizes = iconSizes(file);
        if (sizes.isEmpty())
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, sizes = std::move(sizes)] {
                if (!self)
                    return;
                QIcon icon;
                for (const QImage& image : sizes)
                    icon.addPixmap(QPixmap::fromImage(image));
                QApplication::setWindowIcon(icon);
            },
            Qt::QueuedConnection);
    });
}

// Every window the application makes carries the icon in its _NET_WM_ICON
// property, the desktop's many overlay and toy windows included: the sizes a
// window manager shows, not the 512 px original (a megabyte converted and
// sent for each window). Safe on any thread.
QList<QImage> AppDelegate::iconSizes(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QList<QImage> sizes;
    for (const int side : {16, 24, 32, 48, 64, 128})
        sizes.append(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return sizes;
}

// Main menu ----------------------------------------------------------------
//
// X11 has no global menu bar: the items live in three menus that the
// settings window shows in its own menu bar. Their keys work in whichever of our windows
// is active: each window that becomes active carries the items as its own
// application-wide shortcuts (keys reach only the focused window on X11, so
// that is everywhere they can be pressed). Command becomes Ctrl, Option Alt.
// Menus and items carry mnemonics, as menus on X11 desktops do: Alt+T opens
// the Tarvo menu from the settings window's bar, a letter then picks an item.

QAction* AppDelegate::addItem(QMenu* menu, const QString& title, const QKeySequence& key, std::function<void()> action)
{
    auto* item = menu->addAction(title);
    if (!key.isEmpty()) {
        item->setShortcut(key);
        item->setShortcutContext(Qt::ApplicationShortcut);
        m_keyedItems.append(item);
    }
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

void AppDelegate::sendToFocusWidget(const char* slot)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

void AppDelegate::buildMainMenu()
{
    auto* app = new QMenu(QStringLiteral("&Tarvo"));
    addItem(app, QStringLiteral("&About Tarvo"), {}, [this] { showAbout(); });
    app->addSeparator();
    addItem(app, QStringLiteral("&Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { openSettings(); });
    app->addSeparator();
    addItem(app, QStringLiteral("&Hide Tarvo"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] { m_visibility->hide(); });
    addItem(app, QStringLiteral("Hide &Others"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H),
            [this] { m_otherWindows->minimizeOthers(); });
    addItem(app, QStringLiteral("Sho&w All"), {}, [this] {
        m_visibility->unhide();
        m_otherWindows->restoreMinimized();
    });
    app->addSeparator();
    addItem(app, QStringLiteral("&Quit Tarvo"), QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QCoreApplication::quit(); });

    auto* edit = new QMenu(QStringLiteral("&Edit"));
    addItem(edit, QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] { sendToFocusWidget("undo"); });
    addItem(edit, QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            [] { sendToFocusWidget("redo"); });
    edit->addSeparator();
    addItem(edit, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendToFocusWidget("cut"); });
    addItem(edit, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendToFocusWidget("copy"); });
    addItem(edit, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendToFocusWidget("paste"); });
    addItem(edit, QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A),
            [] { sendToFocusWidget("selectAll"); });

    auto* window = new QMenu(QStringLiteral("&Window"));
    addItem(window, QStringLiteral("Tarvo &Settings"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { openSettings(); });
    addItem(window, QStringLiteral("Mi&nimize"), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget* active = QApplication::activeWindow())
            active->showMinimized();
    });
    connect(window, &QMenu::aboutToShow, this, [this, window] { fillWindowList(window); });

    m_menus = {app, edit, window};

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AppDelegate::carryKeys);
    carryKeys();
}

void AppDelegate::carryKeys()
{
    QWidget* active = QApplication::activeWindow();
    if (!active || m_keyedItems.isEmpty() || active->actions().contains(m_keyedItems.front()))
        return;
    active->addActions(m_keyedItems);
}

namespace {

// A menu text as it is shown: "&" marks the key of the letter after it, "&&"
// is a literal "&".
QString withoutMnemonic(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

} // namespace

// The Window menu lists our open windows, as the system's windows menu does.
void AppDelegate::fillWindowList(QMenu* menu)
{
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    // A window the menu already has a command for ("Tarvo Settings") is
    // not listed a second time.
    QStringList commands;
    for (const QAction* action : menu->actions())
        commands.append(withoutMnemonic(action->text()));
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window && !widget->windowTitle().isEmpty()
            && !widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)
            && !commands.contains(widget->windowTitle()))
            windows.append(widget);
    }
    if (windows.isEmpty())
        return;
    m_windowListActions.append(menu->addSeparator());
    for (QWidget* widget : windows) {
        // A window's title is shown as it is: an "&" in it marks no key.
        QAction* item = menu->addAction(QString(widget->windowTitle()).replace(u'&', QStringLiteral("&&")));
        item->setCheckable(true);
        item->setChecked(widget == QApplication::activeWindow());
        QPointer<QWidget> target(widget);
        connect(item, &QAction::triggered, this, [target] {
            if (!target)
                return;
            target->showNormal();
            target->raise();
            target->activateWindow();
        });
        m_windowListActions.append(item);
    }
}
