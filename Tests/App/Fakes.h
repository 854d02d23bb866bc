/*
 * Lets tests run a real AppModel with its subsystems replaced by recorders and hand-answered
 * sources. ModelHarness stores a settings record, builds the fakes into AppModelParts and keeps
 * plain pointers to many of them, so a test can look inside after the model has taken ownership.
 * Commands from the model land in the journal or in fields holding the latest values, while
 * location, geocoder and forecast requests queue until the test answers them. Call make() or
 * parts() before using those pointers, and change() to edit settings and have the model hear of it
 * at once.
 */
#pragma once

#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/LoginItemSwitch.h"
#include "support/FakeScheduler.h"

#include "Tarvo/Model/SettingsStore.h"
#include "platform/defaults/DefaultsStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

// Every fake writes what it was asked into one shared journal, so a test can
// check the order in which the model drives its subsystems.
struct Journal
{
    QStringList entries;
    void add(const QString& entry) { entries << entry; }
    // Empties the journal as it returns it, so the next check sees just the calls made since.
    QStringList take() { return std::exchange(entries, {}); }
    // Matches by prefix, so "snow.setPaused" counts both the (0) and the (1) entries; give the
    // full text to count one of them.
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& e : entries)
            n += e.startsWith(prefix);
        return n;
    }
};

struct FakeOverlay final : OverlayDriver
{
    explicit FakeOverlay(Journal& j) : journal(j) {}
    void apply(const OverlayState& s) override
    {
        // Keeps the latest state alone; applies tells how many came before it, and the journal
        // where they fell among other calls.
        last = s;
        ++applies;
        journal.add(QStringLiteral("overlay.apply"));
    }
    void rebuildWindows() override { journal.add(QStringLiteral("overlay.rebuildWindows")); }
    void shutdown() override { journal.add(QStringLiteral("overlay.shutdown")); }
    void pause() override { journal.add(QStringLiteral("overlay.pause")); }
    void resume() override { journal.add(QStringLiteral("overlay.resume")); }
    // Keeps the handler so a test can call thunder() in the overlay's place. Until one has been
    // set the function is empty, and calling it throws std::bad_function_call.
    void setOnThunder(std::function<void()> f) override { thunder = std::move(f); }

    // A reference, so the journal must outlive the fake; ModelHarness declares its journal before
    // the model for this reason.
    Journal& journal;
    OverlayState last;
    int applies = 0;
    std::function<void()> thunder;
};

// Serves for both promotions and updates; the name in front of each entry tells them apart.
struct FakeService final : ServiceDriver
{
    FakeService(Journal& j, QString n) : journal(j), name(std::move(n)) {}
    void start() override { journal.add(name + QStringLiteral(".start")); }
    Journal& journal;
    QString name;
};

struct FakeVisitor final : VisitorDriver
{
    FakeVisitor(Journal& j, QString n) : journal(j), name(std::move(n)) {}
    void update(bool on, bool reduced) override
    {
        enabled = on;
        reduceMotion = reduced;
        // The flags are written as 1 or 0: santa switched on without reduced motion gives
        // "santa.update(1,0)".
        journal.add(QStringLiteral("%1.update(%2,%3)").arg(name).arg(int(on)).arg(int(reduced)));
    }
    void hide() override { journal.add(name + QStringLiteral(".hide")); }
    void stop() override { journal.add(name + QStringLiteral(".stop")); }
    void restartIfRunning() override { journal.add(name + QStringLiteral(".restartIfRunning")); }
    void closeWindow() override { journal.add(name + QStringLiteral(".closeWindow")); }

    Journal& journal;
    QString name;
    bool enabled = false;
    bool reduceMotion = false;
};

struct FakeSnow final : SnowDriver
{
    explicit FakeSnow(Journal& j) : journal(j) {}
    void setAvalancheEnabled(bool on) override
    {
        avalanche = on;
        journal.add(QStringLiteral("snow.avalanche"));
    }
    void setToyVisibility(bool p, bool s, bool t, bool b) override
    {
        // Kept in argument order, so toys[0] is the first flag passed and toys[3] the last.
        toys = {p, s, t, b};
        journal.add(QStringLiteral("snow.toys"));
    }
    void update(bool e, bool d, EffectID eff, double i, bool r) override
    {
        enabled = e;
        desktopOnly = d;
        effect = eff;
        intensity = i;
        reduceMotion = r;
        // The entry carries no values; read the fields for those, which hold the latest call's
        // arguments.
        journal.add(QStringLiteral("snow.update"));
    }
    void refreshScreens() override { journal.add(QStringLiteral("snow.refreshScreens")); }
    void setPaused(bool p) override { journal.add(QStringLiteral("snow.setPaused(%1)").arg(int(p))); }
    void stopTimer() override { journal.add(QStringLiteral("snow.stopTimer")); }
    void closeWindows() override { journal.add(QStringLiteral("snow.closeWindows")); }

    Journal& journal;
    bool avalanche = false;
    std::array<bool, 4> toys{};
    bool enabled = false;
    bool desktopOnly = false;
    EffectID effect = EffectID::clear;
    double intensity = 0;
    bool reduceMotion = false;
};

struct FakeSound final : SoundDriver
{
    explicit FakeSound(Journal& j) : journal(j) {}
    void setEnabled(bool e) override
    {
        enabled = e;
        journal.add(QStringLiteral("sound.setEnabled"));
    }
    void setVolume(double v) override
    {
        volume = v;
        journal.add(QStringLiteral("sound.setVolume"));
    }
    void update(SceneID s, SceneVariant v, EffectID e) override
    {
        scene = s;
        variant = v;
        effect = e;
        journal.add(QStringLiteral("sound.update"));
    }
    void setPaused(bool p) override { journal.add(QStringLiteral("sound.setPaused(%1)").arg(int(p))); }
    void stopAll() override { journal.add(QStringLiteral("sound.stopAll")); }
    void playCue(const QString& name) override { journal.add(QStringLiteral("sound.cue ") + name); }

    Journal& journal;
    bool enabled = false;
    // Negative until the first setVolume(), so a volume of 0 from the model differs from none set
    // at all.
    double volume = -1;
    SceneID scene = SceneID::winterCabin;
    SceneVariant variant = SceneVariant::day;
    EffectID effect = EffectID::clear;
};

// Returns answers the test sets beforehand. It ignores its arguments, leaves the settings store
// alone and writes nothing to the journal.
struct FakeWallpaper final : WallpaperDriver
{
    int copies = 0;
    std::optional<QString> setError;
    std::optional<QString> restoreError = QStringLiteral("There is no saved wallpaper to restore.");
    int backupCurrentWallpapers(SettingsStore&) override { return copies; }
    std::optional<QString> setSceneWallpaper(SceneID, SettingsStore&) override { return setError; }
    std::optional<QString> restorePreviousWallpaper(SettingsStore&) override { return restoreError; }
};

struct FakeWindows final : WindowsDriver
{
    explicit FakeWindows(Journal& j) : journal(j) {}
    void showSettings(std::optional<SettingsSection> s) override
    {
        // Writes the section's number, or -1 when the window is asked for without a section.
        journal.add(QStringLiteral("windows.settings(%1)").arg(s ? int(*s) : -1));
    }
    void showOnboarding() override { journal.add(QStringLiteral("windows.onboarding")); }
    // Uses another prefix than the show calls, so counting "windows." entries leaves preparation
    // out.
    void prepareSettings() override { journal.add(QStringLiteral("prepared.settings")); }
    void prepareOnboarding() override { journal.add(QStringLiteral("prepared.onboarding")); }
    void closeOnboarding() override { journal.add(QStringLiteral("windows.closeOnboarding")); }
    Journal& journal;
};

// Requests wait until the test answers them, as a real fix or request would.
struct FakeLocation final : LocationSource
{
    void currentLocation(Callback done) override
    {
        ++requests;
        pending.push_back(std::move(done));
    }
    // Counts the call but keeps the pending callbacks, so a test can still deliver an answer after
    // a cancel.
    void cancel() override { ++cancels; }
    // Answers the oldest request first. One must be pending, since front() on an empty deque is
    // undefined.
    void answer(const Result& r)
    {
        auto done = std::move(pending.front());
        // Removed before the callback runs, so a request made from inside it joins a queue that no
        // longer holds the answered one.
        pending.pop_front();
        done(r);
    }
    void locate(double lat, double lon) { answer(Result{Fix{lat, lon}, {}}); }
    void fail(Failure::Kind kind, const QString& message) { answer(Result{std::nullopt, {kind, message}}); }

    std::deque<Callback> pending;
    int requests = 0;
    int cancels = 0;
};

struct FakeGeocoder final : Geocoder
{
    void cityName(double, double, Callback done) override { pending.push_back(std::move(done)); }
    void answer(const std::optional<QString>& name)
    {
        auto done = std::move(pending.front());
        pending.pop_front();
        done(name);
    }
    std::deque<Callback> pending;
};

// Keeps what was asked beside the callback, so a test can check the coordinates and city name
// before answering. Here requests shrinks with each answer, unlike the counter in FakeLocation,
// which only grows.
struct FakeForecast final : ForecastSource
{
    struct Request
    {
        double latitude;
        double longitude;
        QString cityName;
        Callback done;
    };
    void forecast(double lat, double lon, const QString& name, Callback done) override
    {
        requests.push_back({lat, lon, name, std::move(done)});
    }
    void cancel() override { ++cancels; }
    Request takeFront()
    {
        Request r = std::move(requests.front());
        requests.pop_front();
        return r;
    }
    void succeed(const WeatherSnapshot& s) { takeFront().done(Result{s, {}}); }
    void fail(Failure::Kind kind, const QString& message) { takeFront().done(Result{std::nullopt, {kind, message}}); }

    std::deque<Request> requests;
    int cancels = 0;
};

struct FakeLoginItem final : LoginItemSwitch
{
    bool enabled = false;
    bool registers = true; // false: registering fails, the status stays off
    QString failure = QStringLiteral("Could not create the folder /home/u/.config/autostart.");
    int sets = 0;
    bool isEnabled() const override { return enabled; }
    bool set(bool on, QString* errorMessage) override
    {
        // Counts attempts, so a failed registration raises it too while enabled keeps its old
        // value.
        ++sets;
        if (!registers) {
            if (errorMessage)
                *errorMessage = failure;
            return false;
        }
        enabled = on;
        return true;
    }
};

// A model over fakes, a fake clock at a chosen local time and its own
// settings file and forecast cache.
struct ModelHarness
{
    // Declared first and so destroyed last: the directory is removed only after the model and the
    // stores that use paths in it are gone.
    QTemporaryDir folder;
    FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0))};
    FakeScheduler scheduler{clock};
    Journal journal;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<SettingsStore> settings;
    SystemEvents system;
    FakeLoginItem loginItem;
    // Not owned. These are null until parts() runs, and each run points them at new fakes; the old
    // ones die with the model that held them.
    FakeOverlay* overlay = nullptr;
    FakeVisitor* yeti = nullptr;
    FakeVisitor* santa = nullptr;
    FakeVisitor* stars = nullptr;
    FakeSnow* snow = nullptr;
    FakeSound* sound = nullptr;
    FakeWallpaper* wallpaper = nullptr;
    FakeLocation* location = nullptr;
    FakeGeocoder* geocoder = nullptr;
    FakeForecast* forecast = nullptr;
    int terminations = 0;
    // Declared last so that it is destroyed first, while the clock, scheduler, stores and journal
    // it was given still exist.
    std::unique_ptr<AppModel> model;

    QString cachePath() const { return folder.filePath(QStringLiteral("weather.json")); }

    // Stores `data` as the record found at start, then makes the model.
    void make(const SettingsData& data = {}, QStringList arguments = {QStringLiteral("/usr/bin/tarvo")})
    {
        model = std::make_unique<AppModel>(parts(data, std::move(arguments)));
    }

    // The fakes as the parts of a model that someone else makes.
    AppModelParts parts(const SettingsData& data = {}, QStringList arguments = {QStringLiteral("/usr/bin/tarvo")})
    {
        // A model made before goes first, then its settings store (which
        // writes through the defaults until it is gone), then the defaults.
        model.reset();
        settings.reset();
        defaults = std::make_unique<DefaultsStore>(folder.filePath(QStringLiteral("settings.json")));
        // Must come before the SettingsStore is made, so that the store finds this record. It
        // replaces any record left by an earlier model in the same folder.
        defaults->setData(SettingsStore::storageKey, *data.encoded());
        settings = std::make_unique<SettingsStore>(*defaults);

        AppModelParts parts;
        parts.overlay = std::make_unique<FakeOverlay>(journal);
        // Taken before the parts are returned. Moving a unique_ptr does not move the object, so
        // the pointer stays good once the model owns the fake.
        overlay = static_cast<FakeOverlay*>(parts.overlay.get());
        parts.promotions = std::make_unique<FakeService>(journal, QStringLiteral("promotions"));
        parts.updates = std::make_unique<FakeService>(journal, QStringLiteral("updates"));
        parts.yeti = std::make_unique<FakeVisitor>(journal, QStringLiteral("yeti"));
        yeti = static_cast<FakeVisitor*>(parts.yeti.get());
        parts.santa = std::make_unique<FakeVisitor>(journal, QStringLiteral("santa"));
        santa = static_cast<FakeVisitor*>(parts.santa.get());
        parts.stars = std::make_unique<FakeVisitor>(journal, QStringLiteral("stars"));
        stars = static_cast<FakeVisitor*>(parts.stars.get());
        parts.windowSnow = std::make_unique<FakeSnow>(journal);
        snow = static_cast<FakeSnow*>(parts.windowSnow.get());
        parts.sound = std::make_unique<FakeSound>(journal);
        sound = static_cast<FakeSound*>(parts.sound.get());
        parts.wallpaper = std::make_unique<FakeWallpaper>();
        wallpaper = static_cast<FakeWallpaper*>(parts.wallpaper.get());
        parts.location = std::make_unique<FakeLocation>();
        location = static_cast<FakeLocation*>(parts.location.get());
        parts.geocoder = std::make_unique<FakeGeocoder>();
        geocoder = static_cast<FakeGeocoder*>(parts.geocoder.get());
        parts.forecast = std::make_unique<FakeForecast>();
        forecast = static_cast<FakeForecast*>(parts.forecast.get());
        parts.windows = std::make_unique<FakeWindows>(journal);
        // From here the model gets plain pointers to objects the harness owns. The system events,
        // login item, clock and scheduler carry over to a second model, as do earlier journal
        // entries.
        parts.settings = settings.get();
        parts.system = &system;
        parts.clock = &clock;
        parts.scheduler = &scheduler;
        parts.loginItem = &loginItem;
        parts.arguments = std::move(arguments);
        parts.forecastCachePath = cachePath();
        // Counts instead of quitting, so the test process goes on. It captures this, so the
        // harness must stay in place and outlive the model.
        parts.terminate = [this] { ++terminations; };
        return parts;
    }

    // Delivers the queued settings announcements, as the event loop would.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    void change(const std::function<void(SettingsData&)>& edit)
    {
        // The edit alone only queues its announcement; without the delivery after it, a check
        // right after change() would still see the model's old state.
        settings->update(edit);
        deliver();
    }
};

// By default fetched at 11:00, an hour before the harness clock starts. That is beyond the 1200
// seconds allowed after waking, so pass a later fetchedAt for a fresh forecast.
inline WeatherSnapshot snapshot(WeatherKind kind, double precipitation = 0.0, double wind = 0.0,
                                bool isNight = false, QDateTime fetchedAt = QDateTime(QDate(2026, 12, 16), QTime(11, 0)))
{
    WeatherSnapshot s;
    s.cityName = QStringLiteral("Oslo");
    s.latitude = 59.91;
    s.longitude = 10.75;
    s.temperatureC = -3.2;
    // Stays the same whatever kind is passed, so the two can disagree; tests that depend on the
    // symbol must set it themselves.
    s.symbolCode = QStringLiteral("cloudy");
    s.kind = kind;
    s.windSpeed = wind;
    s.precipitation = precipitation;
    s.fetchedAt = fetchedAt;
    s.isNight = isNight;
    return s;
}
