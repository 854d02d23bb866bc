#pragma once

#include "core/EffectID.h"
#include "core/SettingsData.h"
#include "core/WeatherSnapshot.h"

#include <QColor>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class MenuHeaderView;
class MenuModel;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TrayWatch;
class X11Display;

// The status item in the system tray and its two menus. A click with
// either button opens the application's own popup with everything: the
// promotion banner, the header card, every command, the submenus and the
// slider rows, showing the state as of that opening (built anew whenever
// anything it shows differs from what it was built with). Trays that draw
// the item and its menu themselves (status notifier hosts) show nothing but
// plain items: they get an ordinary menu with the same commands, rebuilt
// whenever something it shows changes. The item's picture carries the focus countdown or the
// temperature, and its tool tip repeats it.
class MenuController : public QObject
{
    Q_OBJECT

public:
    static constexpr int showMenuDelayMs = 1400;
    // With "--show-menu" the popup is built and laid out this long before it
    // opens, so that opening it only maps it.
    static constexpr int prepareMenuLeadMs = 500;
    static constexpr int menuMinimumWidth = 300;
    static constexpr int headerWidth = 280;
    static constexpr int headerHeight = 96;
    static constexpr int bannerWidth = 280;
    static constexpr int bannerHeight = 94;
    // The shortest picture band the header shrinks to when the popup is
    // taller than its screen's room: the title, the weather line and the
    // place line still stand apart.
    static constexpr int compactHeaderHeight = 66;
    // The steps a slider offers in the ordinary menu.
    static constexpr int plainSliderSteps = 10;
    // The night preview's length, after which the ordinary menu is rebuilt.
    static constexpr int nightPreviewMs = 30 * 1000;

    // With "--show-menu" among the arguments the popup opens 1.4 s after the
    // launch, `launchedAgo` seconds before this controller was made.
    // `display`: the X server the tray and the item are looked up on; null
    // off X11.
    MenuController(MenuModel& model, X11Display* display,
                   const QStringList& arguments = QCoreApplication::arguments(), QObject* parent = nullptr,
                   double launchedAgo = 0.0);
    ~MenuController() override;

    // The item in the tray; null until a tray has been seen.
    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    // The item's tool tip, kept also while there is no item.
    const QString& statusToolTip() const { return m_toolTip; }
    QMenu* menu() const { return m_menu.get(); }
    QMenu* plainMenu() const { return m_plainMenu.get(); }
    MenuHeaderView* header() const { return m_header.get(); }
    // The text beside the snowflake: the countdown, else the temperature,
    // else empty.
    const QString& statusTitle() const { return m_title; }

    // Builds the popup afresh.
    void rebuildMenu();
    // Builds the popup when what it shows has changed since it was built (or
    // it never was), lays it out and makes its window, unmapped: what an
    // opening does before the popup is mapped. Done at every opening.
    void prepareMenu();
    // The same ahead of a timed opening, and paints the popup once off
    // screen, which loads its fonts' glyphs: the opening then only maps it.
    void prepareMenuAhead();
    // How the header shows: the whole card, a shorter picture band, its two
    // text lines as rows, or nothing (the items alone).
    enum class HeaderFit { full, compact, textLines, none };
    // Fits the popup into a screen's room of `roomHeight` (Qt units): the
    // whole card when the popup fits with it, else the shortest change to the
    // header that lets every item show, in the order above. When even the
    // items alone are taller, the popup scrolls. prepareMenu() does this for
    // the screen the popup opens on.
    void fitMenu(int roomHeight);
    HeaderFit headerFit() const { return m_headerFit; }
    // How many times the popup has been built; for tests.
    int menuBuildCount() const { return m_menuBuilds; }
    // Builds the ordinary menu afresh.
    void rebuildPlainMenu();
    // Opens the popup beside the status item (or at the pointer when the
    // tray does not say where the item is): what a click on the item does.
    void showMenu();

    // Where the status item is on screen; empty when the tray does not say
    // (trays that draw the item themselves).
    QRect statusItemGeometry() const;

    static QString noTrayMessage();

    // Whether the status item is Qt's own window in an X11 tray (rather than
    // an item a status notifier host draws).
    static bool embeddedInX11Tray();

private:
    // An on/off item of the menu and the setting it flips.
    struct Switch
    {
        const char* title;
        const char* symbol;
        bool SettingsData::*field;
    };

    // Everything the popup shows, as read from the model: the popup is built
    // again when this differs from what it was built with.
    struct PopupState
    {
        SettingsData settings;
        std::optional<WeatherSnapshot> weather;
        bool weatherLoading = false;
        EffectID activeEffect = EffectID::snow;
        QString weatherLine;
        QString locationLine;
        bool nightPreview = false;
        bool focusRunning = false;
        QString focusDisplay;
        std::optional<QString> banner;
        std::optional<QString> update;

        friend bool operator==(const PopupState&, const PopupState&) = default;
    };

    PopupState popupState();
    void makeStatusItem();
    void observe();
    void updateStatusButton();
    void schedulePlainRebuild();
    void fill(QMenu* menu, bool plain);
    void addBanner(QMenu* menu, bool plain);
    void addHeader(QMenu* menu, bool plain);
    // Puts the popup's header in the given form (and the card at `height`).
    void setHeaderFit(HeaderFit fit, int height = headerHeight);
    // The room on the screen the popup opens on, in Qt units; 0 when unknown.
    int menuRoomHeight() const;
    void addWeatherItems(QMenu* menu, const SettingsData& settings);
    void addSwitches(QMenu* menu, std::span<const Switch> switches, const SettingsData& settings);
    void addVolume(QMenu* menu, const SettingsData& settings, bool plain);
    void addNightMenu(QMenu* menu, const SettingsData& settings, bool plain);
    void addFocus(QMenu* menu, const SettingsData& settings, bool plain);
    void addClosingItems(QMenu* menu, const SettingsData& settings);
    static void tick(QAction* item, bool on);
    QAction* addItem(QMenu* menu, const QString& title, const QString& symbol, std::function<void()> action);
    QMenu* addSubmenu(QMenu* menu, const QString& title, const QString& symbol);
    void addSlider(QMenu* menu, const QString& title, double value, const std::function<QString(double)>& format,
                   std::function<void(double)> onChange, bool plain);
    void addVignetteSlider(QMenu* menu, const QString& title, double SettingsData::*field,
                           const std::function<QString(double)>& format, bool plain);
    QWidget* wrap(QWidget* view);
    QColor symbolColor() const;
    void write(const std::function<void(SettingsData&)>& change, bool applyNow);

    // Item actions.
    void openPromotion();
    void refreshWeather();
    void openScenes();
    void chooseEffect(const QVariant& representedObject);
    void chooseIntensity(int tag);
    void chooseNightMode(const QVariant& representedObject);
    void previewNight();
    void startFocus();
    void stopFocus();
    void downloadUpdate();
    void reportBug();
    void flip(bool SettingsData::*field);
    void openSettings();
    void quit();

    MenuModel& m_model;
    X11Display* m_display = nullptr;
    TrayWatch* m_trayWatch = nullptr;
    QSystemTrayIcon* m_statusItem = nullptr;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_plainMenu;
    std::unique_ptr<MenuHeaderView> m_header;
    QPointer<QAction> m_plainFocusItem;
    QString m_title;
    QString m_toolTip;
    QString m_iconTitle;
    bool m_iconMade = false;
    bool m_plainRebuildPending = false;
    std::optional<PopupState> m_builtWith;
    int m_menuBuilds = 0;
    bool m_menuJustBuilt = false;
    bool m_fillingPlain = false;
    HeaderFit m_headerFit = HeaderFit::full;
    int m_headerFitHeight = headerHeight;
    // The popup's header rows as they stand (the card's row, or its text lines).
    QList<QPointer<QAction>> m_headerItems;
};
