#pragma once

#include "Tarvo/Model/SettingsStore.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

// Follows one value of the settings record on the main loop, the way the
// panes watch for changes made elsewhere: the current value is delivered one
// loop pass after subscribing, then the value of every announced record, each
// one pass after its announcement. With `dropRepeats`, a value equal to the
// one delivered last is skipped. The link ends with `context`.
template <typename Field, typename Apply>
void followSettings(SettingsStore& store, QObject* context, Field field, Apply apply, bool dropRepeats = true)
{
    using Value = std::decay_t<decltype(field(store.data()))>;
    auto last = std::make_shared<std::optional<Value>>();
    auto deliver = [last, field, apply, dropRepeats](const SettingsData& data) {
        Value value = field(data);
        if (dropRepeats && last->has_value() && **last == value)
            return;
        *last = value;
        apply(value);
    };
    QObject::connect(&store, &SettingsStore::dataChanged, context, deliver, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        context, [deliver, current = store.data()] { deliver(current); }, Qt::QueuedConnection);
}
