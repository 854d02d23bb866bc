// The first-run window: what it shows, how its city search, location switch
// and scene pop-up behave, and exactly what its two final buttons hand to
// the application model.
#include "Onboarding/OnboardingHarness.h"

#include "support/TextContrast.h"
#include "support/Patience.h"
#include "support/TextEdge.h"

#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include "support/ScopedResourceRoot.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// findChildren goes down through every level, so labels inside nested panels count too, and so do
// hidden ones. Button texts are not among them.
QStringList labelTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Each scene's picture a flat colour of its own, so a test can tell them apart.
QColor sceneColour(SceneID scene)
{
    // The hue follows the scene's place in allCases. Qt takes hues from 0 to 359, so ten degrees a
    // scene has room for indices 0 to 35; aurora lake, at index 1, gets hue 10.
    const int index = int(SceneID::allCases().indexOf(scene));
    return QColor::fromHsv(index * 10, 200, 220);
}

// An opaque picture of exactly the size asked for, so any pixel of it can be compared with
// sceneColour.
QImage flatPicture(SceneID scene, const QSize& pixels)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(sceneColour(scene));
    return image;
}

// The same picture as a future that has already finished, for tests that do not care when it
// arrives. It has the signature the background takes as its picture source.
QFuture<QImage> flatScenePicture(SceneID scene, const QSize& pixels)
{
    return QtFuture::makeReadyFuture(flatPicture(scene, pixels));
}

// Pictures that arrive when the test answers them.
struct HeldPictures
{
    // One picture the background asked for. The promise is held here because a QPromise destroyed
    // before it finishes cancels its future, and a cancelled future is not the same as a late one.
    struct Request
    {
        SceneID scene;
        QSize pixels;
        std::shared_ptr<QPromise<QImage>> promise;
    };
    // In order of asking, so index 0 is the first request. The list is shared with the function
    // source() hands out, which therefore stays valid apart from this object.
    std::shared_ptr<std::vector<Request>> requests = std::make_shared<std::vector<Request>>();

    SceneImageView::FittedSource source() const
    {
        // Captures the shared list and not `this`, so a copy of this function kept inside the
        // window does not depend on where the HeldPictures lives.
        return [requests = requests](SceneID scene, const QSize& pixels) {
            auto promise = std::make_shared<QPromise<QImage>>();
            // Marks the future as running, so whoever receives it sees work under way until
            // answer() finishes it.
            promise->start();
            requests->push_back({scene, pixels, promise});
            return promise->future();
        };
    }
    // Finishes request `index` from outside, in whatever order the test likes. An index not asked
    // for yet throws from at(), and each request can be answered once, since a finished promise
    // takes no more results.
    void answer(size_t index, const QImage& picture) const
    {
        Request& r = requests->at(index);
        // The result goes in before finish(): a future that finished empty would have no picture
        // to give.
        r.promise->addResult(picture);
        r.promise->finish();
    }
    size_t count() const { return requests->size(); }
};

// Waits until the background shows `scene`'s picture (or its lack).
bool waitForPicture(OnboardingViewController& v, SceneID scene)
{
    // Both halves count: the scene shown must be the one asked for, and no request may still be
    // open. It is true for a scene without a picture too, so callers that need one check image()
    // as well. qWaitFor runs the event loop, which lets the answer be delivered, and gives false
    // when the time is up.
    return QTest::qWaitFor(
        [&] { return v.background()->shownScene() == scene && !v.background()->isWaitingForPicture(); },
        generousWaitMs);
}

// The colour of the window at a point right of the card, under the shade.
QColor cornerColour(QWidget* window)
{
    // The card ends at x = 880 - 34 = 846, so x = 875 lies in the strip right of it, four pixels
    // below the top edge. grab() paints the widget afresh, so this works without reading the
    // screen.
    return window->grab().toImage().pixelColor(875, 4);
}

// The shade leaves 62 % of each channel. A channel of 220 becomes 136.4, and with the tolerance of
// 2 for rounding anything from 135 to 138 passes.
void expectUnderShade(const QColor& seen, const QColor& colour)
{
    EXPECT_NEAR(seen.red(), colour.red() * 0.62, 2);
    EXPECT_NEAR(seen.green(), colour.green() * 0.62, 2);
    EXPECT_NEAR(seen.blue(), colour.blue() * 0.62, 2);
}

} // namespace

// Equal minimum and maximum sizes are what make the window fixed, whatever its flags say about
// buttons.
TEST(OnboardingWindow, IsTheFixedWelcomeWindow)
{
    Onboarding o;
    // `window` is a QPointer and null when the window is gone; the checks below would go through a
    // null pointer, so the test stops here.
    ASSERT_TRUE(o.window);
    EXPECT_TRUE(o.window->isWindow());
    EXPECT_EQ(o.window->windowTitle(), QStringLiteral("Welcome to Tarvo"));
    EXPECT_EQ(o.window->size(), QSize(880, 560));
    EXPECT_EQ(o.window->minimumSize(), QSize(880, 560));
    EXPECT_EQ(o.window->maximumSize(), QSize(880, 560));
    const Qt::WindowFlags flags = o.window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Closing must only hide the window, because the controller keeps it and shows the same one
    // again.
    EXPECT_FALSE(o.window->testAttribute(Qt::WA_DeleteOnClose));
}

TEST(OnboardingWindow, ShowsTheWelcomeAndSetupTexts)
{
    Onboarding o;
    const QStringList texts = labelTexts(o.window);
    // Looks for each text among the labels and does not compare the whole list, so labels whose
    // text depends on the state, such as the location line, do not disturb it.
    for (const QString& expected :
         {QStringLiteral("TARVO"), QStringLiteral("A little weather\nfor your desktop."),
          QStringLiteral("Thirty-five illustrated backdrops, real forecasts, and snow that settles on your windows. "
                         "It stays out of the way while you work."),
          QStringLiteral("Real weather, quietly drawn behind your windows."),
          QStringLiteral("Snow settles on title bars and slides off when you move them."),
          QStringLiteral("Brush away snow with the pointer."), QStringLiteral("No account. No feed. Just weather."),
          QStringLiteral("SETUP"), QStringLiteral("Where are you?"), QStringLiteral("Use my location"),
          QStringLiteral("Choose a world")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();

    OnboardingViewController& v = o.view();
    EXPECT_EQ(v.cityField()->placeholderText(), QStringLiteral("Search a city"));
    EXPECT_EQ(v.searchButton()->text(), QStringLiteral("Search"));
    EXPECT_EQ(v.startButton()->text(), QStringLiteral("Start Tarvo"));
    // The widget is taller than its painted face by the ring's outset above and below; a change of
    // the outset moves this height with it.
    EXPECT_EQ(v.startButton()->height(), 30 + 2 * FocusRing::outset) << "a face 30 high, and room for its focus ring";
    EXPECT_EQ(v.skipButton()->text(), QStringLiteral("Skip setup"));
    EXPECT_EQ(v.scenePopUp()->accessibleName(), QStringLiteral("Choose a backdrop"));
    // The result list starts empty, as no search has been made.
    EXPECT_TRUE(v.resultTitles().isEmpty());
}

TEST(OnboardingWindow, StartsFromTheStoredCityAndSceneButNotTheStoredLocationChoice)
{
    Onboarding o; // the stored record follows the location
    OnboardingViewController& v = o.view();
    EXPECT_EQ(v.city(), storedCity);
    EXPECT_EQ(v.selectedScene(), SceneID::auroraLake);
    // The stored record says true, so false here can only mean that the stored choice was passed
    // over.
    EXPECT_FALSE(v.useLocation());
    EXPECT_FALSE(v.locationSwitch()->isChecked());
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using Tromsø"));
    // Aurora lake's place in allCases; the pop-up lists the scenes in that order, so an index into
    // one is an index into the other.
    EXPECT_EQ(v.scenePopUp()->currentIndex(), 1);
    EXPECT_EQ(v.background()->scene(), SceneID::auroraLake);
    EXPECT_TRUE(v.background()->prefersFullResolution);
}

TEST(OnboardingWindow, PopUpListsEverySceneWithItsCategory)
{
    Onboarding o;
    QComboBox* popUp = o.view().scenePopUp();
    const QList<SceneID>& scenes = SceneID::allCases();
    ASSERT_EQ(popUp->count(), scenes.size());
    // Compares the row order and the joined text with the scenes' own titles. This alone would
    // agree with a wrong title, so the examples below spell a few rows out.
    for (int i = 0; i < scenes.size(); ++i)
        EXPECT_EQ(popUp->itemText(i), scenes[i].title() + QStringLiteral(" — ") + scenes[i].category().title());

    const struct
    {
        SceneID scene;
        const char* title;
    } examples[] = {
        {SceneID::winterCabin, "Winter Cabin — Snow"},
        {SceneID::koiGarden, "Koi Garden — Calm"},
        {SceneID::wildflowerBrook, "Wildflower Brook — Spring"},
    };
    // fromUtf8 is needed for the dash between title and category, which is not ASCII.
    for (const auto& e : examples)
        EXPECT_EQ(popUp->itemText(int(scenes.indexOf(e.scene))), QString::fromUtf8(e.title));
}

// Both final buttons hand over exactly the same: with nothing touched, the
// stored city and scene and a location choice of off.
TEST(OnboardingFinish, EitherButtonHandsOverTheUntouchedChoicesAndCloses)
{
    // A new window for each button, since the first press ends onboarding and drops the
    // controller.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "Skip setup" : "Start Tarvo");
        Onboarding o;
        QPushButton* button = skip ? o.view().skipButton() : o.view().startButton();
        int changes = 0;
        // Connected after the record was written and loaded, so only signals sent from the press
        // onwards are counted.
        QObject::connect(o.settings.get(), &SettingsStore::dataChanged, [&] { ++changes; });

        QTest::mouseClick(button, Qt::LeftButton);

        // The settings store outlives the controller, so results are read from it. o.view() must
        // not be called from here on: it goes through the controller, which the press has reset.
        const SettingsData& stored = o.settings->data();
        EXPECT_EQ(stored.city, storedCity);
        EXPECT_EQ(stored.scene, SceneID::auroraLake);
        EXPECT_FALSE(stored.useLocation);
        EXPECT_TRUE(stored.hasOnboarded);
        // This counts signals, not fields that differ: city and scene end as they were stored, and
        // only the location choice (true to false) and hasOnboarded (false to true) change.
        EXPECT_EQ(changes, 4);
        EXPECT_EQ(o.windows->closes, 1);
        // The model dropped the controller inside the press; the window goes
        // once the press has returned.
        EXPECT_EQ(o.controller, nullptr);
        // Still there, because the window is deleted later and not inside its own button's press;
        // deleting it there would destroy the button while it is handling the click.
        ASSERT_TRUE(o.window);
        EXPECT_FALSE(o.window->isVisible());
        // Delivers the pending deletion by hand, as no event loop is running here to do it. The
        // QPointer then turns null.
        o.flushDeletes();
        EXPECT_FALSE(o.window);
    }
}

TEST(OnboardingFinish, HandsOverThePickedCitySceneAndLocationChoice)
{
    struct Case
    {
        const char* name;
        bool locationOn;
    } cases[] = {{"city picked", false}, {"city picked, then location on", true}};
    // Both cases expect Bergen to be stored: switching the location on afterwards keeps the picked
    // city beside it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Onboarding o;
        o.window->show();
        OnboardingViewController& v = o.view();
        o.searchAndAnswer(QStringLiteral("Berg"), {bergen});
        QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
        // The order matters: picking a city turns the location off, so a click on the switch
        // before the pick would be undone by it.
        if (c.locationOn)
            QTest::mouseClick(v.locationSwitch(), Qt::LeftButton);
        const int koi = int(SceneID::allCases().indexOf(SceneID::koiGarden));
        // setCurrentIndex moves the pop-up without the activated signal, which Qt sends only for a
        // choice by the user. The test sends it itself to act as that user.
        v.scenePopUp()->setCurrentIndex(koi);
        Q_EMIT v.scenePopUp()->activated(koi);

        QTest::mouseClick(v.startButton(), Qt::LeftButton);

        const SettingsData& stored = o.settings->data();
        EXPECT_EQ(stored.city, bergen);
        EXPECT_EQ(stored.scene, SceneID::koiGarden);
        EXPECT_EQ(stored.useLocation, c.locationOn);
        EXPECT_TRUE(stored.hasOnboarded);
    }
}

// Changes all three choices, closes the window as a user would, and checks that the settings saw
// none of it while the window remembers it all.
TEST(OnboardingFinish, ClosingTheWindowFinishesNothingAndShowBringsItBack)
{
    Onboarding o;
    o.controller->show();
    OnboardingViewController& v = o.view();
    o.searchAndAnswer(QStringLiteral("Berg"), {bergen});
    QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(v.locationSwitch(), Qt::LeftButton);
    // Index 5 differs from the stored scene at index 1, so the last check can tell a kept choice
    // from a fresh start.
    v.selectScene(5);

    o.window->close();
    EXPECT_FALSE(o.window->isVisible());
    // If closing had asked for the window's deletion, this would carry it out and the next line
    // would find a null pointer.
    o.flushDeletes();
    ASSERT_TRUE(o.window);
    EXPECT_FALSE(o.settings->data().hasOnboarded);
    EXPECT_EQ(o.settings->data().city, storedCity);
    // The window driver is told to close only when onboarding finishes; closing by hand does not
    // pass through it.
    EXPECT_EQ(o.windows->closes, 0);

    o.controller->show();
    EXPECT_TRUE(o.window->isVisible());
    EXPECT_EQ(o.controller->window(), o.window.data());
    // `v` is still the same view, as the window was hidden and not rebuilt. The choices live in
    // it, which is why they survive without having been stored.
    EXPECT_EQ(v.city(), bergen);
    EXPECT_TRUE(v.useLocation());
    EXPECT_TRUE(v.locationSwitch()->isChecked());
    EXPECT_EQ(v.selectedScene(), SceneID::allCases().at(5));
}

TEST(OnboardingKeys, NoControlStartsFocusedAndReturnStartsExceptInTheCityField)
{
    Onboarding o;
    o.controller->show();
    OnboardingViewController& v = o.view();
    // Asks the window for its own focus widget, which works even if the window is not the active
    // one. The focus is on the view itself, so no control shows as chosen.
    EXPECT_EQ(o.window->focusWidget(), &v);

    // Return in the city field searches and leaves onboarding open.
    v.cityField()->setFocus();
    o.type(QStringLiteral("Bergen"));
    QTest::keyClick(v.cityField(), Qt::Key_Return);
    // Exactly one: Return made it, and the pause after typing has not run out to add another.
    ASSERT_EQ(o.searches.size(), 1u);
    EXPECT_EQ(o.searches[0].query, QStringLiteral("Bergen"));
    EXPECT_FALSE(o.settings->data().hasOnboarded);

    // Elsewhere Return is the start button's key.
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Return);
    // The picked state is not needed here: Return on the view finishes with whatever the choices
    // are, just as a click on the start button does.
    EXPECT_TRUE(o.settings->data().hasOnboarded);
    EXPECT_EQ(o.windows->closes, 1);
}

// Return and Space on a focused control act on that control, not on Start:
// the search button searches for what is typed, the switch flips, a result
// row is picked, the skip button finishes.
TEST(OnboardingKeys, ReturnAndSpacePressTheFocusedControl)
{
    enum class Target { search, locationSwitch, result, skip };
    const struct Case
    {
        const char* name;
        Target target;
        Qt::Key key;
    } cases[] = {
        {"Return on Search", Target::search, Qt::Key_Return},
        {"Enter on Search", Target::search, Qt::Key_Enter},
        {"Space on Search", Target::search, Qt::Key_Space},
        {"Return on the switch", Target::locationSwitch, Qt::Key_Return},
        {"Space on the switch", Target::locationSwitch, Qt::Key_Space},
        {"Return on a result", Target::result, Qt::Key_Return},
        {"Return on Skip setup", Target::skip, Qt::Key_Return},
    };
    // Each case gets a window of its own, because a key that wrongly reached Start would end
    // onboarding and spoil the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Onboarding o;
        o.controller->show();
        OnboardingViewController& v = o.view();
        QWidget* target = nullptr;
        // Brings the window to where the control has something to do: a query for Search, one
        // result for the row. The switch and the skip button work from the start.
        switch (c.target) {
        case Target::search:
            v.cityField()->setFocus();
            // The text must be in the field before the button is pressed; an empty field would
            // start no search and the case would prove nothing.
            o.type(QStringLiteral("Oslo"));
            target = v.searchButton();
            break;
        case Target::locationSwitch:
            target = v.locationSwitch();
            break;
        case Target::result:
            o.searchAndAnswer(QStringLiteral("Berg"), {bergen});
            ASSERT_EQ(v.resultButtons().size(), 1);
            target = v.resultButtons().at(0);
            break;
        case Target::skip:
            target = v.skipButton();
            break;
        }
        // Taken after the preparation, because the result case has already made a search by now.
        // For the search cases it is 0, as typing alone has not searched yet.
        const size_t searchesBefore = o.searches.size();
        target->setFocus();
        QTest::keyClick(target, c.key);

        switch (c.target) {
        case Target::search:
            // One more and no further: the key must press the button once, and Enter on the number
            // pad counts like Return.
            ASSERT_EQ(o.searches.size(), searchesBefore + 1);
            EXPECT_EQ(o.searches.back().query, QStringLiteral("Oslo"));
            EXPECT_FALSE(o.settings->data().hasOnboarded);
            break;
        case Target::locationSwitch:
            // The switch starts off, so a single flip leaves it on; a key handled twice would
            // leave it off again and fail here.
            EXPECT_TRUE(v.locationSwitch()->isChecked());
            EXPECT_TRUE(v.useLocation());
            EXPECT_FALSE(o.settings->data().hasOnboarded);
            break;
        case Target::result:
            EXPECT_EQ(v.city(), bergen);
            EXPECT_FALSE(o.settings->data().hasOnboarded);
            break;
        case Target::skip:
            // Reads only the settings and the driver, since the controller is gone once the skip
            // button has acted.
            EXPECT_TRUE(o.settings->data().hasOnboarded);
            EXPECT_EQ(o.windows->closes, 1);
            break;
        }
    }
}

// The user's walk: type, Tab to Search, Return, Down to the result, Return,
// then Return on the window itself starts with the picked city.
TEST(OnboardingKeys, ReturnOnSearchThenOnTheResultThenStartKeepsThePick)
{
    Onboarding o;
    o.controller->show();
    OnboardingViewController& v = o.view();
    // Focus is moved by call here and keys are sent straight to each control, so the walk needs no
    // active window or window manager.
    v.cityField()->setFocus();
    o.type(QStringLiteral("Oslo"));
    v.searchButton()->setFocus();
    QTest::keyClick(v.searchButton(), Qt::Key_Return);
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(o.searches.empty());
    const City oslo = city(QStringLiteral("Oslo"), QStringLiteral("Oslo, Norway"));
    o.searches.back().answer(QList<City>{oslo});
    ASSERT_EQ(v.resultButtons().size(), 1);
    v.resultButtons().at(0)->setFocus();
    QTest::keyClick(v.resultButtons().at(0), Qt::Key_Return);
    EXPECT_EQ(v.city(), oslo);

    // A pick puts the focus back in the city field, where Return would search. It has to leave the
    // field before Return can mean Start.
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Return);
    EXPECT_TRUE(o.settings->data().hasOnboarded);
    EXPECT_EQ(o.settings->data().city, oslo);
}

TEST(OnboardingSearch, TextTooShortAfterTrimmingStartsNoSearch)
{
    Onboarding o;
    OnboardingViewController& v = o.view();
    // Trimmed, each of these is empty or a single character, and a search needs more. Spaces, tabs
    // and line breaks do not count towards the length.
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("a "), QStringLiteral(" a "),
                                QStringLiteral("\t\n"), QStringLiteral("  \n x\t")}) {
        v.cityField()->setText(text);
        // Tries both ways in, the call and the button, so the length check cannot sit in only one
        // of them.
        v.searchCity();
        QTest::mouseClick(v.searchButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(o.searches.empty());

    v.cityField()->setText(QStringLiteral("  Oslo \n"));
    QTest::mouseClick(v.searchButton(), Qt::LeftButton);
    // The count also covers the loop: none of its twelve attempts left a search behind. The query
    // arrives trimmed.
    ASSERT_EQ(o.searches.size(), 1u);
    EXPECT_EQ(o.searches[0].query, QStringLiteral("Oslo"));
}

TEST(OnboardingSearch, TypingWaitsForAPauseBeforeSearching)
{
    Onboarding o;
    OnboardingViewController& v = o.view();
    o.type(QStringLiteral("Oslo"));
    // The typed text is long enough to search for, so only the pause is holding it back.
    EXPECT_TRUE(o.searches.empty());
    EXPECT_TRUE(v.typingPause().isActive());
    EXPECT_EQ(v.typingPause().interval(), OnboardingViewController::typingPauseMs);

    // Return searches at once and the pause has nothing left to do.
    QTest::keyClick(v.cityField(), Qt::Key_Return);
    EXPECT_EQ(o.searches.size(), 1u);
    // If the pause were left running, it would search for the same text a second time when it ran
    // out.
    EXPECT_FALSE(v.typingPause().isActive());
}

TEST(OnboardingSearch, ListsTheFirstFourCitiesByNameAndSubtitle)
{
    Onboarding o;
    QList<City> eight;
    // Eight cities are twice what the list holds, and the second has no subtitle to show how such
    // a row is written.
    for (int i = 1; i <= 8; ++i)
        eight << city(QStringLiteral("Town %1").arg(i), i == 2 ? QString() : QStringLiteral("Region %1").arg(i));
    o.searchAndAnswer(QStringLiteral("Town"), eight);
    // Towns 5 to 8 are left out, and a city without a subtitle shows its name alone, with no dash
    // after it.
    EXPECT_EQ(o.view().resultTitles(),
              QStringList({QStringLiteral("Town 1 — Region 1"), QStringLiteral("Town 2"),
                           QStringLiteral("Town 3 — Region 3"), QStringLiteral("Town 4 — Region 4")}));
    // isVisible() would be false for everything here, as the window has not been shown.
    // isVisibleTo asks whether the row would show once the window does.
    EXPECT_TRUE(o.view().resultButtons().at(0)->isVisibleTo(o.window));
}

TEST(OnboardingSearch, AFailureKeepsTheListAndAnEmptyAnswerEmptiesIt)
{
    Onboarding o;
    OnboardingViewController& v = o.view();
    o.searchAndAnswer(QStringLiteral("Berg"), {bergen, city(QStringLiteral("Bergamo"))});
    ASSERT_EQ(v.resultTitles().size(), 2);

    // An empty list is a real answer, that no city matches, and so it replaces the two rows from
    // before.
    o.searchAndAnswer(QStringLiteral("Bergx"), QList<City>{});
    EXPECT_TRUE(v.resultTitles().isEmpty());

    // Fills the list again first: with no rows to keep, a failure that emptied the list would look
    // the same as one that left it alone.
    o.searchAndAnswer(QStringLiteral("Berg"), {bergen});
    o.type(QStringLiteral("Bergen"));
    QTest::keyClick(v.cityField(), Qt::Key_Return);
    // No value at all is how the finder reports a failure, as against a list with nothing in it.
    o.searches.back().answer(std::nullopt);
    EXPECT_EQ(v.resultTitles(), QStringList({QStringLiteral("Bergen — Vestland, Norway")}));
}

TEST(OnboardingSearch, OnlyTheLatestSearchFillsTheList)
{
    Onboarding o;
    OnboardingViewController& v = o.view();
    o.type(QStringLiteral("Par"));
    QTest::keyClick(v.cityField(), Qt::Key_Return);
    o.type(QStringLiteral("Paris"));
    QTest::keyClick(v.cityField(), Qt::Key_Return);
    // Both searches are now open, the older at index 0 and the newer at index 1.
    ASSERT_EQ(o.searches.size(), 2u);

    // The newer search answers first; the older one must not replace it.
    o.searches[1].answer(QList<City>{city(QStringLiteral("Paris"), QStringLiteral("France"))});
    o.searches[0].answer(QList<City>{city(QStringLiteral("Parma"), QStringLiteral("Italy"))});
    // Still the newer answer: what counts is which search was started last, not which was answered
    // last.
    EXPECT_EQ(v.resultTitles(), QStringList({QStringLiteral("Paris — France")}));

    // An answer still on its way when a city is picked is dropped too.
    o.type(QStringLiteral("Bergen"));
    QTest::keyClick(v.cityField(), Qt::Key_Return);
    // The rows of the Paris search are still there, because starting a new search does not clear
    // the list. The pick therefore takes Paris while the search for Bergen is open.
    QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
    o.searches.back().answer(QList<City>{bergen});
    // The pick emptied the list, and the late answer must not fill it again under a user who has
    // already chosen.
    EXPECT_TRUE(v.resultTitles().isEmpty());
    EXPECT_EQ(v.city().name, QStringLiteral("Paris"));
}

TEST(OnboardingSearch, PickingAResultWhileFollowingTheLocationTurnsItOff)
{
    Onboarding o;
    o.window->show();
    OnboardingViewController& v = o.view();
    QTest::mouseClick(v.locationSwitch(), Qt::LeftButton);
    ASSERT_TRUE(v.useLocation());

    o.searchAndAnswer(QStringLiteral("Berg"), {bergen, city(QStringLiteral("Bergamo"))});
    // Watches the button itself, to see below that picking a row really deletes it and does not
    // just hide it.
    QPointer<QPushButton> pressed = v.resultButtons().at(0);
    QTest::mouseClick(pressed, Qt::LeftButton);

    EXPECT_EQ(v.city(), bergen);
    // The choice and the switch are checked separately, since the view turns both off from code
    // and they could drift apart.
    EXPECT_FALSE(v.useLocation());
    EXPECT_FALSE(v.locationSwitch()->isChecked());
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using Bergen"));
    EXPECT_TRUE(v.cityField()->text().isEmpty());
    EXPECT_TRUE(v.resultTitles().isEmpty());
    // The row is removed while its own click is being handled, so it can only be deleted
    // afterwards; this delivers that deletion.
    o.flushDeletes();
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(o.settings->data().hasOnboarded);
}

TEST(OnboardingLocation, TheLineFollowsTheSwitchAndTheCityLastPicked)
{
    Onboarding o;
    o.window->show();
    OnboardingViewController& v = o.view();
    ActionSwitch* toggle = v.locationSwitch();

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(v.useLocation());
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using your approximate location"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(v.useLocation());
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using Tromsø"));

    // The city is picked with the switch off, so the next click turns the location on and the one
    // after turns it off again.
    o.searchAndAnswer(QStringLiteral("Berg"), {bergen});
    QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using your approximate location"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The pick was remembered while the location was on, and the line does not fall back to the
    // stored city.
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using Bergen"));

    // A name longer than the card ends in an ellipsis, not cut at the edge.
    o.searchAndAnswer(QStringLiteral("Llan"), {longCity});
    QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
    // Lets the layout settle first; the label's width is not final until its pending layout events
    // have been handled.
    QCoreApplication::sendPostedEvents();
    // The full name stays in the label's text, so the shortening is done in painting only and the
    // next check has to look at the pixels.
    EXPECT_EQ(v.locationLabel()->text(), QStringLiteral("Using ") + longCity.name);
    EXPECT_FALSE(textIsCutAtRightEdge(v.locationLabel()));
}

TEST(OnboardingScene, ChoosingASceneReplacesThePicture)
{
    // Flat pictures in place of the real ones, so the colour expected at a point can be worked out
    // exactly.
    Onboarding o(Onboarding::storedRecord(), &flatScenePicture);
    o.window->show();
    OnboardingViewController& v = o.view();
    ASSERT_TRUE(waitForPicture(v, SceneID::auroraLake));
    // Asked for in device pixels: at a ratio of 1 that is 880 x 560, at a ratio of 2 it is 1760 x
    // 1120.
    EXPECT_EQ(v.background()->image().size(), QSize(880, 560) * v.background()->devicePixelRatioF())
        << "fitted to the window";
    const QImage before = o.window->grab().toImage();

    const int koi = int(SceneID::allCases().indexOf(SceneID::koiGarden));
    v.scenePopUp()->setCurrentIndex(koi);
    Q_EMIT v.scenePopUp()->activated(koi);
    EXPECT_EQ(v.selectedScene(), SceneID::koiGarden);
    EXPECT_EQ(v.background()->scene(), SceneID::koiGarden);
    ASSERT_TRUE(waitForPicture(v, SceneID::koiGarden));
    // image() is the picture before any shading, so here the colour matches in full and not at 62
    // %.
    EXPECT_EQ(v.background()->image().pixel(0, 0), sceneColour(SceneID::koiGarden).rgb());

    // On screen, under the shade: the new colour at 62 %, in the corner right
    // of the card (the welcome column has a shade of its own) and (blurred,
    // darker) behind the card.
    const QImage after = o.window->grab().toImage();
    expectUnderShade(after.pixelColor(875, 4), sceneColour(SceneID::koiGarden));
    // x = 836 is ten pixels inside the card's right edge at 846, and y = 280 is half the window's
    // height, where the card is centred.
    const QPoint underCard(880 - 34 - 10, 280);
    // Only a difference is asked for, as blur and the card's own tint leave no simple figure to
    // expect.
    EXPECT_NE(after.pixelColor(underCard), before.pixelColor(underCard));

    // Indices outside the list change nothing.
    for (const int index : {-1, int(SceneID::allCases().size())}) {
        v.selectScene(index);
        EXPECT_EQ(v.selectedScene(), SceneID::koiGarden);
    }
}

// Until its picture arrives the window shows its own colour under the shade,
// then the picture; a scene chosen meanwhile wins over a late answer.
TEST(OnboardingScene, ThePictureArrivesLaterAndOnlyTheLatestCounts)
{
    HeldPictures held;
    Onboarding o(Onboarding::storedRecord(), held.source());
    o.window->show();
    OnboardingViewController& v = o.view();
    ASSERT_EQ(held.count(), 1u) << "asked for once, at the window's size";
    EXPECT_EQ(held.requests->at(0).scene, SceneID::auroraLake);
    EXPECT_EQ(held.requests->at(0).pixels, QSize(880, 560) * v.background()->devicePixelRatioF());
    // No picture has been answered yet, so what shows under the shade is the palette's background
    // colour.
    expectUnderShade(cornerColour(o.window), Palette::background());

    const int koi = int(SceneID::allCases().indexOf(SceneID::koiGarden));
    v.selectScene(koi);
    ASSERT_EQ(held.count(), 2u);
    // Answers the second request while the first is still open, which sets up the late answer
    // below.
    held.answer(1, flatPicture(SceneID::koiGarden, held.requests->at(1).pixels));
    ASSERT_TRUE(waitForPicture(v, SceneID::koiGarden));
    // The first scene's answer comes last: too late, dropped.
    held.answer(0, flatPicture(SceneID::auroraLake, held.requests->at(0).pixels));
    // Gives the late answer every chance to be delivered. Without these turns the checks would
    // pass merely because nothing had arrived yet.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(v.background()->shownScene(), SceneID::koiGarden);
    expectUnderShade(cornerColour(o.window), sceneColour(SceneID::koiGarden));
}

// A picture that arrives after the window was closed is not taken (it is
// asked for again when the window shows again); one that arrives after the
// window is gone reaches nothing.
TEST(OnboardingScene, APictureArrivingAfterTheWindowClosedIsDropped)
{
    HeldPictures held;
    Onboarding o(Onboarding::storedRecord(), held.source());
    o.window->show();
    OnboardingViewController& v = o.view();
    ASSERT_EQ(held.count(), 1u);
    o.window->close();
    // The request made on showing is still open when the window closes, and it is answered only
    // now.
    held.answer(0, flatPicture(SceneID::auroraLake, held.requests->at(0).pixels));
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
    // No scene counts as shown at all, which differs from a scene shown without its picture.
    EXPECT_FALSE(v.background()->shownScene().has_value());
    EXPECT_TRUE(v.background()->image().isNull());

    o.window->show();
    // The dropped answer was not kept for later, so showing the window again makes a second
    // request.
    ASSERT_EQ(held.count(), 2u) << "asked again on showing";
    held.answer(1, flatPicture(SceneID::auroraLake, held.requests->at(1).pixels));
    ASSERT_TRUE(waitForPicture(v, SceneID::auroraLake));

    // Onboarding finishes (the window goes) with a picture on its way.
    v.selectScene(int(SceneID::allCases().indexOf(SceneID::koiGarden)));
    ASSERT_EQ(held.count(), 3u);
    QTest::mouseClick(v.skipButton(), Qt::LeftButton);
    // Destroys the window and the view with it; `v` must not be used after this line.
    o.flushDeletes();
    EXPECT_FALSE(o.window);
    // The promise lives on in `held`, so it can still be answered with nobody left to receive it.
    // There is nothing to compare afterwards: the test passes if these turns of the event loop
    // touch no destroyed widget.
    held.answer(2, flatPicture(SceneID::koiGarden, held.requests->at(2).pixels));
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
}

// The picture files themselves, decoded off the GUI thread: a missing file
// and one that is not a picture both leave the window's colour under the
// shade.
TEST(OnboardingScene, AMissingOrUnreadablePictureShowsTheWindowColourUnderTheShade)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Scenes")));
    // The file has the name the scene's picture is looked up by, so it is found and then fails to
    // decode. Aurora lake gets no file.
    QFile broken(root.filePath(QStringLiteral("Scenes/%1.jpg").arg(SceneID(SceneID::koiGarden).imageName())));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    // Declared after `root`, so it is destroyed first and the folder is still there for as long as
    // it is in use.
    ScopedResourceRoot resources(root.path());

    for (const SceneID scene : {SceneID::auroraLake /* missing */, SceneID::koiGarden /* unreadable */}) {
        SettingsData stored = Onboarding::storedRecord();
        stored.scene = scene;
        // No picture source is passed, so the harness reads the files through its SceneLibrary.
        Onboarding o(stored);
        o.window->show();
        // The wait ends for a failed picture too: the scene counts as shown, with a null image.
        ASSERT_TRUE(waitForPicture(o.view(), scene)) << scene.rawValue().toStdString();
        EXPECT_TRUE(o.view().background()->image().isNull());
        expectUnderShade(cornerColour(o.window), Palette::background());
    }
}

TEST(OnboardingLayout, ColumnsSitWhereTheWindowPlacesThem)
{
    Onboarding o;
    o.window->show();
    OnboardingViewController& v = o.view();
    const QWidget* card = v.startButton()->parentWidget();
    // QRect::right() is the last column inside the rectangle, one less than the true edge, hence
    // the + 1. The edge lies at 846, and with a width of 366 the card starts at 480.
    EXPECT_EQ(card->geometry().right() + 1, 880 - 34);
    EXPECT_EQ(card->width(), 366);
    // Half of the window's 560, with one pixel allowed for the rounding of a centre to whole
    // numbers.
    EXPECT_NEAR(card->geometry().center().y(), 280, 1);
    const int cardHeight = card->height();

    // The card grows downwards with the result list: its top and the field
    // stay where they were, so a second click lands where the first did.
    const int cardTop = card->geometry().top();
    const QPoint field = v.cityField()->mapTo(&v, QPoint(0, 0));
    o.searchAndAnswer(QStringLiteral("Town"), {city(QStringLiteral("A")), city(QStringLiteral("B"))});
    // The new rows change the card's height only when the layout request they posted is handled.
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(card->height(), cardHeight + 30);
    EXPECT_EQ(card->geometry().top(), cardTop);
    EXPECT_EQ(v.cityField()->mapTo(&v, QPoint(0, 0)), field);
    // Even with rows in it, the card keeps at least 12 pixels clear of the window's lower edge at
    // 560.
    EXPECT_LE(card->geometry().bottom(), v.height() - 12);
    // The pop-up and the buttons stay inside the card.
    for (const QWidget* w : {static_cast<const QWidget*>(v.scenePopUp()), static_cast<const QWidget*>(v.skipButton())})
        EXPECT_LE(w->geometry().bottom(), card->height() - 20);
}

// Pictures of each step for a person to look at, written only when
// TARVO_ONBOARDING_SHOTS names a folder.
TEST(OnboardingLook, GrabsEachStep)
{
    const QString folder = qEnvironmentVariable("TARVO_ONBOARDING_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TARVO_ONBOARDING_SHOTS to a folder to write the pictures";
    // Fusion is drawn by Qt itself, so the pictures do not take on the desktop's style. The style
    // is set for the whole application and stays set after this test.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ScopedResourceRoot resources(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    QDir().mkpath(folder);

    Onboarding o;
    o.controller->show();
    OnboardingViewController& v = o.view();
    // Handles pending layout events before the grab, so that each picture shows the rows and texts
    // of the step just taken.
    auto save = [&](const char* name) {
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(o.window->grab().save(QDir(folder).filePath(QString::fromUtf8(name))));
    };
    // Without the wait the first picture could show the plain background colour in place of the
    // scene.
    ASSERT_TRUE(waitForPicture(v, SceneID::auroraLake));
    save("1-welcome.png");
    o.searchAndAnswer(QStringLiteral("Berg"),
                      {bergen, city(QStringLiteral("Bergamo"), QStringLiteral("Lombardy, Italy")),
                       city(QStringLiteral("Bergisch Gladbach"), QStringLiteral("North Rhine-Westphalia, Germany")),
                       city(QStringLiteral("Bergerac"), QString())});
    save("2-results.png");
    QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(v.locationSwitch(), Qt::LeftButton);
    save("3-location.png");
    o.searchAndAnswer(QStringLiteral("Llan"), {longCity, longerCity});
    save("3-long-results.png");
    // Picking turns the location off again, so the line under the switch now shows the long name.
    QTest::mouseClick(v.resultButtons().at(0), Qt::LeftButton);
    save("3-long-city.png");
    const int koi = int(SceneID::allCases().indexOf(SceneID::koiGarden));
    v.scenePopUp()->setCurrentIndex(koi);
    Q_EMIT v.scenePopUp()->activated(koi);
    ASSERT_TRUE(waitForPicture(v, SceneID::koiGarden));
    save("4-scene.png");
    v.scenePopUp()->showPopup();
    QCoreApplication::sendPostedEvents();
    // The open list is a top-level window of its own and would be missing from a grab of the
    // onboarding window.
    QWidget* list = v.scenePopUp()->view()->window();
    EXPECT_TRUE(list->grab().save(QDir(folder).filePath(QStringLiteral("5-popup.png"))));
    v.scenePopUp()->hidePopup();
}

// Every welcome text keeps a contrast of 4.5:1 over every scene: for each
// label, its colour laid over the picture under it (the scene with its
// shades, the text taken away), against that picture, for all but the
// brightest 2 % of the pixels under the label (a star or a lit window).
TEST(OnboardingWindow, WelcomeTextReadsOnEveryScene)
{
    ScopedResourceRoot resources(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    Onboarding o;
    OnboardingViewController& view = o.view();
    QWidget* column = view.leftColumn();
    ASSERT_NE(column, nullptr);
    QList<QLabel*> labels;
    for (QLabel* label : column->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            labels.append(label);
    }
    // Keeps the test from passing with few or no labels to measure.
    ASSERT_GE(labels.size(), 5);
    // Above the highest contrast there is, 21:1, so the first label measured takes its place.
    double worst = 100;
    QString worstAt;
    for (int i = 0; i < SceneID::allCases().size(); ++i) {
        view.selectScene(i);
        ASSERT_TRUE(waitForPicture(view, SceneID::allCases()[i]));
        // The wait above also succeeds for a scene whose picture is missing, and contrast against
        // the plain background would say nothing about the scene.
        ASSERT_FALSE(view.background()->image().isNull()) << SceneID::allCases()[i].rawValue().toStdString();
        // Hidden just for the grab, so that the text's own pixels do not count as part of what
        // lies behind it.
        column->hide();
        const QImage backdrop = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        column->show();
        ASSERT_FALSE(backdrop.isNull());
        for (QLabel* label : std::as_const(labels)) {
            // The grab is in device pixels and the label's place is not: at a ratio of 2, a label
            // at (40, 100) is found at (80, 200).
            const QRect box(label->mapTo(&view, QPoint(0, 0)) * backdrop.devicePixelRatio(),
                            label->size() * backdrop.devicePixelRatio());
            const double ratio = textContrast(backdrop, box, label->palette().color(QPalette::WindowText));
            if (ratio < worst) {
                worst = ratio;
                worstAt = SceneID::allCases()[i].rawValue() + QStringLiteral(": ") + label->text();
            }
            // Does not stop at the first failure, so one run names every scene and label that
            // falls short.
            EXPECT_GE(ratio, 4.5) << SceneID::allCases()[i].rawValue().toStdString() << ": "
                                  << label->text().toStdString();
        }
    }
    // Printed on success too, to show how close the nearest label comes to the limit.
    std::printf("lowest contrast %.2f (%s)\n", worst, qPrintable(worstAt));
}
