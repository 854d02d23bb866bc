#pragma once

#include "Tarvo/Kit/SceneImageView.h"

#include "core/City.h"
#include "core/SceneID.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class ActionSwitch;
class AppModel;
class CityFinder;
class CityResultList;
class ClosureButton;
class FrostedCardView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The content of the first-run window: the scene picture under a shade, the
// welcome texts on the left and the setup card on the right, where the user
// picks a city (or the approximate location) and a scene. It stores
// nothing: both final buttons hand the choices to the model, which keeps
// them and closes the window.
class OnboardingViewController : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumResults = 4;
    // How long typing must pause before the field searches by itself.
    static constexpr int typingPauseMs = 400;

    // `pictures` gives the scene pictures fitted to the window (the
    // application's scene library decodes them on the thread pool).
    // `finder` answers the city searches; empty: the offline city database.
    OnboardingViewController(AppModel& model, SceneImageView::FittedSource pictures,
                             std::unique_ptr<CityFinder> finder = {}, QWidget* parent = nullptr);
    ~OnboardingViewController() override;

    // The choices as they stand, handed over by start().
    const City& city() const { return m_city; }
    SceneID selectedScene() const { return m_selectedScene; }
    bool useLocation() const { return m_useLocation; }

    SceneImageView* background() const { return m_background; }
    // The welcome texts left of the card.
    QWidget* leftColumn() const { return m_leftColumn; }
    QLineEdit* cityField() const { return m_cityField; }
    QPushButton* searchButton() const;
    QLabel* locationLabel() const { return m_locationLabel; }
    ActionSwitch* locationSwitch() const { return m_locationSwitch; }
    QComboBox* scenePopUp() const { return m_scenePopUp; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* skipButton() const { return m_skipButton; }
    // The result buttons now listed, top to bottom.
    QList<QPushButton*> resultButtons() const;
    QStringList resultTitles() const;
    // The delay between the last key typed and the field's own search.
    const QTimer& typingPause() const { return m_typingPause; }

    // The title a search result is listed by.
    // The pop-up's title of a scene, such as "Winter Cabin — Snow".
    static QString sceneTitle(SceneID scene);

    // The actions, as the controls run them.
    void searchCity();
    void pickCity(const City& city);
    void setUseLocation(bool on);
    void selectScene(int index);
    void start();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* makeLeftColumn();
    FrostedCardView* makeSetupCard();
    QWidget* bullet(const QString& symbolName, const QString& text);
    QLabel* symbolView(const QString& symbolName, const QColor& tint, int size);
    void placeColumns();
    void showResults(const QList<City>& cities);
    void showLocationLine();

    AppModel& m_model;
    std::unique_ptr<CityFinder> m_finder;
    City m_city;
    SceneID m_selectedScene;
    bool m_useLocation = false;

    SceneImageView* m_background = nullptr;
    QWidget* m_shade = nullptr;
    QWidget* m_columnShade = nullptr;
    QWidget* m_leftColumn = nullptr;
    FrostedCardView* m_card = nullptr;
    QLineEdit* m_cityField = nullptr;
    ClosureButton* m_searchButton = nullptr;
    CityResultList* m_results = nullptr;
    QLabel* m_locationLabel = nullptr;
    ActionSwitch* m_locationSwitch = nullptr;
    QComboBox* m_scenePopUp = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_skipButton = nullptr;
    QTimer m_typingPause;
    // Numbers each search; an answer counts only while its search is the
    // latest one wanted.
    quint64 m_searchGeneration = 0;
};
