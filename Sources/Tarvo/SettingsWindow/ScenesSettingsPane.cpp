/*
 * Filters the scenes into a grid of cards and stores the one picked. A change of category or
 * search text runs updateResults(), which discards the old cards, makes new ones and marks the
 * current scene. A click on a card runs select(), which marks it, writes the scene through
 * change() and has the model apply it. Scene changes made elsewhere come back through
 * followSettings() to updateSelection().
 */
#include "Tarvo/SettingsWindow/ScenesSettingsPane.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/PopUpButton.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/SettingsWindow/SceneSearch.h"
#include "Tarvo/SettingsWindow/SettingsFollow.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <initializer_list>
#include <optional>

// m_resultsLayout is built from m_results, so m_results must stay declared before it in the class:
// members are initialised in declaration order, whatever the order of this list.
ScenesSettingsPane::ScenesSettingsPane(AppModel& model, SceneCardPictures& pictures, QWidget* parent)
    : SettingsPaneViewController(model, parent)
    , m_pictures(pictures)
    , m_categoryPicker(new PopUpButton)
    , m_search(new QLineEdit)
    , m_resultLabel(makeLabel(QString(), 11, Palette::secondary()))
    , m_results(new QWidget)
    , m_resultsLayout(new QVBoxLayout(m_results))
{
    // Owned by the pane until the first show places them in their rows.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_categoryPicker, m_search, m_resultLabel, m_results})
        widget->setParent(this);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(0);
}

void ScenesSettingsPane::buildContent()
{
    addHeader(QStringLiteral("Scenes"), QStringLiteral("Choose a backdrop from seven collections. The weather moves; "
                                                       "your artwork stays the same."));

    // This entry takes index 0, which shifts the categories by one; updateResults() subtracts it
    // again.
    m_categoryPicker->addItem(QStringLiteral("All categories"));
    for (SceneCategory category : SceneCategory::allCases())
        m_categoryPicker->addItem(category.title());
    m_categoryPicker->setCurrentIndex(0);
    m_categoryPicker->setAccessibleName(QStringLiteral("Filter by category"));
    m_categoryPicker->setFont(KitFont::system(12));
    // activated comes from a user's choice, not from setCurrentIndex(), so code that sets the
    // index must call updateResults() itself. The search field's textChanged also fires for
    // setText().
    connect(m_categoryPicker, &QComboBox::activated, this, &ScenesSettingsPane::updateResults);

    m_search->setPlaceholderText(QStringLiteral("Search scenes"));
    m_search->setAccessibleName(QStringLiteral("Search scenes"));
    m_search->setClearButtonEnabled(true);
    styleSearchField(m_search);
    m_search->setFont(KitFont::system(12));
    m_search->setFixedWidth(210);
    connect(m_search, &QLineEdit::textChanged, this, &ScenesSettingsPane::updateResults);

    m_resultLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* filters = new QWidget;
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_categoryPicker);
    row->addWidget(m_search);
    row->addStretch(1);
    row->addWidget(m_resultLabel);
    addFullWidth(filters);

    addFullWidth(m_results);
    addFootnote(QStringLiteral("Tip: choose “My wallpaper” in General to keep your own desktop and let the weather "
                               "fall over it."));

    // Fills the grid now, so the cards exist when the first followed value arrives one loop pass
    // later.
    updateResults();

    QPointer<ScenesSettingsPane> self(this);
    followSettings(
        settings(), this, [](const SettingsData& d) { return d.scene; },
        [self](SceneID scene) {
            if (self)
                self->updateSelection(scene);
        });
}

void ScenesSettingsPane::updateResults()
{
    const QList<SceneCategory>& categories = SceneCategory::allCases();
    const int index = m_categoryPicker->currentIndex();
    std::optional<SceneCategory> category;
    // Index 0 and the -1 of an empty selection leave the category unset, which lets every category
    // pass; index 1 gives categories[0].
    if (index >= 1 && index <= categories.size())
        category = categories[index - 1];
    // Trimmed, so a query of spaces counts as empty and matches every title.
    const QString query = m_search->text().trimmed();

    QList<SceneID> passing;
    for (SceneID scene : SceneID::allCases()) {
        if ((!category || scene.category() == *category) && SceneSearch::matches(scene.title(), query))
            passing.append(scene);
    }
    m_resultLabel->setText(QStringLiteral("%1 of %2 scenes").arg(passing.size()).arg(SceneID::allCases().size()));

    // Thirty-five new cards per keystroke: drawn once, when all are in place.
    m_results->setUpdatesEnabled(false);
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // old grid or label is hidden at once, because deleteLater() keeps it alive until control
    // returns to the event loop.
    while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // Drops the pointers only; the old cards are children of the old grid and go with it.
    m_cards.clear();

    QPointer<ScenesSettingsPane> self(this);
    for (SceneID scene : passing) {
        // Made without a parent; adding them to the grid's layout below makes the grid their
        // owner.
        m_cards.append(new SceneCardView(scene, m_pictures, [self, scene] {
            if (self)
                self->select(scene);
        }));
    }
    // New cards start unchecked, and followSettings() skips a repeated scene, so without this call
    // a new filter would leave the current scene unmarked.
    updateSelection(settings().data().scene);

    if (m_cards.isEmpty()) {
        QLabel* none = makeLabel(QStringLiteral("No scenes match your filters."), 12, Palette::secondary());
        m_resultsLayout->addWidget(none);
    } else {
        auto* grid = new QWidget;
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setHorizontalSpacing(10);
        layout->setVerticalSpacing(10);
        // Fills row by row: with 4 columns, card 5 lands in row 1, column 1, counted from 0.
        for (int i = 0; i < m_cards.size(); ++i)
            layout->addWidget(m_cards[i], i / columns, i % columns);
        // A short last row keeps the columns of the full ones.
        for (int c = 0; c < columns; ++c)
            layout->setColumnMinimumWidth(c, SceneCardView::cardWidth);
        // Centred in the column: the same margin on either side at every
        // width of the window.
        m_resultsLayout->addWidget(grid, 0, Qt::AlignHCenter);
    }
    m_results->setUpdatesEnabled(true);
}

void ScenesSettingsPane::updateSelection(SceneID scene)
{
    for (SceneCardView* card : std::as_const(m_cards))
        card->setSelected(card->scene() == scene);
}

void ScenesSettingsPane::select(SceneID scene)
{
    // The click itself leaves the check alone, so the mark is set here, ahead of the store's
    // announcement. Picking the current scene again ends at the test below, with nothing written
    // or applied.
    updateSelection(scene);
    if (settings().data().scene == scene)
        return;
    change([scene](SettingsData& d) { d.scene = scene; });
    model().applyAll(true);
}
