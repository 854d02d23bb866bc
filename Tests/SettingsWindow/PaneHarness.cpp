/*
 * Delivers posted events by hand and finds controls by what they show, so pane tests can change
 * settings and inspect widgets without a running event loop.
 */
#include "SettingsWindow/PaneHarness.h"

#include <QEvent>

void PaneHarness::pass()
{
    QCoreApplication::sendPostedEvents();
    // Outside a running event loop the plain call above leaves deleteLater() objects alive; naming
    // the type deletes them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PaneHarness::changeElsewhere(const std::function<void(SettingsData&)>& edit)
{
    harness.settings->update(edit);
    pass();
}

StoreCounter::StoreCounter(SettingsStore& store)
{
    link = QObject::connect(&store, &SettingsStore::dataChanged, [this] { ++stores; });
}

#include "Tarvo/Kit/ActionSwitch.h"

#include <QLabel>
#include <QScrollBar>

ActionSwitch* switchTitled(QWidget* root, const QString& title)
{
    for (ActionSwitch* s : root->findChildren<ActionSwitch*>()) {
        QWidget* row = s->parentWidget();
        // The title must be a sibling of the switch; a label nested deeper in the row does not
        // match.
        for (QLabel* label : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->text() == title)
                return s;
        }
    }
    return nullptr;
}

QLabel* labelWithText(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

SettingsData flipped(SettingsData data, bool SettingsData::*field)
{
    data.*field = !(data.*field);
    return data;
}

QList<QWidget*> tabStops(QWidget* root)
{
    QList<QWidget*> stops;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isVisibleTo() answers for a window not yet shown too. A widget with a focus proxy is
        // left out because the proxy takes the focus in its place.
        if (w->isVisibleTo(root->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && !qobject_cast<QScrollBar*>(w) && !w->focusProxy())
            stops.append(w);
    }
    return stops;
}
