/*
 * Shows the forecast and lets the user choose where it is for, by location or by a searched city.
 * The constructor makes the widgets that change, buildContent() lays them out and connects them to
 * the model, and from then on refreshStatus() and setLoading() copy the model's state into them. A
 * search runs from the field through searchCity() and the finder to showResults(), and a chosen
 * row ends in pick(), which hands the city to the model. The forecast and the search share one
 * spinner and one error label.
 */
#include "Tarvo/SettingsWindow/WeatherSettingsPane.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/CityResultList.h"
#include "Tarvo/Kit/ClosureButton.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/TextElision.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/SettingsWindow/ActivitySpinner.h"
#include "Tarvo/Weather/CityFinder.h"
#include "Tarvo/SettingsWindow/ForecastTile.h"
#include "Tarvo/SettingsWindow/PaneLayout.h"
#include "Tarvo/SettingsWindow/SettingsFollow.h"
#include "Tarvo/Weather/GeocodingClient.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

namespace {

const QString providerSite = QStringLiteral("https://www.met.no/en");
const QString providerDomain = QStringLiteral("met.no");

// The locale's short time; the bare C locale (no language set) would show
// seconds, so it gets hours and minutes.
QString shortTime(const QDateTime& moment)
{
    const QLocale locale;
    const QTime time = moment.toLocalTime().time();
    if (locale.language() == QLocale::C)
        return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

} // namespace

// A null finder is replaced by CityFinder::database(); a given one is used as it is. Members are
// initialised in the order of their declaration, so m_forecastStack has to stay declared ahead of
// m_forecastLayout, which is built on it.
WeatherSettingsPane::WeatherSettingsPane(AppModel& model, std::unique_ptr<CityFinder> finder, QWidget* parent)
    : SettingsPaneViewController(model, parent)
    , m_finder(finder ? std::move(finder) : CityFinder::database())
    , m_cityLabel(plainLabel(QString(), 15, QFont::DemiBold, Palette::text()))
    , m_conditionLabel(plainLabel(QString(), 12, QFont::Normal, Palette::secondary()))
    , m_updatedLabel(nullptr)
    , m_searchField(new QLineEdit)
    , m_results(new CityResultList([](ClosureButton& row) {
        row.setFlat(true);
        row.setFont(KitFont::system(11));
        row.setCursor(Qt::PointingHandCursor);
        row.setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " border-radius: 5px; padding: 3px 6px; text-align: left; }"
                                         " QPushButton:hover { background: %2; }")
                              .arg(PaneLayout::cssColor(Palette::text()), PaneLayout::cssColor(Palette::card())));
    }))
    , m_spinner(new ActivitySpinner)
    , m_errorLabel(plainLabel(QString(), 9, QFont::Normal, Palette::danger()))
    , m_forecastStack(new QWidget)
    , m_forecastLayout(new QHBoxLayout(m_forecastStack))
    , m_typingPause(new QTimer(this))
{
    // The label for the time of the update needs this paler colour, which takes statements to
    // make, so the initialiser list leaves the label null and it is made here. It has to exist
    // before the loop below gives it a parent.
    QColor faint = Palette::secondary();
    faint.setAlphaF(0.8);
    m_updatedLabel = plainLabel(QString(), 9, QFont::Normal, faint);
    TextElision::install(m_cityLabel);
    // Owned by the pane until the first show places them in their rows.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_cityLabel, m_conditionLabel, m_updatedLabel, m_searchField,
                                                           m_results, m_spinner, m_errorLabel, m_forecastStack})
        widget->setParent(this);
    m_forecastLayout->setContentsMargins(0, 0, 0, 0);
    m_forecastLayout->setSpacing(8);
    m_forecastLayout->setAlignment(Qt::AlignTop);
    // Each edit starts the timer afresh, so a search runs once the typing has rested for
    // typingPauseMs, not at every letter.
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(typingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, &WeatherSettingsPane::searchCity);
}

WeatherSettingsPane::~WeatherSettingsPane() = default;

void WeatherSettingsPane::buildContent()
{
    addHeader(QStringLiteral("Weather"),
              QStringLiteral("Follow the sky outside your window, or stay where you tell it."));

    AppModel& appModel = model();
    // The callback holds the model by reference and not the pane, so the model has to outlive the
    // button.
    m_refreshButton = secondaryButton(QStringLiteral("Refresh"), [&appModel] { appModel.refreshWeather(); });

    // Status card.
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_cityLabel);
    texts->addWidget(m_conditionLabel);
    texts->addWidget(m_updatedLabel);
    // The texts take the spare width, which keeps the spinner and the button at the right edge.
    statusRow->addLayout(texts, 1);
    statusRow->addWidget(m_spinner);
    statusRow->addWidget(m_refreshButton);
    addFullWidth(makeCard(status, 14));

    // Next hours.
    addFullWidth(makeCard(
        PaneLayout::verticalStack(
            8, {plainLabel(QStringLiteral("Next hours"), 11, QFont::DemiBold, Palette::text()), m_forecastStack}),
        14));

    // Location, search and units.
    QPointer<WeatherSettingsPane> self(this);
    QWidget* locationRow = makeToggleRow(QStringLiteral("Use my approximate location"),
                                         QStringLiteral("Coordinates are rounded before they leave the computer."),
                                         settings().data().useLocation, [self](bool on) {
                                             if (!self)
                                                 return;
                                             // The setting is changed before the refresh is asked
                                             // for; in the other order the refresh could start
                                             // under the old choice.
                                             self->change([on](SettingsData& d) { d.useLocation = on; });
                                             self->model().refreshWeather();
                                         });
    // The switch shows the stored value, also after a city pick turns the
    // location off.
    if (auto* locationSwitch = locationRow->findChild<ActionSwitch*>()) {
        followSettings(
            settings(), locationSwitch, [](const SettingsData& d) { return d.useLocation; },
            [locationSwitch](bool on) { locationSwitch->setChecked(on); });
    }

    m_searchField->setPlaceholderText(QStringLiteral("Search a city"));
    m_searchField->setAccessibleName(QStringLiteral("Search a city"));
    m_searchField->setClearButtonEnabled(true);
    styleSearchField(m_searchField);
    m_searchField->setFont(KitFont::system(12));
    m_searchField->setMinimumWidth(220);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        // Enter searches at once. Without the stop, the pause still running from the last letter
        // would search for the same text a second time.
        m_typingPause->stop();
        searchCity();
    });
    // textEdited leaves out changes made by code, unlike textChanged, so the clear() in pick()
    // does not start another search.
    connect(m_searchField, &QLineEdit::textEdited, this, [this] { m_typingPause->start(); });
    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(8);
    searchLayout->addWidget(m_searchField, 1);
    QPushButton* searchButton = secondaryButton(QStringLiteral("Search"), [self] {
        if (self)
            self->searchCity();
    });
    searchLayout->addWidget(searchButton);
    m_results->setSearchField(m_searchField, searchButton);
    m_results->clear();

    auto* unitsRow = new QWidget;
    auto* unitsLayout = new QHBoxLayout(unitsRow);
    unitsLayout->setContentsMargins(0, 0, 0, 0);
    unitsLayout->setSpacing(10);
    QLabel* unitsTitle = plainLabel(QStringLiteral("Units"), 11, QFont::Normal, Palette::secondary());
    unitsTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    unitsLayout->addWidget(unitsTitle);
    unitsLayout->addStretch(1);
    // Segment 0 is Celsius and segment 1 Fahrenheit, both when the stored choice is read and when
    // a new one is written, so the order of the labels must match.
    unitsLayout->addWidget(new ActionSegmented(
        {QStringLiteral("°C"), QStringLiteral("°F")}, settings().data().unitsCelsius ? 0 : 1, [self](int index) {
            if (self)
                self->change([index](SettingsData& d) { d.unitsCelsius = index == 0; });
        }));

    addFullWidth(makeCard(PaneLayout::verticalStack(10, {locationRow, makeSeparator(), searchRow, m_results,
                                                         m_errorLabel, makeSeparator(), unitsRow}),
                          14));

    addFootnote(QStringLiteral("Forecast by MET Norway. Data licensed under CC BY 4.0 and NLOD."));
    addNatural(linkButton(providerDomain, providerSite));

    // The signals connected below tell of later changes, so what the model holds already is shown
    // by a direct call.
    refreshStatus();
    // Queued, so the slot runs on a later turn of the event loop, when the code that changed the
    // model has finished, and reads the state as it is then.
    connect(&appModel, &AppModel::weatherChanged, this, &WeatherSettingsPane::refreshStatus, Qt::QueuedConnection);
    connect(
        &appModel, &AppModel::weatherLoadingChanged, this, [this] { setLoading(model().weatherLoading()); },
        Qt::QueuedConnection);
    // A refresh may already be running when the pane is first shown, and its start will not be
    // signalled again. This asks for the loading state once, after buildContent() has returned.
    QMetaObject::invokeMethod(
        this, [this] { setLoading(model().weatherLoading()); }, Qt::QueuedConnection);
}

void WeatherSettingsPane::setLoading(bool loading)
{
    // The button is made in buildContent(), later than the spinner, hence the check.
    if (m_refreshButton) {
        m_refreshButton->setEnabled(!loading);
        m_refreshButton->setText(loading ? QStringLiteral("Updating…") : QStringLiteral("Refresh"));
    }
    if (loading) {
        m_spinner->startAnimation();
    } else {
        m_spinner->stopAnimation();
        // A refresh that failed without any forecast to fall back on publishes
        // no forecast, only its error: show it now rather than never.
        const std::optional<QString>& error = model().weatherError();
        // An error that refreshStatus() has already put in the label is left alone.
        if (error && !error->isEmpty() && m_errorLabel->text() != *error)
            showError(*error);
    }
}

void WeatherSettingsPane::refreshStatus()
{
    // Without a forecast the card names the city from the settings and the old time is cleared.
    // The error is handled after both branches, so an earlier forecast and the error of a later
    // refresh can be seen together.
    const std::optional<WeatherSnapshot>& weather = model().weather();
    if (!weather) {
        m_cityLabel->setText(settings().data().city.name);
        m_conditionLabel->setText(QStringLiteral("No forecast yet"));
        m_updatedLabel->clear();
        rebuildForecast({});
    } else {
        m_cityLabel->setText(weather->cityName);
        m_conditionLabel->setText(weather->kind.label() + QStringLiteral(" · ") +
                                  settings().temperature(weather->temperatureC));
        m_updatedLabel->setText(QStringLiteral("Updated ") + shortTime(weather->fetchedAt));
        rebuildForecast(weather->hourly);
    }
    const QString error = model().weatherError().value_or(QString());
    // No error gives an empty text, which hides the label and also removes a message left by a
    // search.
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

void WeatherSettingsPane::rebuildForecast(const QList<HourlyForecast>& hours)
{
    // takeAt() gives up the item but not its widget, which stays a child of the stack and has to
    // be removed by itself. The widget is hidden at once because deleteLater() waits for the event
    // loop, and until then the old tiles would show among the new ones. An empty layout returns
    // null and ends the loop.
    while (QLayoutItem* item = m_forecastLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (hours.isEmpty()) {
        // The notice sits in the same layout as the tiles, so the next rebuild takes it away in
        // the same manner.
        m_forecastLayout->addWidget(makeWrappingLabel(
            QStringLiteral("The forecast will appear here once the sky answers."), 9, Palette::secondary()));
        return;
    }
    // mid() copes with a list shorter than maximumTiles. The equal stretch aims at equal widths:
    // four tiles in 424 pixels have three gaps of 8 between them, which leaves 400, or 100 each.
    for (const HourlyForecast& hour : hours.mid(0, maximumTiles)) {
        m_forecastLayout->addWidget(new ForecastTile(hour.time.toLocalTime().toString(QStringLiteral("HH:mm")),
                                                     symbolName(hour.kind), settings().temperature(hour.temperatureC)),
                                    1);
    }
}

QString WeatherSettingsPane::symbolName(WeatherKind kind)
{
    switch (kind.value()) {
    case WeatherKind::clear:
        return QStringLiteral("sun.max");
    case WeatherKind::partlyCloudy:
    case WeatherKind::cloudy:
        return QStringLiteral("cloud");
    case WeatherKind::fog:
        return QStringLiteral("cloud.fog");
    case WeatherKind::rain:
        return QStringLiteral("cloud.rain");
    case WeatherKind::storm:
        return QStringLiteral("cloud.bolt.rain");
    case WeatherKind::snow:
    case WeatherKind::sleet:
        return QStringLiteral("snowflake");
    }
    // Reached by a value that no case above matches, so a tile still gets a symbol.
    return QStringLiteral("cloud");
}

void WeatherSettingsPane::searchCity()
{
    const QString query = GeocodingClient::trimmedQuery(m_searchField->text());
    // A text that cannot be searched for ends here, before the spinner or the label is touched, so
    // earlier results and messages stay in view.
    if (!GeocodingClient::isSearchable(query))
        return;
    m_spinner->startAnimation();
    m_errorLabel->clear();
    // The answer may come after the pane is gone; the guarded pointer then drops it.
    QPointer<WeatherSettingsPane> self(this);
    m_finder->find(query, [self](const std::optional<QList<City>>& cities) {
        if (!self)
            return;
        self->m_spinner->stopAnimation();
        // No value means that the search failed, an empty list that it found nothing;
        // showResults() has its own message for the second. A failed search leaves the earlier
        // rows in the list.
        if (cities)
            self->showResults(*cities);
        else
            self->showError(QStringLiteral("Could not search right now."));
    });
}

void WeatherSettingsPane::showError(const QString& text)
{
    m_errorLabel->setText(text);
    // refreshStatus() hides the label when there is no error, so setting the text is not enough.
    m_errorLabel->show();
}

void WeatherSettingsPane::showResults(const QList<City>& cities)
{
    if (cities.isEmpty()) {
        // Rows from an earlier search would otherwise stand beside the message that nothing was
        // found.
        m_results->clear();
        showError(QStringLiteral("No places found. Try adding a country."));
        return;
    }
    QPointer<WeatherSettingsPane> self(this);
    m_results->setCities(cities.mid(0, maximumResults), [self](const City& city) {
        if (self)
            self->pick(city);
    });
}

QList<QPushButton*> WeatherSettingsPane::resultButtons() const
{
    return m_results->rows();
}

void WeatherSettingsPane::pick(const City& city)
{
    // The model gets the city first, so that refreshStatus() at the end reads the state after the
    // choice. That direct call updates the card without waiting for weatherChanged.
    model().selectCity(city);
    m_searchField->clear();
    m_results->clear();
    refreshStatus();
}
