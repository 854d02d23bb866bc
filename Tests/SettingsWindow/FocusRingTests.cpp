// The focus ring of every control of the settings window and of the welcome
// window, in each of its looks (a switch on and off, each segment chosen, a
// tile or card chosen and not), stands out at least 3:1 from what lies
// beside it, as it is seen in its window.
#include "Onboarding/OnboardingHarness.h"
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/SettingsWindow/EffectTileView.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "support/FocusMark.h"
#include "support/Patience.h"
#include "support/ScopedResourceRoot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

// A pixel the focus changes by 3:1 or more belongs to the ring; one it
// changes by less than this is the ring's soft edge; the others are what
// lies around the ring, there with or without the focus.
constexpr qreal untouched = 1.1;

// How the ring stands out from what lies beside it: for every pixel of the
// ring's edge and each side on which it meets no more ring, the contrast
// between the ring there (the best of its pixels across its width, so a
// ring of two colours counts where either stands out) and the first
// untouched pixel on that side (through at most two pixels of the ring's
// soft edge, where the best of those counts, so that the smoothing of a
// curve counts for nothing). `edge` is the contrast reached along 90 % of
// the ring's edge.
struct RingContrast
{
    int pixels = 0;
    qreal edge = 0;
};

RingContrast ringContrast(const QImage& withoutFocus, const QImage& withFocus)
{
    const QImage a = onBackground(withoutFocus);
    const QImage b = onBackground(withFocus);
    RingContrast result;
    if (a.size() != b.size() || a.isNull())
        return result;
    const int w = a.width();
    const int h = a.height();
    std::vector<qreal> change(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            change[size_t(y) * w + x] = FocusRing::contrast(a.pixelColor(x, y), b.pixelColor(x, y));
    }
    const auto at = [&](int x, int y) { return change[size_t(y) * w + x]; };
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    std::vector<qreal> sides;
    const QPoint steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (at(x, y) < 3)
                continue;
            ++result.pixels;
            for (const QPoint& step : steps) {
                // Across the ring, from this pixel inwards: a ring of two
                // colours stands out where either does.
                QList<QColor> across;
                for (int k = 0; k < 4; ++k) {
                    const int rx = x - k * step.x();
                    const int ry = y - k * step.y();
                    if (!inside(rx, ry) || at(rx, ry) < 3)
                        break;
                    across.append(b.pixelColor(rx, ry));
                }
                qreal best = -1;
                for (int k = 1; k <= 3; ++k) {
                    const int px = x + k * step.x();
                    const int py = y + k * step.y();
                    if (!inside(px, py) || at(px, py) >= 3)
                        break;
                    for (const QColor& ring : across)
                        best = std::max(best, FocusRing::contrast(ring, b.pixelColor(px, py)));
                    if (at(px, py) < untouched)
                        break;
                }
                if (best >= 0)
                    sides.push_back(best);
            }
        }
    }
    if (sides.empty())
        return result;
    std::sort(sides.begin(), sides.end());
    result.edge = sides[sides.size() / 10];
    return result;
}

// One control in one look, as measured.
struct Row
{
    std::string control;
    std::string look;
    RingContrast worst;
    std::string where;
    int count = 0;
};

class Table
{
public:
    // Focuses `control` (scrolling it into view), then grabs the part of its
    // window round it without the focus and with it.
    void measure(QWidget* control, const std::string& kind, const std::string& look, const std::string& where)
    {
        QWidget* window = control->window();
        control->setFocus(Qt::TabFocusReason);
        PaneHarness::pass();
        control->clearFocus();
        PaneHarness::pass();
        const QRect region = QRect(control->mapTo(window, QPoint(0, 0)), control->size())
                                 .adjusted(-margin, -margin, margin, margin)
                                 .intersected(window->rect());
        const QImage without = window->grab(region).toImage();
        control->setFocus(Qt::TabFocusReason);
        PaneHarness::pass();
        const QImage with = window->grab(region).toImage();
        const RingContrast measured = ringContrast(without, with);
        EXPECT_GE(measured.edge, 3.0) << kind << ", " << look << " (" << where << "): the ring reaches only "
                                      << measured.edge << ":1 along 90 % of its edge (" << measured.pixels
                                      << " ring pixels)";
        Row& row = m_rows[kind + "|" + look];
        row.control = kind;
        row.look = look;
        if (row.count == 0 || measured.edge < row.worst.edge) {
            row.worst = measured;
            row.where = where;
        }
        ++row.count;
    }

    std::string text() const
    {
        std::ostringstream out;
        out << std::left << std::setw(24) << "control" << std::setw(26) << "look" << std::setw(8) << "seen"
            << std::setw(10) << "ring" << "worst at\n";
        for (const auto& [key, row] : m_rows) {
            std::ostringstream ratio;
            ratio << std::fixed << std::setprecision(1) << row.worst.edge << ":1";
            out << std::left << std::setw(24) << row.control << std::setw(26) << row.look << std::setw(8)
                << row.count << std::setw(10) << ratio.str() << row.where << "\n";
        }
        return out.str();
    }

private:
    static constexpr int margin = 6;
    std::map<std::string, Row> m_rows;
};

std::string nameOf(const QWidget* w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        name = w->property("text").toString();
    if (name.isEmpty())
        name = w->property("placeholderText").toString();
    return name.toStdString();
}

// Every look a control takes, each measured; the control is left as it was.
void measureEveryLook(Table& table, QWidget* w, const std::string& where)
{
    const std::string name = where + ": " + nameOf(w);
    if (auto* toggle = qobject_cast<ActionSwitch*>(w)) {
        const bool was = toggle->isChecked();
        for (const bool on : {false, true}) {
            toggle->setChecked(on);
            table.measure(w, "switch", on ? "on" : "off", name);
        }
        toggle->setChecked(was);
    } else if (auto* segmented = qobject_cast<ActionSegmented*>(w)) {
        const int was = segmented->selected();
        for (int i = 0; i < segmented->count(); ++i) {
            segmented->setSelected(i);
            const std::string look = i == 0 ? "first chosen" : i + 1 == segmented->count() ? "last chosen"
                                                                                              : "middle chosen";
            table.measure(w, "segmented control", look, name);
        }
        segmented->setSelected(was);
    } else if (auto* tile = qobject_cast<EffectTileView*>(w)) {
        const bool was = tile->selected();
        for (const bool chosen : {false, true}) {
            tile->setSelected(chosen);
            table.measure(w, "effect tile", chosen ? "chosen" : "not chosen", name);
        }
        tile->setSelected(was);
    } else if (auto* card = qobject_cast<SceneCardView*>(w)) {
        const bool was = card->isSelected();
        for (const bool chosen : {false, true}) {
            card->setSelected(chosen);
            table.measure(w, "scene card", chosen ? "chosen" : "not chosen", name);
        }
        card->setSelected(was);
    } else if (auto* tab = qobject_cast<QToolButton*>(w)) {
        table.measure(w, "tab", tab->isChecked() ? "chosen" : "not chosen", name);
    } else if (qobject_cast<ActionSlider*>(w)) {
        table.measure(w, "slider", "", name);
    } else if (qobject_cast<QComboBox*>(w)) {
        table.measure(w, "pop-up", "", name);
    } else if (qobject_cast<QLineEdit*>(w)) {
        table.measure(w, "text field", "", name);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        table.measure(w, button->isFlat() ? "link or plain button" : "button", "\"" + nameOf(w) + "\"", name);
    } else {
        table.measure(w, w->metaObject()->className(), nameOf(w), name);
    }
}

} // namespace

TEST(FocusRing, StandsOutFromWhatLiesBesideItOnEveryControlInEveryLook)
{
    ScopedResourceRoot resources(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    Table table;
    {
        PaneHarness h;
        SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
        QWidget* window = controller.window();
        controller.show(SettingsSection::general);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
        SettingsTabView* tabs = controller.tabs();
        for (int index = 0; index < tabs->count(); ++index) {
            controller.show(SettingsWindowController::allSections()[index]);
            // Measured once the cross-fade from the pane before has ended.
            auto* fade = tabs->findChild<QVariantAnimation*>();
            ASSERT_NE(fade, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }, generousWaitMs));
            SettingsPaneViewController* pane = tabs->pane(index);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !tabStops(pane).isEmpty(); }, generousWaitMs));
            const std::string where = tabs->tabButton(index)->text().toStdString();
            measureEveryLook(table, tabs->tabButton(index), "tab bar");
            for (QWidget* stop : tabStops(pane))
                measureEveryLook(table, stop, where);
        }
        window->close();
    }
    {
        Onboarding o;
        o.controller->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(o.window, generousWaitMs));
        OnboardingViewController& v = o.view();
        o.searchAndAnswer(QStringLiteral("Oslo"), {city(QStringLiteral("Oslo"), QStringLiteral("Norway")),
                                                   city(QStringLiteral("Osaka"), QStringLiteral("Japan"))});
        PaneHarness::pass();
        ASSERT_FALSE(v.resultButtons().isEmpty());
        for (QWidget* stop : tabStops(&v))
            measureEveryLook(table, stop, "Welcome");
    }
    std::cout << table.text();
}
