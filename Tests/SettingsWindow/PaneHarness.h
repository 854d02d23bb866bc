#pragma once

#include "App/Fakes.h"

#include "Tarvo/Model/SettingsStore.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

// A model over fakes for the panes: the debounced apply never runs unless
// the test moves the fake scheduler, so every overlay apply counted is an
// immediate one.
struct PaneHarness
{
    ModelHarness harness;

    explicit PaneHarness(const SettingsData& data = {}) { harness.make(data); }

    AppModel& model() { return *harness.model; }
    SettingsStore& settings() { return *harness.settings; }
    const SettingsData& data() { return harness.settings->data(); }
    int immediateApplies() const { return harness.overlay->applies; }

    // One pass of the main loop: queued deliveries and deferred deletes.
    static void pass();
    // Stores a change as another screen (the menu) would, then one pass.
    void changeElsewhere(const std::function<void(SettingsData&)>& edit);
};

// Counts the stores of the settings record.
struct StoreCounter
{
    explicit StoreCounter(SettingsStore& store);
    int stores = 0;
    QMetaObject::Connection link;
    ~StoreCounter() { QObject::disconnect(link); }
};

class ActionSwitch;
class QLabel;

// The switch of the toggle row titled `title` under `root`.
ActionSwitch* switchTitled(QWidget* root, const QString& title);
// The label under `root` showing exactly `text`, if any.
QLabel* labelWithText(QWidget* root, const QString& text);
// The controls Tab should stop at under `root`: shown, enabled and taking
// the focus from Tab.
QList<QWidget*> tabStops(QWidget* root);
// The record with one Bool field flipped.
SettingsData flipped(SettingsData data, bool SettingsData::*field);
