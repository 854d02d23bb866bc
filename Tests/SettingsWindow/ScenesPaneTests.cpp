/*
 * Drives the Scenes pane and its picture store through real widgets: title matching, the filtered
 * grid, clicks, arrow keys, the focus ring and the thumbnails. The fixture loads a pane over
 * fakes, and tests compare card pointers to tell a moved selection from a rebuilt grid. The
 * picture tests set a temporary resource root first, as that root is shared by the whole process.
 * Pictures are made on the global thread pool and arrive through the GUI thread's event loop, so
 * those tests choose when to wait for the pool and when to process events.
 */
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/SettingsWindow/SceneSearch.h"
#include "Tarvo/SettingsWindow/ScenesSettingsPane.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include "support/Patience.h"

#include <atomic>
#include <cstdlib>
#include <functional>

namespace {

// The harness base is built before the members, so model() is ready when the pane's initializer
// calls it. The pane borrows `pictures`, which must stay declared first so that it is destroyed
// last.
struct ScenesPane : PaneHarness
{
    SceneCardPictures pictures;
    ScenesSettingsPane pane{model(), pictures};
    ScenesPane()
    {
        pane.loadViewIfNeeded();
        pass();
    }
    void filter(int category, const QString& query)
    {
        pane.categoryPicker()->setCurrentIndex(category);
        // Needed when just the category changes: setText() with the text already there emits no
        // change. Going from {0, ""} to {1, ""} would otherwise rest on the picker alone.
        pane.updateResults();
        pane.search()->setText(query); // updates on every change of the text
        pass();
    }
    QStringList titles() const
    {
        QStringList out;
        for (SceneCardView* card : pane.cards())
            out << card->scene().title();
        return out;
    }
    SceneCardView* card(SceneID scene) const
    {
        for (SceneCardView* c : pane.cards()) {
            if (c->scene() == scene)
                return c;
        }
        return nullptr;
    }
    // Returns a list rather than the first match, so that a comparison with one card also fails
    // when two cards look chosen at once.
    QList<SceneCardView*> selectedCards() const
    {
        QList<SceneCardView*> out;
        for (SceneCardView* c : pane.cards()) {
            if (c->isSelected())
                out << c;
        }
        return out;
    }
};

TEST(SceneSearch, IgnoresCaseAndAccents)
{
    EXPECT_TRUE(SceneSearch::matches(QStringLiteral("Aurora Lake"), QStringLiteral("LAKE")));
    EXPECT_TRUE(SceneSearch::matches(QStringLiteral("Aurora Lake"), QStringLiteral("láke")));
    EXPECT_TRUE(SceneSearch::matches(QStringLiteral("Café Lane"), QStringLiteral("cafe")));
    EXPECT_TRUE(SceneSearch::matches(QStringLiteral("Aurora Lake"), QString()));
    // The title has to contain the whole query: "lakes" is one letter longer than the word in the
    // title, so it does not match.
    EXPECT_FALSE(SceneSearch::matches(QStringLiteral("Aurora Lake"), QStringLiteral("lakes")));
}

TEST(ScenesPane, FiltersByCategoryAndTitleInDeclarationOrder)
{
    const QStringList lakes = {QStringLiteral("Aurora Lake"), QStringLiteral("Alpine Lake"),
                               QStringLiteral("Misty Lake"), QStringLiteral("Maple Lake")};
    struct Case
    {
        int category;
        QString query;
        int count;
        // Cards in each grid row from the top: 35 scenes in rows of four give eight full rows and
        // one of 3, and 10 give 4, 4 and 2.
        QList<int> rowSizes;
        QStringList titles; // empty: not checked
    };
    const Case cases[] = {
        {0, QString(), 35, {4, 4, 4, 4, 4, 4, 4, 4, 3}, {}},
        {1, QString(), 10, {4, 4, 2}, {}},
        {2, QString(), 3, {3}, {}},
        {0, QStringLiteral("   "), 35, {4, 4, 4, 4, 4, 4, 4, 4, 3}, {}},
        {0, QStringLiteral("lake"), 4, {4}, lakes},
        {0, QStringLiteral("LAKE"), 4, {4}, lakes},
        {0, QStringLiteral("láke"), 4, {4}, lakes},
        {0,
         QStringLiteral(" cabin "),
         4,
         {4},
         {QStringLiteral("Winter Cabin"), QStringLiteral("Riverside Cabin"), QStringLiteral("Storm Cabin"),
          QStringLiteral("Cabin Fireplace")}},
        {1, QStringLiteral("lake"), 1, {1}, {QStringLiteral("Aurora Lake")}},
        {0, QStringLiteral("volcano"), 0, {}, {}},
    };
    // One pane runs through all the cases in order, so each case also shows that the filter before
    // it left nothing behind.
    ScenesPane p;
    EXPECT_EQ(p.pane.resultLabel()->text(), QStringLiteral("35 of 35 scenes"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString() + " in category " + std::to_string(c.category));
        p.filter(c.category, c.query);
        EXPECT_EQ(p.pane.resultLabel()->text(), QStringLiteral("%1 of 35 scenes").arg(c.count));
        EXPECT_EQ(p.pane.cards().size(), c.count);
        if (!c.titles.isEmpty()) {
            EXPECT_EQ(p.titles(), c.titles);
        }
        QLabel* none = labelWithText(p.pane.results(), QStringLiteral("No scenes match your filters."));
        EXPECT_EQ(none != nullptr, c.count == 0);
        // With no cards there is no cards()[0] to reach the grid through, so the layout checks
        // below are skipped.
        if (c.count == 0)
            continue;
        auto* grid = qobject_cast<QGridLayout*>(p.pane.cards()[0]->parentWidget()->layout());
        ASSERT_NE(grid, nullptr);
        // A QGridLayout's rowCount() does not shrink when items leave it, so a row left over from
        // a longer result would show here as a trailing 0 and fail the comparison.
        QList<int> rows(grid->rowCount(), 0);
        for (SceneCardView* card : p.pane.cards()) {
            int row = 0, column = 0, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(card), &row, &column, &rs, &cs);
            ++rows[row];
        }
        EXPECT_EQ(rows, c.rowSizes);
    }
}

TEST(ScenesPane, ClickingACardStoresAndAppliesOnlyANewScene)
{
    ScenesPane p;
    SceneCardView* current = p.card(SceneID::winterCabin);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(p.selectedCards(), QList<SceneCardView*>{current});

    StoreCounter stores(p.settings());
    // Setting up the pane may already have applied the overlay, so the test compares differences
    // from this count, not totals.
    int applies = p.immediateApplies();
    QTest::mouseClick(current, Qt::LeftButton);
    EXPECT_EQ(stores.stores, 0);
    EXPECT_EQ(p.immediateApplies(), applies);
    EXPECT_TRUE(current->isSelected()) << "a click does not toggle the chosen card off";

    SceneCardView* koi = p.card(SceneID::koiGarden);
    const QList<SceneCardView*> before = p.pane.cards();
    QTest::mouseClick(koi, Qt::LeftButton);
    EXPECT_EQ(stores.stores, 1);
    EXPECT_EQ(p.data().scene, SceneID::koiGarden);
    EXPECT_EQ(p.immediateApplies() - applies, 1);
    EXPECT_EQ(p.selectedCards(), QList<SceneCardView*>{koi});
    // Posted events and deferred deletes run before the second look at the cards, so a rebuild
    // that was merely queued by the click would show too.
    PaneHarness::pass();
    EXPECT_EQ(p.pane.cards(), before) << "a click never rebuilds the grid";
}

// In the grid of cards Up and Down move to the card above or below, Left and
// Right to the previous or next one; a short last row ends with the card
// nearest the column, and there is nothing above the first row or below the
// last.
TEST(ScenesPane, ArrowKeysMoveThroughTheGridByRowsAndByCards)
{
    ScenesPane p;
    p.pane.resize(1000, 700);
    p.pane.show();
    const QList<SceneCardView*> cards = p.pane.cards();
    const int columns = ScenesSettingsPane::columns;
    const int count = int(cards.size());
    ASSERT_GT(count % columns, 0) << "the last row of every scene is short";
    // With 35 cards in rows of 4 this is 35 - 3 - 1 = 31, in the fourth column. The last row has
    // no fourth card, so Down from 31 is expected to end on 34, and Up from 34 on 30.
    const int lastFull = count - count % columns - 1; // the last card of the last full row
    const struct
    {
        int from;
        QList<Qt::Key> keys;
        int to;
    } walks[] = {
        {0, {Qt::Key_Down}, columns},
        {0, {Qt::Key_Right, Qt::Key_Down}, columns + 1},
        {columns + 1, {Qt::Key_Up}, 1},
        {columns + 1, {Qt::Key_Left}, columns},
        {columns - 1, {Qt::Key_Right}, columns},
        {2, {Qt::Key_Up}, 2},
        {lastFull, {Qt::Key_Down}, count - 1},
        {count - 1, {Qt::Key_Down}, count - 1},
        {count - 1, {Qt::Key_Up}, count - 1 - columns},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(::testing::Message() << "from card " << walk.from);
        cards[walk.from]->setFocus();
        for (const Qt::Key key : walk.keys)
            QTest::keyClick(p.pane.window()->focusWidget(), key);
        EXPECT_EQ(cards.indexOf(qobject_cast<SceneCardView*>(p.pane.window()->focusWidget())), walk.to);
    }
    EXPECT_EQ(p.data().scene, SceneID::winterCabin) << "moving the focus chooses nothing";
}

// The focus ring of a chosen card is not one more line in the colour of its
// border: the pixels the focus changes are plainly another colour than the
// amber of the choice, and the border stays.
TEST(ScenesPane, TheFocusRingReadsApartFromTheChosenBorder)
{
    SceneCardPictures pictures;
    SceneCardView card(SceneID::winterCabin, pictures, {});
    card.setSelected(true);
    card.show();
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    // Activating the window may have given the card the focus, and the first picture has to be
    // taken without it.
    card.clearFocus();
    const QImage chosen = card.grab().toImage().convertToFormat(QImage::Format_RGB32);
    card.setFocus();
    ASSERT_TRUE(card.hasFocus());
    const QImage focused = card.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(chosen.size(), focused.size());
    // With TARVO_SETTINGS_SHOTS set, the focused card is saved there (for looking at).
    if (const QString shots = qEnvironmentVariable("TARVO_SETTINGS_SHOTS"); !shots.isEmpty())
        focused.save(QDir(shots).filePath(QStringLiteral("scene-card-focused.png")));

    const QColor amber = Palette::amber();
    // Sums the differences of the three channels: a colour 29 off in each is 87 away and counts as
    // amber, one 30 off in each is 90 away and does not.
    auto nearAmber = [&](const QColor& c) {
        return std::abs(c.red() - amber.red()) + std::abs(c.green() - amber.green())
                   + std::abs(c.blue() - amber.blue())
            < 90;
    };
    int marked = 0;
    int amberMarked = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor before = chosen.pixelColor(x, y);
            const QColor after = focused.pixelColor(x, y);
            // Pixels that the focus changes little or not at all are skipped, so the amber border
            // present in both pictures is not counted against the ring.
            if (FocusRing::contrast(before, after) < 3)
                continue;
            ++marked;
            amberMarked += nearAmber(after) ? 1 : 0;
        }
    }
    // The least accepted is as many pixels as two lines, each one pixel thick, across the card's
    // width: 400 for a picture 200 pixels wide.
    EXPECT_GE(marked, 2 * focused.width()) << "the focus shows along the card's edges";
    EXPECT_EQ(amberMarked, 0) << "the focus is drawn in the colour of the choice";
    // The choice's border is still there under the focus.
    const QPoint topMiddle(focused.width() / 2, 0);
    EXPECT_TRUE(nearAmber(focused.pixelColor(topMiddle)));
}

TEST(ScenesPane, SceneChosenElsewhereMovesTheLookWithoutRebuilding)
{
    ScenesPane p;
    const QList<SceneCardView*> before = p.pane.cards();
    p.changeElsewhere([](SettingsData& d) { d.scene = SceneID::mapleLake; });
    EXPECT_EQ(p.pane.cards(), before);
    EXPECT_EQ(p.selectedCards(), QList<SceneCardView*>{p.card(SceneID::mapleLake)});

    // Filtered out: no card looks chosen; back in the filter, it does again.
    p.filter(1, QString());
    // Aurora Lake is the one lake in category 1, so Maple Lake has no card here. The choice itself
    // stays in the settings, which is how it can come back below.
    EXPECT_TRUE(p.selectedCards().isEmpty());
    p.filter(0, QStringLiteral("maple"));
    // The card is looked up afresh because changing the filter may have replaced the card objects.
    EXPECT_EQ(p.selectedCards(), QList<SceneCardView*>{p.card(SceneID::mapleLake)});
}

// A private resource root holding thumbnails of a flat colour for `scenes`
// only; every other scene has no thumbnail.
struct ThumbnailRoot
{
    QTemporaryDir root;
    explicit ThumbnailRoot(const QList<SceneID>& scenes, QColor colour = Qt::darkCyan)
    {
        EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Scenes/thumbs")));
        QImage thumb(320, 180, QImage::Format_RGB32);
        thumb.fill(colour);
        for (SceneID scene : scenes)
            EXPECT_TRUE(thumb.save(root.filePath(QStringLiteral("Scenes/thumbs/%1.jpg").arg(scene.imageName()))));
        ResourceLocator::setRootForTesting(root.path());
    }
    // The order matters. Decodes still running finish while the directory exists, and their posted
    // results are delivered, before the gate and the root are reset. The directory itself goes
    // last, when the `root` member is destroyed after this body.
    ~ThumbnailRoot()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        SceneCardPictures::setDecodeGateForTesting({});
        ResourceLocator::setRootForTesting(QString());
    }
};

// qWaitFor() processes events between its checks, which lets pictures posted to the GUI thread
// arrive while the test waits.
bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, generousWaitMs);
}

TEST(ScenesPane, CardsAskForTheirPictureWhenShownAndSurviveAMissingOne)
{
    // Declared before the pane, so the root is in place before a picture is asked for and outlasts
    // the pane that reads from it.
    ThumbnailRoot thumbs({SceneID::auroraLake});

    ScenesPane p;
    SceneCardPictures& pictures = p.pictures;
    p.filter(0, QStringLiteral("lake"));
    ASSERT_GT(p.pane.cards().size(), 1);
    for (SceneCardView* card : p.pane.cards())
        EXPECT_FALSE(card->hasLoadedThumbnail()) << "not before the card is shown";
    EXPECT_EQ(pictures.pendingCount(), 0);
    p.pane.resize(940, 600);
    p.pane.show();
    QCoreApplication::processEvents();
    for (SceneCardView* card : p.pane.cards())
        EXPECT_TRUE(card->hasLoadedThumbnail());

    // The picture arrives from the pool; the missing ones leave their cards
    // plain, and are not asked for again on every paint.
    SceneCardView* aurora = p.card(SceneID::auroraLake);
    // Waiting for the pending count too makes sure the missing pictures have been answered, not
    // just that the one real picture has arrived.
    ASSERT_TRUE(waitFor([&] { return aurora->hasPicture() && pictures.pendingCount() == 0; }));
    for (SceneCardView* card : p.pane.cards()) {
        EXPECT_EQ(card->hasPicture(), card->scene() == SceneID::auroraLake);
        // Grabbing paints the card once more. For the cards without a picture this is the repeated
        // paint after which the pending count must still be 0.
        const QImage shot = card->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The middle of the picture area, scaled from card units to pixels of the grab. If the
        // grab is twice cardHeight tall, y is pictureHeight, half of a picture area that is then 2
        // * pictureHeight tall.
        const QColor middle = shot.pixelColor(shot.width() / 2, SceneCardView::pictureHeight * shot.height()
                                                                     / SceneCardView::cardHeight / 2);
        // Qt::darkCyan is 0, 128, 128; the bounds leave room for the small shifts of JPEG
        // compression and scaling.
        const bool cyan = middle.red() < 40 && middle.green() > 100 && middle.blue() > 100;
        EXPECT_EQ(cyan, card->scene() == SceneID::auroraLake) << card->scene().rawValue().toStdString();
    }
    EXPECT_EQ(pictures.pendingCount(), 0);
    EXPECT_EQ(pictures.keptCount(), 1);

    // Given back (the window closed), a card drawn again asks again.
    pictures.release();
    EXPECT_FALSE(aurora->hasPicture());
    // repaint() paints at once instead of posting an update, so the card has asked again by the
    // time the wait begins.
    aurora->repaint();
    EXPECT_TRUE(waitFor([&] { return aurora->hasPicture(); }));
}

// Pictures on their way when the window closes are not kept: neither those
// whose decode had not begun, nor those already made and waiting for the
// GUI thread.
TEST(ScenesPane, PicturesArrivingAfterTheWindowClosedAreDropped)
{
    const QList<SceneID> scenes = {SceneID::auroraLake, SceneID::mapleLake, SceneID::koiGarden};
    ThumbnailRoot thumbs(scenes);
    SceneCardPictures pictures;
    int arrivals = 0;
    // Context of the connection. Declared after `arrivals`, it is destroyed before it, which ends
    // the connection while the counter still exists.
    QObject guard;
    QObject::connect(&pictures, &SceneCardPictures::arrived, &guard, [&] { ++arrivals; });

    // Held back before the decode.
    QSemaphore open;
    std::atomic<int> waiting{0};
    // The gate is called on pool threads, hence the atomic counter, and holds each of them until
    // the semaphore has a permit.
    SceneCardPictures::setDecodeGateForTesting([&](const QString&) {
        ++waiting;
        open.acquire();
    });
    pictures.prepare(scenes, 1.0);
    EXPECT_EQ(pictures.pendingCount(), 3);
    // One held decode is enough to go on: a pool with fewer than three threads cannot hold all
    // three at once.
    ASSERT_TRUE(waitFor([&] { return waiting.load() >= 1; }));
    pictures.release();
    // One permit for each scene, so that no decode can stay blocked in the gate and keep
    // waitForDone() from returning.
    open.release(3);
    QThreadPool::globalInstance()->waitForDone();
    // The pool is done and its posted results are delivered here, so a count of 0 means they were
    // dropped, not that they are late.
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(pictures.keptCount(), 0);
    EXPECT_EQ(pictures.pendingCount(), 0);

    // Made, and on its way to the GUI thread, when the window closes.
    SceneCardPictures::setDecodeGateForTesting({});
    pictures.prepare(scenes, 1.0);
    // Waits for the pool without processing events: the pictures are made, but their delivery is
    // still queued when release() is called.
    QThreadPool::globalInstance()->waitForDone();
    pictures.release();
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(pictures.keptCount(), 0);

    // Asked again, they arrive.
    pictures.prepare(scenes, 1.0);
    EXPECT_TRUE(waitFor([&] { return pictures.keptCount() == 3; }));
    // Exactly 3, because neither of the released rounds above added to the counter.
    EXPECT_EQ(arrivals, 3);
    EXPECT_EQ(pictures.kept(SceneID::koiGarden, 1.0).size(),
              QSize(SceneCardView::cardWidth, SceneCardView::pictureHeight));
}

// Closing the settings window gives the cards' pictures back; the pane
// keeps its filter and its cards, and reopening makes the pictures again.
TEST(ScenesPane, ClosingTheWindowGivesThePicturesBackAndReopeningBringsThem)
{
    const QList<SceneID> scenes = {SceneID::auroraLake, SceneID::mapleLake};
    ThumbnailRoot thumbs(scenes);
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    SceneCardPictures& pictures = controller.scenePictures();
    controller.show(SettingsSection::scenes);
    // The cast is unchecked, so index 2 must be the Scenes tab; a change in the order of the tabs
    // has to be followed here.
    auto* pane = static_cast<ScenesSettingsPane*>(controller.tabs()->pane(2));
    // Just two scenes have a thumbnail file, so 2 is the full count; a pending count of 0 shows
    // that the other requests have been answered.
    ASSERT_TRUE(waitFor([&] { return pictures.keptCount() == 2 && pictures.pendingCount() == 0; }));
    pane->search()->setText(QStringLiteral("lake"));
    const QList<SceneCardView*> cards = pane->cards();
    SceneCardView* aurora = nullptr;
    for (SceneCardView* card : cards) {
        if (card->scene() == SceneID::auroraLake)
            aurora = card;
    }
    ASSERT_NE(aurora, nullptr);
    EXPECT_TRUE(waitFor([&] { return aurora->hasPicture(); }));

    controller.window()->close();
    // Checked without processing events in between: the pictures must be gone by the time close()
    // returns.
    EXPECT_EQ(pictures.keptCount(), 0);
    EXPECT_FALSE(aurora->hasPicture());

    controller.show();
    EXPECT_EQ(pane->search()->text(), QStringLiteral("lake"));
    EXPECT_EQ(pane->cards(), cards);
    // Both scenes with a thumbnail have "Lake" in their title, so the kept filter still shows
    // their cards and the count can reach 2 again.
    EXPECT_TRUE(waitFor([&] { return aurora->hasPicture() && pictures.keptCount() == 2; }));
    controller.window()->close();
}

} // namespace
