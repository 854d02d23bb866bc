#include "Tarvo/Onboarding/OnboardingViewController.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/CityResultList.h"
#include "Tarvo/Kit/ClosureButton.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Weather/CityFinder.h"
#include "Tarvo/Onboarding/FrostedCardView.h"
#include "Tarvo/Kit/PopUpButton.h"
#include "Tarvo/Kit/TextElision.h"
#include "Tarvo/Weather/GeocodingClient.h"

#include "core/SceneCategory.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace {

// The shade under the welcome column: dark at the window's leading edge,
// even across the text, fading out before the card.
class ColumnShade : public QWidget
{
public:
    static constexpr double strength = 0.7;

    explicit ColumnShade(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, QColor::fromRgbF(0, 0, 0, float(strength)));
        fade.setColorAt(0.78, QColor::fromRgbF(0, 0, 0, float(strength)));
        fade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
        p.fillRect(rect(), fade);
    }
};

QColor white(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QString css(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

constexpr qreal bezelRadius = 6;

// A rounded, filled button face; Fusion's own bevel would look out of place
// on the glass card.
void styleBezel(QPushButton* button, const QColor& bezel, const QColor& title, const QFont& font)
{
    QColor hover = bezel.lighter(112);
    hover.setAlphaF(std::min(1.0f, bezel.alphaF() * 1.5f));
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                         " border-radius: %5px; padding: 4px 14px; }"
                                         "QPushButton:hover { background-color: %3; }"
                                         "QPushButton:pressed { background-color: %4; }")
                              .arg(css(bezel), css(title), css(hover), css(bezel.darker(118)))
                              .arg(int(bezelRadius))
                          + FocusRing::css(QStringLiteral("QPushButton"), bezel));
}

// A button that is only its title.
void styleBorderless(QPushButton* button, const QColor& title, const QFont& font, const QString& padding)
{
    button->setFont(font);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " border-radius: 5px; padding: %2; text-align: left; }"
                                         "QPushButton:hover { background-color: %3; }"
                                         "QPushButton:pressed { background-color: %4; }")
                              .arg(css(title), padding, css(white(0.07)), css(white(0.12)))
                          + FocusRing::css(QStringLiteral("QPushButton")));
}

int heightAt(const QWidget* widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

OnboardingViewController::OnboardingViewController(AppModel& model, SceneImageView::FittedSource pictures,
                                                   std::unique_ptr<CityFinder> finder, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_finder(finder ? std::move(finder) : CityFinder::database())
    , m_city(model.settings().data().city)
    , m_selectedScene(model.settings().data().scene)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Palette::background());
    setPalette(p);
    // Clicking the background takes the focus away from the controls, so
    // Return then starts.
    setFocusPolicy(Qt::ClickFocus);

    // The picture is decoded and fitted to the window off the GUI thread; the
    // window's own colour shows under the shade until it arrives.
    m_background = new SceneImageView({}, this);
    m_background->setFittedSource(std::move(pictures));
    m_background->prefersFullResolution = true;

    m_shade = new QWidget(this);
    m_shade->setAutoFillBackground(true);
    QPalette shade = m_shade->palette();
    shade.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0, 0.38f));
    m_shade->setPalette(shade);

    // The welcome text is light over a picture that may be snow and sky: a
    // second, softer shade lies under the column only, fading out towards
    // the card, so the text reads on every scene.
    m_columnShade = new ColumnShade(this);

    m_leftColumn = makeLeftColumn();
    m_leftColumn->setParent(this);
    m_card = makeSetupCard();
    m_card->setParent(this);

    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(typingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &OnboardingViewController::searchCity);

    connect(m_background, &SceneImageView::pictureChanged, m_card, &FrostedCardView::backdropChanged);

    // Asked for once the view has its size, so it is fitted once.
    resize(880, 560);
    placeColumns();
    m_background->show(m_selectedScene);
}

OnboardingViewController::~OnboardingViewController() = default;

QWidget* OnboardingViewController::makeLeftColumn()
{
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    auto* mark = new QHBoxLayout;
    mark->setSpacing(8);
    mark->addWidget(symbolView(QStringLiteral("snowflake"), Palette::amber(), 12), 0, Qt::AlignVCenter);
    QLabel* name = makeLabel(QStringLiteral("TARVO"), 10, white(0.8), QFont::DemiBold);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mark->addWidget(name, 0, Qt::AlignVCenter);
    stack->addLayout(mark);
    stack->setAlignment(mark, Qt::AlignLeft);

    QLabel* headline = makeLabel(QStringLiteral("A little weather\nfor your desktop."), 38, Qt::white, QFont::DemiBold);
    headline->setFont(KitFont::serif(38, QFont::DemiBold));
    stack->addWidget(headline, 0, Qt::AlignLeft);

    QLabel* body = makeWrappingLabel(QStringLiteral("Thirty-five illustrated backdrops, real forecasts, and snow that "
                                                    "settles on your windows. It stays out of the way while you work."),
                                     12, white(0.72));
    body->setFixedWidth(350);
    stack->addWidget(body, 0, Qt::AlignLeft);

    auto* bullets = new QVBoxLayout;
    bullets->setSpacing(9);
    bullets->addWidget(
        bullet(QStringLiteral("cloud.snow"), QStringLiteral("Real weather, quietly drawn behind your windows.")));
    bullets->addWidget(bullet(QStringLiteral("macwindow"),
                              QStringLiteral("Snow settles on title bars and slides off when you move them.")));
    bullets->addWidget(bullet(QStringLiteral("hand.draw"), QStringLiteral("Brush away snow with the pointer.")));
    stack->addLayout(bullets);

    stack->addWidget(makeLabel(QStringLiteral("No account. No feed. Just weather."), 10, white(0.5)), 0, Qt::AlignLeft);
    return column;
}

QWidget* OnboardingViewController::bullet(const QString& symbolName, const QString& text)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(9);
    line->addWidget(symbolView(symbolName, Palette::amber(), 11), 0, Qt::AlignTop);
    QLabel* label = makeLabel(text, 10, white(0.72));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->addWidget(label, 0, Qt::AlignTop);
    line->addStretch(1);
    return row;
}

QLabel* OnboardingViewController::symbolView(const QString& symbolName, const QColor& tint, int size)
{
    auto* view = new QLabel;
    const qreal dpr = std::max<qreal>(1, devicePixelRatioF());
    QPixmap picture = QPixmap::fromImage(SymbolIcon::drawn(symbolName, qRound(size * dpr), tint));
    picture.setDevicePixelRatio(dpr);
    view->setPixmap(picture);
    view->setFixedSize(size, size);
    view->setAlignment(Qt::AlignCenter);
    return view;
}

FrostedCardView* OnboardingViewController::makeSetupCard()
{
    auto* card = new FrostedCardView(m_background);
    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(22, 22, 22, 20);
    content->setSpacing(11);

    content->addWidget(makeLabel(QStringLiteral("SETUP"), 10, Palette::secondary(), QFont::DemiBold), 0, Qt::AlignLeft);
    content->addWidget(makeLabel(QStringLiteral("Where are you?"), 13, Palette::text(), QFont::DemiBold), 0,
                       Qt::AlignLeft);

    m_cityField = new QLineEdit;
    m_cityField->setPlaceholderText(QStringLiteral("Search a city"));
    m_cityField->setClearButtonEnabled(true);
    m_cityField->setMinimumWidth(220);
    m_cityField->setFont(KitFont::system(12));
    m_cityField->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                              " border-radius: 6px; padding: 4px 6px; }"
                                              // Under focus the border is the ring, two pixels wide.
                                              "QLineEdit:focus { border: 2px solid %4; padding: 3px 5px; }")
                                   .arg(css(white(0.07)), css(Palette::text()), css(Palette::hairline()),
                                        css(Palette::amber())));
    // The field searches once typing pauses, and at once on Return (see
    // eventFilter()).
    connect(m_cityField, &QLineEdit::textEdited, &m_typingPause, qOverload<>(&QTimer::start));
    m_cityField->installEventFilter(this);

    m_searchButton = new ClosureButton(QStringLiteral("Search"), std::nullopt, [this] {
        m_typingPause.stop();
        searchCity();
    });
    styleBezel(m_searchButton, Palette::cardStrong(), Palette::text(), KitFont::system(11, QFont::Medium));

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(m_cityField, 1, Qt::AlignVCenter);
    searchRow->addWidget(m_searchButton, 0, Qt::AlignVCenter);
    content->addLayout(searchRow);

    // An empty list takes no room in the card.
    m_results = new CityResultList([](ClosureButton& row) {
        styleBorderless(&row, Palette::text(), KitFont::system(11), QStringLiteral("3px 6px"));
    });
    m_results->setSearchField(m_cityField, m_searchButton);
    content->addWidget(m_results);

    m_locationSwitch = new ActionSwitch(m_useLocation, [this](bool on) { setUseLocation(on); });
    m_locationLabel = makeLabel(QString(), 9, Palette::secondary());
    TextElision::install(m_locationLabel);
    showLocationLine();

    auto* locationTexts = new QVBoxLayout;
    locationTexts->setSpacing(1);
    locationTexts->addWidget(makeLabel(QStringLiteral("Use my location"), 11, Palette::text()));
    locationTexts->addWidget(m_locationLabel);
    auto* locationRow = new QHBoxLayout;
    locationRow->setSpacing(8);
    locationRow->addLayout(locationTexts, 1);
    locationRow->addWidget(m_locationSwitch, 0, Qt::AlignVCenter);
    content->addLayout(locationRow);

    content->addWidget(makeSeparator());
    content->addWidget(makeLabel(QStringLiteral("Choose a world"), 10, Palette::secondary(), QFont::DemiBold), 0,
                       Qt::AlignLeft);

    m_scenePopUp = new PopUpButton;
    m_scenePopUp->setFont(KitFont::system(12));
    for (const SceneID scene : SceneID::allCases())
        m_scenePopUp->addItem(sceneTitle(scene));
    m_scenePopUp->setCurrentIndex(int(SceneID::allCases().indexOf(m_selectedScene)));
    m_scenePopUp->setAccessibleName(QStringLiteral("Choose a backdrop"));
    m_scenePopUp->setMaxVisibleItems(14);
    // activated() is the user's choice only; setCurrentIndex() from code
    // chooses nothing.
    connect(m_scenePopUp, &QComboBox::activated, this, &OnboardingViewController::selectScene);
    content->addWidget(m_scenePopUp, 0, Qt::AlignLeft);

    auto* startButton = new ClosureButton(QStringLiteral("Start Tarvo"), std::nullopt, {});
    styleBezel(startButton, Palette::amber(), Qt::black, KitFont::system(12, QFont::DemiBold));
    // The amber face is 30 high; its focus ring lies round it.
    startButton->setRingAroundFace(bezelRadius);
    startButton->setFixedHeight(30 + 2 * FocusRing::outset);
    m_startButton = startButton;
    connect(m_startButton, &QPushButton::clicked, this, &OnboardingViewController::start);
    content->addWidget(m_startButton, 0, Qt::AlignLeft);

    m_skipButton = new QPushButton(QStringLiteral("Skip setup"));
    styleBorderless(m_skipButton, Palette::secondary(), KitFont::system(10), QStringLiteral("2px 0px"));
    connect(m_skipButton, &QPushButton::clicked, this, &OnboardingViewController::start);
    content->addWidget(m_skipButton, 0, Qt::AlignLeft);
    return card;
}

QPushButton* OnboardingViewController::searchButton() const
{
    return m_searchButton;
}

QString OnboardingViewController::sceneTitle(SceneID scene)
{
    return scene.title() + QStringLiteral(" — ") + scene.category().title();
}

QList<QPushButton*> OnboardingViewController::resultButtons() const
{
    return m_results->rows();
}

QStringList OnboardingViewController::resultTitles() const
{
    QStringList titles;
    for (const QPushButton* button : resultButtons())
        titles << button->text();
    return titles;
}

void OnboardingViewController::searchCity()
{
    const QString query = GeocodingClient::trimmedQuery(m_cityField->text());
    if (!GeocodingClient::isSearchable(query))
        return;
    const quint64 generation = ++m_searchGeneration;
    m_finder->find(query, [this, generation](const std::optional<QList<City>>& cities) {
        // An answer to an older search, or to one whose text was cleared by
        // a pick, would show places the user no longer asks about.
        if (generation != m_searchGeneration)
            return;
        // A failed search is silent: the list stays as it was.
        if (cities)
            showResults(*cities);
    });
}

void OnboardingViewController::showResults(const QList<City>& cities)
{
    m_results->setCities(cities.mid(0, maximumResults), [this](const City& city) { pickCity(city); });
}

void OnboardingViewController::pickCity(const City& city)
{
    m_city = city;
    m_useLocation = false;
    // The switch shows what Start hands over.
    m_locationSwitch->setChecked(false);
    showLocationLine();
    m_cityField->clear();
    m_typingPause.stop();
    ++m_searchGeneration;
    m_results->clear();
}

void OnboardingViewController::setUseLocation(bool on)
{
    m_useLocation = on;
    showLocationLine();
}

void OnboardingViewController::showLocationLine()
{
    m_locationLabel->setText(m_useLocation ? QStringLiteral("Using your approximate location")
                                           : QStringLiteral("Using ") + m_city.name);
}

void OnboardingViewController::selectScene(int index)
{
    const QList<SceneID>& scenes = SceneID::allCases();
    if (index < 0 || index >= scenes.size())
        return;
    m_selectedScene = scenes.at(index);
    // The picture shown stays until this one arrives.
    m_background->show(m_selectedScene);
}

void OnboardingViewController::start()
{
    m_model.finishOnboarding(m_city, m_selectedScene, m_useLocation);
}

void OnboardingViewController::placeColumns()
{
    m_background->setGeometry(rect());
    m_shade->setGeometry(rect());
    m_columnShade->setGeometry(0, 0, 560, height());

    const int columnWidth = 370;
    const int columnHeight = heightAt(m_leftColumn, columnWidth);
    m_leftColumn->setGeometry(50, qRound(height() / 2.0 - 12 - columnHeight / 2.0), columnWidth, columnHeight);

    // The card is centred as it is without search results, and the list
    // grows it downwards: the field the user types into never moves under
    // the pointer while results come and go. Only a window too short for
    // the grown card moves it up.
    const int cardWidth = 366;
    const int cardHeight = heightAt(m_card, cardWidth);
    int listHeight = 0;
    if (!m_results->isHidden()) {
        const int spacing = m_card->layout() ? m_card->layout()->spacing() : 0;
        listHeight = heightAt(m_results, cardWidth) + spacing;
    }
    const int margin = 12;
    int top = qRound((height() - (cardHeight - listHeight)) / 2.0);
    top = std::max(margin, std::min(top, height() - margin - cardHeight));
    m_card->setGeometry(width() - 34 - cardWidth, top, cardWidth, cardHeight);
}

bool OnboardingViewController::event(QEvent* event)
{
    // The card grows and shrinks with the result list; this view has no
    // layout of its own, so its children's size changes arrive here.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        placeColumns();
    return QWidget::event(event);
}

void OnboardingViewController::resizeEvent(QResizeEvent* event)
{
    placeColumns();
    QWidget::resizeEvent(event);
}

namespace {
bool isPlainReturn(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

bool OnboardingViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the city field searches and goes no further: a line edit
    // passes the key on to its parents, where it would start.
    if (watched == m_cityField && event->type() == QEvent::KeyPress
        && isPlainReturn(static_cast<QKeyEvent*>(event))) {
        m_typingPause.stop();
        searchCity();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingViewController::keyPressEvent(QKeyEvent* event)
{
    if (isPlainReturn(event)) {
        // A button or switch outside a dialog lets Return pass up to here:
        // Return presses the focused one, as Space does.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        if (focused && isAncestorOf(focused)) {
            if (focused->isEnabled())
                focused->click();
            return;
        }
        // Elsewhere Return is the start button's key.
        start();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingViewController::mousePressEvent(QMouseEvent* event)
{
    // The window moves by its background.
    if (event->button() == Qt::LeftButton) {
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}
