#include "Tarvo/Menu/MenuController.h"

#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/Menu/MenuHeaderView.h"
#include "Tarvo/Menu/MenuModel.h"
#include "Tarvo/Menu/MenuStyle.h"
#include "Tarvo/Menu/MenuText.h"
#include "Tarvo/Menu/SliderRow.h"
#include "Tarvo/Menu/StatusIcon.h"
#include "Tarvo/Menu/TrayWatch.h"
#include "Tarvo/Model/SettingsStore.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Display.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidgetAction>


#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Holds a custom view in a menu row: 300 wide and 12 taller than the view,
// with the view centred horizontally at y = 6, also when the menu grows wider.
class MenuItemHost : public QWidget
{
public:
    explicit MenuItemHost(QWidget* view)
        : m_view(view)
    {
        const QSize viewSize = view->size();
        setMinimumSize(MenuController::menuMinimumWidth, viewSize.height() + 12);
        view->setParent(this);
        view->setGeometry((MenuController::menuMinimumWidth - viewSize.width()) / 2, 6, viewSize.width(),
                          viewSize.height());
        view->show();
    }

    QSize sizeHint() const override { return minimumSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_view)
            m_view->move((width() - m_view->width()) / 2, 6);
    }

private:
    QPointer<QWidget> m_view;
};

// A press on the popup while one of its submenus is still open is handed on
// by Qt to the popup itself, not to the control under the pointer, and the
// popup would then choose the slider row's item and close. This filter on
// the popup's menus gives such a press to the slider instead (it sets the
// value under the pointer; a drag then needs a new press), and keeps presses
// elsewhere on a slider row from closing the menu.
class SliderRowPointer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || m_forwarding || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick))
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        SliderRow* row = nullptr;
        for (QWidget* w = menu->childAt(at); w && w != menu && !row; w = w->parentWidget())
            row = qobject_cast<SliderRow*>(w);
        if (!row)
            return false;
        if (mouse->button() != Qt::LeftButton || !row->slider()->geometry().contains(row->mapFrom(menu, at)))
            return true; // on the row but not on its slider: nothing to choose
        // A submenu still open over the popup goes away, as it would for any
        // press on the popup.
        if (auto* active = qobject_cast<QMenu*>(QApplication::activePopupWidget()); active && active != menu)
            active->hide();
        // A press the slider turns down comes back here through its parents;
        // it is not handed on twice.
        m_forwarding = true;
        const QPointF local = row->slider()->mapFromGlobal(mouse->globalPosition());
        QMouseEvent copy(type, local, local, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                         mouse->modifiers(), mouse->pointingDevice());
        QCoreApplication::sendEvent(row->slider(), &copy);
        m_forwarding = false;
        return true;
    }

private:
    bool m_forwarding = false;
};

SliderRowPointer* sliderRowPointer()
{
    static SliderRowPointer* filter = new SliderRowPointer;
    return filter;
}

// Puts an opening submenu beside its item, on the right of its parent menu
// where the screen has room and on its left otherwise. Qt places a submenu
// opened from the keyboard at the pointer when the parent's right edge is
// near the screen's, wherever the pointer happens to be.
class SubmenuBeside : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* submenu = qobject_cast<QMenu*>(watched))
                place(submenu);
        }
        return false;
    }

private:
    static void place(QMenu* submenu)
    {
        auto* parent = qobject_cast<QMenu*>(submenu->parentWidget());
        if (!parent || !parent->isVisible() || !parent->actions().contains(submenu->menuAction()))
            return;
        const QRect outer = parent->geometry();
        const QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen)
            screen = parent->screen();
        const QRect room = screen->geometry();
        const int gap = submenu->style()->pixelMetric(QStyle::PM_SubMenuOverlap, nullptr, submenu);
        const int width = submenu->width();
        int x = outer.right() + 1 + gap;
        if (x + width - 1 > room.right())
            x = std::max(room.left(), outer.left() - gap - width);
        if (x != submenu->x())
            submenu->move(x, submenu->y());
    }
};

SubmenuBeside* submenuBeside()
{
    static SubmenuBeside* filter = new SubmenuBeside;
    return filter;
}

void styleMenu(QMenu* menu)
{
    menu->setStyle(MenuStyle::shared());
    menu->setPalette(Palette::qtPalette());
    menu->setMinimumWidth(MenuController::menuMinimumWidth);
    menu->setToolTipsVisible(false);
}

} // namespace

MenuController::MenuController(MenuModel& model, X11Display* display, const QStringList& arguments, QObject* parent,
                               double launchedAgo)
    : QObject(parent)
    , m_model(model)
    , m_menu(std::make_unique<QMenu>())
    , m_plainMenu(std::make_unique<QMenu>())
    , m_header(std::make_unique<MenuHeaderView>())
{
    // `--show-menu`'s moment, fixed before the menus and the status item
    // are made: making them takes a while, and that must not push it back.
    const QDeadlineTimer showMenuAt(
        std::max(0, showMenuDelayMs - int(std::lround(std::max(0.0, launchedAgo) * 1000.0))), Qt::PreciseTimer);
    m_header->resize(headerWidth, headerHeight);
    styleMenu(m_menu.get());
    m_menu->installEventFilter(sliderRowPointer());
    styleMenu(m_plainMenu.get());

    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        if (m_menuJustBuilt)
            m_menuJustBuilt = false;
        else
            prepareMenu();
    });
    connect(m_plainMenu.get(), &QMenu::aboutToShow, this, &MenuController::rebuildPlainMenu);

    observe();
    updateStatusButton();
    // Filled on a later turn of the event loop, off the start-up's: a tray
    // that draws it itself reads it once it is announced, and it is built
    // anew before it opens here.
    schedulePlainRebuild();

    // The item is made once a tray is there (at login the panel's tray often
    // comes up after Tarvo); until then it is said once per process that the
    // settings window, reached by starting the application again, is the way
    // in.
    m_display = display;
    m_trayWatch = new TrayWatch(display, this);
    if (m_trayWatch->present()) {
        makeStatusItem();
    } else {
        connect(m_trayWatch, &TrayWatch::arrived, this, &MenuController::makeStatusItem);
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "%s\n", qPrintable(noTrayMessage()));
        }
    }

    if (arguments.contains(QStringLiteral("--show-menu"))) {
        const int wait = int(showMenuAt.remainingTime());
        QTimer::singleShot(std::max(0, wait - prepareMenuLeadMs), this, &MenuController::prepareMenuAhead);
        // On time: a coarse timer may come 5 % of its wait late.
        QTimer::singleShot(wait, Qt::PreciseTimer, this, &MenuController::showMenu);
    }
}

void MenuController::makeStatusItem()
{
    if (m_statusItem)
        return;
    m_statusItem = new QSystemTrayIcon(this);
    m_statusItem->setIcon(StatusIcon::icon(m_iconTitle));
    m_statusItem->setToolTip(m_toolTip);
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Either button opens the popup. Opened once the click has been
        // handled, so that the tray's own handling of the press does not
        // close it again at once.
        const bool context = reason == QSystemTrayIcon::Context && !m_statusItem->contextMenu();
        if (reason == QSystemTrayIcon::Trigger || context)
            QTimer::singleShot(0, this, &MenuController::showMenu);
    });
    m_statusItem->show();
    // An item embedded in an X11 tray is Qt's own window, which opens the
    // popup on either button. A tray that draws the item itself (a status
    // notifier host) draws its menu too and shows only plain items: it gets
    // the ordinary menu.
    if (!embeddedInX11Tray())
        m_statusItem->setContextMenu(m_plainMenu.get());
}

bool MenuController::embeddedInX11Tray()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* widget) {
        return qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0;
    });
}

MenuController::~MenuController()
{
    // The item goes first, while the menu it refers to still exists; the
    // header outlives every menu built around it.
    delete m_statusItem;
    m_statusItem = nullptr;
    m_header->setParent(nullptr);
    m_menu->clear();
    m_plainMenu->clear();
}

QRect MenuController::statusItemGeometry() const
{
    if (!m_statusItem || !m_statusItem->isVisible())
        return {};
    // Qt measures an item embedded in an X11 tray from the tray's window, not
    // from the screen, so the window system is asked where it really is.
    if (X11Display* display = m_display) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0 || !widget->isVisible())
                continue;
            // Not yet shown by the tray (or no tray at all): nowhere.
            const std::optional<QPoint> at = display->viewableRootPosition(xcb_window_t(widget->winId()));
            if (!at)
                return {};
            return QRect(DesktopCoordinates::nativeToQt(QPointF(*at)).toPoint(), widget->size());
        }
    }
    return m_statusItem->geometry();
}

QString MenuController::noTrayMessage()
{
    return QStringLiteral(
        "Tarvo: no system tray is running yet; the snowflake menu shows once one starts. "
        "Meanwhile, start Tarvo again to open its settings.");
}

void MenuController::observe()
{
    const auto queued = Qt::QueuedConnection;
    connect(&m_model, &MenuModel::settingsChanged, this, &MenuController::updateStatusButton, queued);
    connect(&m_model, &MenuModel::weatherChanged, this, &MenuController::updateStatusButton, queued);
    connect(&m_model, &MenuModel::focusRemainingChanged, this, &MenuController::updateStatusButton, queued);
    connect(&m_model, &MenuModel::focusRunningChanged, this, &MenuController::updateStatusButton, queued);

    // The ordinary menu may be on screen (or mirrored by the tray) at any
    // time, so it follows every change it shows.
    for (auto signal : {&MenuModel::settingsChanged, &MenuModel::weatherChanged, &MenuModel::weatherLoadingChanged,
                        &MenuModel::focusRunningChanged, &MenuModel::bannerChanged, &MenuModel::updateChanged})
        connect(&m_model, signal, this, &MenuController::schedulePlainRebuild, queued);
    // The countdown changes its one item only.
    connect(
        &m_model, &MenuModel::focusRemainingChanged, this,
        [this] {
            if (m_plainFocusItem && m_model.focusRunning())
                m_plainFocusItem->setText(QStringLiteral("Stop focus (") + m_model.focusDisplay() + QLatin1Char(')'));
        },
        queued);
}

void MenuController::updateStatusButton()
{
    const SettingsData& settings = m_model.settings().data();
    QString title;
    if (m_model.focusRunning())
        title = m_model.focusDisplay();
    else if (settings.showTemperatureInMenuBar && m_model.weather())
        title = m_model.settings().temperature(m_model.weather()->temperatureC);
    m_title = title;

    // The picture changes only when its short text does (once a minute while
    // counting down); the tool tip follows every second.
    const QString compact = MenuText::compactTitle(title);
    if (!m_iconMade || compact != m_iconTitle) {
        m_iconMade = true;
        m_iconTitle = compact;
        if (m_statusItem)
            m_statusItem->setIcon(StatusIcon::icon(compact));
    }
    m_toolTip = title.isEmpty() ? QStringLiteral("Tarvo") : QStringLiteral("Tarvo \u2014 ") + title;
    if (m_statusItem)
        m_statusItem->setToolTip(m_toolTip);
}

void MenuController::schedulePlainRebuild()
{
    if (m_plainRebuildPending)
        return;
    m_plainRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_plainRebuildPending = false;
        rebuildPlainMenu();
    });
}

void MenuController::showMenu()
{
    prepareMenu();
    m_menuJustBuilt = true;

    const QSize size = m_menu->sizeHint();
    QPoint at = QCursor::pos();
    const QRect item = statusItemGeometry();
    if (item.isValid() && !item.isEmpty()) {
        // Below the item on a top panel, above it on a bottom one.
        const QScreen* screen = QGuiApplication::screenAt(item.center());
        const QRect available = screen ? screen->availableGeometry() : QRect();
        if (available.isValid() && item.center().y() > available.center().y())
            at = QPoint(item.left(), item.top() - size.height());
        else
            at = QPoint(item.left(), item.bottom() + 1);
    }
    m_menu->popup(at);
}

MenuController::PopupState MenuController::popupState()
{
    // A promotion that ran out is withdrawn first, so it does not count.
    m_model.expirePromotion();
    PopupState state;
    state.settings = m_model.settings().data();
    state.weather = m_model.weather();
    state.weatherLoading = m_model.weatherLoading();
    state.activeEffect = m_model.activeEffect();
    state.weatherLine = m_model.weatherLine();
    state.locationLine = m_model.locationLine();
    state.nightPreview = m_model.isNightPreviewActive();
    state.focusRunning = m_model.focusRunning();
    if (state.focusRunning)
        state.focusDisplay = m_model.focusDisplay();
    state.banner = m_model.bannerText();
    state.update = m_model.availableUpdate();
    return state;
}

void MenuController::rebuildMenu()
{
    PopupState state = popupState();
    // The header is reused; everything else is made anew.
    m_header->setParent(nullptr);
    m_menu->clear();
    m_headerItems.clear();
    m_headerFit = HeaderFit::full;
    m_headerFitHeight = headerHeight;
    m_header->setCardHeight(headerHeight);
    for (QMenu* old : m_menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    fill(m_menu.get(), false);
    m_builtWith = std::move(state);
    ++m_menuBuilds;
}

void MenuController::prepareMenu()
{
    if (m_menu->isVisible())
        return;
    if (!m_builtWith || *m_builtWith != popupState())
        rebuildMenu();
    // Style, sizes and the native window, so that showing it is only the map.
    m_menu->ensurePolished();
    if (const int room = menuRoomHeight(); room > 0)
        fitMenu(room);
    m_menu->adjustSize();
    m_menu->winId();
}

int MenuController::menuRoomHeight() const
{
    const QRect item = statusItemGeometry();
    QScreen* screen = nullptr;
    if (item.isValid() && !item.isEmpty())
        screen = QGuiApplication::screenAt(item.center());
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

void MenuController::fitMenu(int roomHeight)
{
    m_menu->ensurePolished();
    setHeaderFit(HeaderFit::full);
    const int excess = m_menu->sizeHint().height() - roomHeight;
    if (excess <= 0)
        return;
    // A shorter picture band, just short enough.
    if (headerHeight - excess >= compactHeaderHeight) {
        setHeaderFit(HeaderFit::compact, headerHeight - excess);
        return;
    }
    setHeaderFit(HeaderFit::textLines);
    if (m_menu->sizeHint().height() <= roomHeight)
        return;
    // The items alone; taller still, the popup scrolls.
    setHeaderFit(HeaderFit::none);
}

void MenuController::setHeaderFit(HeaderFit fit, int height)
{
    if (fit != HeaderFit::compact)
        height = headerHeight;
    if (fit == m_headerFit && height == m_headerFitHeight && !m_headerItems.isEmpty())
        return;
    if (m_headerItems.isEmpty() && m_headerFit == HeaderFit::none && fit == HeaderFit::none)
        return;
    QMenu* menu = m_menu.get();
    // The header's rows go; the new ones take their place.
    const QList<QAction*> actions = menu->actions();
    QAction* before = nullptr;
    qsizetype last = -1;
    for (const QPointer<QAction>& old : std::as_const(m_headerItems))
        last = std::max(last, actions.indexOf(old.data()));
    if (last >= 0)
        before = last + 1 < actions.size() ? actions[last + 1] : nullptr;
    else if (m_headerFit == HeaderFit::none) {
        // The header's place: after the banner when there is one.
        const bool banner = !actions.isEmpty() && qobject_cast<QWidgetAction*>(actions.first());
        before = actions.value(banner ? 1 : 0, nullptr);
    }
    m_header->setParent(nullptr);
    for (const QPointer<QAction>& old : std::as_const(m_headerItems)) {
        if (old) {
            menu->removeAction(old);
            delete old.data();
        }
    }
    m_headerItems.clear();
    m_headerFit = fit;
    m_headerFitHeight = height;

    m_fillingPlain = false;
    switch (fit) {
    case HeaderFit::full:
    case HeaderFit::compact: {
        m_header->setCardHeight(height);
        auto* item = new QWidgetAction(menu);
        item->setDefaultWidget(wrap(m_header.get()));
        item->setEnabled(false);
        menu->insertAction(before, item);
        m_headerItems << item;
        break;
    }
    case HeaderFit::textLines: {
        QString place = m_model.locationLine();
        if (const auto& weather = m_model.weather())
            place += QStringLiteral(" \u00B7 ") + weather->kind.label();
        const QString lines[] = {m_model.weatherLine(),
                                 menu->fontMetrics().elidedText(place, Qt::ElideRight, headerWidth)};
        for (const QString& line : lines) {
            auto* item = new QAction(MenuText::item(line), menu);
            item->setEnabled(false);
            menu->insertAction(before, item);
            m_headerItems << item;
        }
        break;
    }
    case HeaderFit::none:
        break;
    }
}

void MenuController::prepareMenuAhead()
{
    prepareMenu();
    if (!m_menu->isVisible())
        m_menu->grab();
}

void MenuController::rebuildPlainMenu()
{
    m_plainMenu->clear();
    for (QMenu* old : m_plainMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    fill(m_plainMenu.get(), true);
}

QWidget* MenuController::wrap(QWidget* view)
{
    return new MenuItemHost(view);
}

QAction* MenuController::addItem(QMenu* menu, const QString& title, const QString& symbol,
                                 std::function<void()> action)
{
    auto* item = new QAction(MenuText::item(title), menu);
    item->setProperty("symbol", symbol);
    if (!symbol.isEmpty())
        item->setIcon(SymbolIcon::menuIcon(symbol, symbolColor()));
    item->setIconVisibleInMenu(true);
    if (action)
        connect(item, &QAction::triggered, this, std::move(action));
    menu->addAction(item);
    return item;
}

QMenu* MenuController::addSubmenu(QMenu* menu, const QString& title, const QString& symbol)
{
    auto* submenu = new QMenu(menu);
    styleMenu(submenu);
    if (!m_fillingPlain)
        submenu->installEventFilter(sliderRowPointer());
    submenu->installEventFilter(submenuBeside());
    submenu->setMinimumWidth(0);
    submenu->setTitle(MenuText::item(title));
    QAction* parentItem = submenu->menuAction();
    parentItem->setProperty("symbol", symbol);
    if (!symbol.isEmpty())
        submenu->setIcon(SymbolIcon::menuIcon(symbol, symbolColor()));
    menu->addMenu(submenu);
    return submenu;
}

void MenuController::write(const std::function<void(SettingsData&)>& change, bool applyNow)
{
    m_model.settings().updateSoon(change);
    if (applyNow)
        m_model.applyNow();
}

void MenuController::addSlider(QMenu* menu, const QString& title, double value,
                               const std::function<QString(double)>& format, std::function<void(double)> onChange,
                               bool plain)
{
    if (!plain) {
        auto* row = new SliderRow(title, value, format, std::move(onChange));
        auto* item = new QWidgetAction(menu);
        item->setText(MenuText::item(title));
        item->setDefaultWidget(row);
        menu->addAction(item);
        return;
    }
    // An ordinary menu cannot hold a slider: its steps, under a title that
    // carries the value. A step is ticked only when it shows the same value
    // as the title ("55%" ticks none of "50%" and "60%").
    const QString shownValue = format(value);
    QMenu* steps = addSubmenu(menu, title + QStringLiteral(": ") + shownValue, QString());
    auto shared = std::make_shared<std::function<void(double)>>(std::move(onChange));
    for (int i = 0; i <= plainSliderSteps; ++i) {
        const double stepValue = double(i) / plainSliderSteps;
        QAction* step = addItem(steps, format(stepValue), QString(), [shared, stepValue] { (*shared)(stepValue); });
        step->setCheckable(true);
        step->setChecked(format(stepValue) == shownValue);
    }
}

void MenuController::addVignetteSlider(QMenu* menu, const QString& title, double SettingsData::*field,
                                       const std::function<QString(double)>& format, bool plain)
{
    QPointer<MenuController> self = this;
    addSlider(
        menu, title, m_model.settings().data().*field, format,
        [self, field](double value) {
            if (self)
                self->write([&](SettingsData& d) { d.*field = value; }, true);
        },
        plain);
}

QColor MenuController::symbolColor() const
{
    // The ordinary menu may be drawn by the tray in a light theme, so its
    // drawn symbols take a tone that reads on light and dark alike.
    return m_fillingPlain ? QColor(128, 136, 150) : Palette::text();
}

void MenuController::fill(QMenu* menu, bool plain)
{
    // The on/off items around the volume, each flipping one setting.
    static constexpr Switch sceneSwitches[] = {
        {"Living desktop", "display", &SettingsData::desktopEnabled},
        {"Sound", "speaker.wave.2", &SettingsData::soundEnabled},
    };
    static constexpr Switch effectSwitches[] = {
        {"Effects on desktop only", "rectangle.inset.filled", &SettingsData::desktopOnlyEffects},
        {"Snow accumulation", "macwindow", &SettingsData::snowOnWindows},
        {"Window avalanche", "snowflake", &SettingsData::windowAvalanche},
    };

    m_fillingPlain = plain;
    const SettingsData settings = m_model.settings().data();
    addBanner(menu, plain);
    addHeader(menu, plain);
    addWeatherItems(menu, settings);
    addSwitches(menu, sceneSwitches, settings);
    addVolume(menu, settings, plain);
    addSwitches(menu, effectSwitches, settings);
    addNightMenu(menu, settings, plain);
    menu->addSeparator();
    addFocus(menu, settings, plain);
    menu->addSeparator();
    addClosingItems(menu, settings);
}

void MenuController::addBanner(QMenu* menu, bool plain)
{
    m_model.expirePromotion();
    const std::optional<QString> banner = m_model.bannerText();
    if (!banner)
        return;
    if (plain) {
        addItem(menu, *banner, QString(), [this] { openPromotion(); });
        return;
    }
    QAbstractButton* button = m_model.makeBannerButton(QSizeF(bannerWidth, bannerHeight), nullptr);
    if (!button)
        return;
    auto* item = new QWidgetAction(menu);
    item->setText(MenuText::item(*banner));
    item->setDefaultWidget(wrap(button));
    connect(item, &QAction::triggered, this, [this] { openPromotion(); });
    // The button opens the link itself; the menu then goes away.
    QPointer<QMenu> popup = menu;
    connect(button, &QAbstractButton::clicked, this, [popup] {
        if (popup)
            popup->close();
    });
    menu->addAction(item);
}

void MenuController::addHeader(QMenu* menu, bool plain)
{
    if (plain) {
        QString place = m_model.locationLine();
        if (const auto& weather = m_model.weather())
            place += QStringLiteral(" \u00B7 ") + weather->kind.label();
        // A long place name would stretch the whole menu: keep it to the
        // width the picture header has.
        const int room = m_header->sizeHint().width();
        addItem(menu, m_model.weatherLine(), QString(), {})->setEnabled(false);
        addItem(menu, menu->fontMetrics().elidedText(place, Qt::ElideRight, room), QString(), {})->setEnabled(false);
        menu->addSeparator();
        return;
    }
    m_header->update(m_model);
    auto* item = new QWidgetAction(menu);
    item->setDefaultWidget(wrap(m_header.get()));
    item->setEnabled(false);
    menu->addAction(item);
    m_headerItems << item;
}

// Refresh, scene, effect and intensity.
void MenuController::addWeatherItems(QMenu* menu, const SettingsData& settings)
{
    const bool loading = m_model.weatherLoading();
    QAction* refresh = addItem(menu, loading ? QStringLiteral("Updating weather…") : QStringLiteral("Refresh weather"),
                               QStringLiteral("arrow.clockwise"), [this] { refreshWeather(); });
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    refresh->setEnabled(!loading);
    menu->addSeparator();

    addItem(menu, QStringLiteral("Scene…"), QStringLiteral("photo.on.rectangle.angled"), [this] { openScenes(); });

    QMenu* effects = addSubmenu(menu, QStringLiteral("Weather effect"), m_model.activeEffect().symbolName());
    QAction* automatic = addItem(effects, QStringLiteral("Automatic (forecast)"), QString(),
                                 [this] { chooseEffect(QStringLiteral("auto")); });
    automatic->setData(QStringLiteral("auto"));
    tick(automatic, !settings.effectOverride.has_value());
    effects->addSeparator();
    for (const EffectID effect : EffectID::allCases()) {
        const QString id = effect.rawValue();
        QAction* item = addItem(effects, effect.title(), effect.symbolName(), [this, id] { chooseEffect(id); });
        item->setData(id);
        tick(item, settings.effectOverride == effect);
    }

    QMenu* intensity = addSubmenu(menu, QStringLiteral("Intensity"), QStringLiteral("slider.horizontal.3"));
    for (int tag = 0; tag < MenuText::presetCount; ++tag) {
        QAction* item = addItem(intensity, MenuText::presetTitle(tag), QString(), [this, tag] { chooseIntensity(tag); });
        item->setData(tag);
        tick(item, MenuText::presetTicked(tag, settings.intensity));
    }
    menu->addSeparator();
}

void MenuController::addSwitches(QMenu* menu, std::span<const Switch> switches, const SettingsData& settings)
{
    for (const Switch& item : switches) {
        bool SettingsData::*field = item.field;
        tick(addItem(menu, QString::fromUtf8(item.title), QString::fromUtf8(item.symbol), [this, field] { flip(field); }),
             settings.*field);
    }
}

void MenuController::addVolume(QMenu* menu, const SettingsData& settings, bool plain)
{
    QPointer<MenuController> self = this;
    addSlider(
        menu, QStringLiteral("Volume"), settings.volume, &MenuText::percent,
        [self](double value) {
            // The sound follows the slider at once; the rest of the state
            // follows through the debounced apply.
            if (self)
                self->write([&](SettingsData& d) { d.volume = value; }, false);
            if (self)
                self->m_model.setVolume(value);
        },
        plain);
}

void MenuController::addNightMenu(QMenu* menu, const SettingsData& settings, bool plain)
{
    QMenu* night = addSubmenu(menu, QStringLiteral("Tarvo Mode"), QStringLiteral("moon"));
    for (const LateNightMode mode : LateNightMode::allCases()) {
        const QString id = mode.rawValue();
        QAction* item = addItem(night, mode.title(), QString(), [this, id] { chooseNightMode(id); });
        item->setData(id);
        tick(item, settings.lateNightMode == mode);
    }
    night->addSeparator();
    addItem(night,
            m_model.isNightPreviewActive() ? QStringLiteral("Stop preview") : QStringLiteral("Preview for 30 seconds"),
            QString(), [this] { previewNight(); });
    night->addSeparator();
    addVignetteSlider(night, QStringLiteral("Size"), &SettingsData::vignetteSize, &MenuText::percent, plain);
    addVignetteSlider(night, QStringLiteral("Opacity"), &SettingsData::vignetteOpacity, &MenuText::percent, plain);
    addVignetteSlider(night, QStringLiteral("Temperature"), &SettingsData::vignetteWarmth, &MenuText::warm, plain);
}

void MenuController::addFocus(QMenu* menu, const SettingsData& settings, bool plain)
{
    QAction* focus = nullptr;
    if (m_model.focusRunning()) {
        focus = addItem(menu, QStringLiteral("Stop focus (") + m_model.focusDisplay() + QLatin1Char(')'),
                        QStringLiteral("timer"), [this] { stopFocus(); });
    } else {
        focus = addItem(menu,
                        QStringLiteral("Start ") + QString::number(settings.focusMinutes) +
                            QStringLiteral("-minute focus"),
                        QStringLiteral("timer"), [this] { startFocus(); });
    }
    if (plain)
        m_plainFocusItem = focus;
}

// Update, bug report, the visitors, settings and quit.
void MenuController::addClosingItems(QMenu* menu, const SettingsData& settings)
{
    static constexpr Switch visitorSwitches[] = {
        {"Yeti visits", "pawprint", &SettingsData::showYeti},
        {"Santa flybys", "gift", &SettingsData::showSanta},
        {"Shooting stars", "sparkles", &SettingsData::shootingStars},
    };
    if (const std::optional<QString> version = m_model.availableUpdate()) {
        addItem(menu, QStringLiteral("Download Tarvo ") + *version + QStringLiteral("…"),
                QStringLiteral("arrow.down.circle"), [this] { downloadUpdate(); });
    }
    addItem(menu, QStringLiteral("Report a bug…"), QStringLiteral("ladybug"), [this] { reportBug(); });
    addSwitches(menu, visitorSwitches, settings);
    addItem(menu, QStringLiteral("Settings…"), QStringLiteral("gearshape"), [this] { openSettings(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addItem(menu, QStringLiteral("Quit Tarvo"), QStringLiteral("power"), [this] { quit(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MenuController::tick(QAction* item, bool on)
{
    item->setCheckable(true);
    item->setChecked(on);
}

void MenuController::openPromotion()
{
    m_model.expirePromotion();
    if (m_model.bannerText())
        m_model.openPromotion();
}

void MenuController::refreshWeather()
{
    m_model.refreshWeather();
}

void MenuController::openScenes()
{
    m_model.openScenes();
}

void MenuController::chooseEffect(const QVariant& representedObject)
{
    if (representedObject.typeId() != QMetaType::QString)
        return;
    const QString text = representedObject.toString();
    if (text == QLatin1String("auto")) {
        write([](SettingsData& d) { d.effectOverride.reset(); }, false);
    } else if (const std::optional<EffectID> effect = EffectID::fromRawValue(text)) {
        // Pinned even when it equals the forecast's effect, so that it stays
        // when the forecast changes.
        write([&](SettingsData& d) { d.effectOverride = *effect; }, false);
    }
    m_model.applyNow();
}

void MenuController::chooseIntensity(int tag)
{
    if (tag < 0 || tag >= MenuText::presetCount)
        return;
    write([&](SettingsData& d) { d.intensity = MenuText::presetValue(tag); }, true);
}

void MenuController::chooseNightMode(const QVariant& representedObject)
{
    if (representedObject.typeId() != QMetaType::QString)
        return;
    const std::optional<LateNightMode> mode = LateNightMode::fromRawValue(representedObject.toString());
    if (!mode)
        return;
    write([&](SettingsData& d) { d.lateNightMode = *mode; }, true);
}

void MenuController::previewNight()
{
    m_model.toggleNightPreview();
    // The preview ends by itself; the ordinary menu then offers it again.
    schedulePlainRebuild();
    QTimer::singleShot(nightPreviewMs + 100, this, &MenuController::schedulePlainRebuild);
}

void MenuController::startFocus()
{
    m_model.startFocus(m_model.settings().data().focusMinutes);
}

void MenuController::stopFocus()
{
    m_model.stopFocus();
}

void MenuController::downloadUpdate()
{
    m_model.openDownload();
}

void MenuController::reportBug()
{
    m_model.reportBug();
}

void MenuController::flip(bool SettingsData::*field)
{
    write([field](SettingsData& d) { d.*field = !(d.*field); }, true);
}

void MenuController::openSettings()
{
    m_model.openSettings();
}

void MenuController::quit()
{
    m_model.quit();
}
