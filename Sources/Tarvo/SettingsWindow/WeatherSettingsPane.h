#pragma once

#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include "Tarvo/Kit/CityResultList.h"
#include "Tarvo/Weather/CityFinder.h"
#include "core/City.h"
#include "core/HourlyForecast.h"
#include "core/WeatherKind.h"

#include <QList>
#include <QPointer>
#include <QPushButton>

#include <memory>

class ActivitySpinner;

class QHBoxLayout;
class QLabel;
class QLineEdit;

class QTimer;
class QVBoxLayout;

// The second tab: where the forecast is for, the current weather and the
// next hours, whether to follow the approximate location, the city search
// and the temperature unit. The pane never fetches a forecast itself; it
// asks the model and redraws when the model publishes one.
class WeatherSettingsPane : public SettingsPaneViewController
{
    Q_OBJECT

public:
    static constexpr int maximumResults = 5;
    static constexpr int maximumTiles = 6;
    // A pause in typing this long searches, as pressing Return does.
    static constexpr int typingPauseMs = 600;

    // Without a finder the offline city database is searched.
    explicit WeatherSettingsPane(AppModel& model, std::unique_ptr<CityFinder> finder = nullptr,
                                 QWidget* parent = nullptr);
    ~WeatherSettingsPane() override;

    QLabel* cityLabel() const { return m_cityLabel; }
    QLabel* conditionLabel() const { return m_conditionLabel; }
    QLabel* updatedLabel() const { return m_updatedLabel; }
    QLineEdit* searchField() const { return m_searchField; }
    QWidget* resultsStack() const { return m_results; }
    ActivitySpinner* spinner() const { return m_spinner; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QWidget* forecastStack() const { return m_forecastStack; }
    QPushButton* refreshButton() const { return m_refreshButton; }

    // The rows of the current results, in order.
    QList<QPushButton*> resultButtons() const;
    // The symbol of a forecast hour's weather.
    static QString symbolName(WeatherKind kind);

    // Searches for the field's trimmed text (two characters at least).
    void searchCity();

protected:
    void buildContent() override;

private:
    void refreshStatus();
    void rebuildForecast(const QList<HourlyForecast>& hours);
    void showResults(const QList<City>& cities);
    void pick(const City& city);
    void setLoading(bool loading);
    void showError(const QString& text);

    std::unique_ptr<CityFinder> m_finder;
    QLabel* m_cityLabel;
    QLabel* m_conditionLabel;
    QLabel* m_updatedLabel;
    QLineEdit* m_searchField;
    CityResultList* m_results;
    ActivitySpinner* m_spinner;
    QLabel* m_errorLabel;
    QWidget* m_forecastStack;
    QHBoxLayout* m_forecastLayout;
    QPointer<QPushButton> m_refreshButton;
    QTimer* m_typingPause;
};
