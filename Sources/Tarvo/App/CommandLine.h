#pragma once

#include "Tarvo/App/SettingsSection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore;

// The switches Tarvo takes, in one table, and the check of a command line
// against it before anything starts. The usage text is made from the same
// table, so a new switch shows in --help once it is listed here.
class CommandLine
{
public:
    struct Switch
    {
        QString name;      // without the leading dashes
        QString valueName; // empty: the switch takes no value
        QString description;
    };

    // What a check decided: print `output` on stdout and `error` on stderr,
    // then end with `exitCode`; no exit code: start the application, or hand
    // `switches` to the Tarvo that already runs.
    struct Outcome
    {
        std::optional<int> exitCode;
        QString output;
        QString error;
        // Tarvo's own switches as "--name" (and its value), each once, in
        // the order they first appear, with the value it first had: what
        // decides every switch, without the display options Qt takes.
        QStringList switches;
    };

    static const QList<Switch>& switches();
    // The usage text --help prints.
    static QString usage();
    // Checks `arguments` (the program name first). The display options every
    // Qt application accepts (-display, -platform, ...) pass through. A
    // value Tarvo cannot use (an effect it does not know, a tab it does not
    // have) is refused like an unknown switch.
    static Outcome check(const QStringList& arguments);

    // The settings tab a "--settings-tab" value names: a decimal integer
    // (optional sign) from 0 to tabCount - 1.
    static constexpr int tabCount = int(settingsSectionTitles.size());
    static std::optional<int> tabNumber(const QString& text);
    // The tabs' names, in order (settingsSectionTitles).
    static const QStringList& tabNames();

    // The launch switches that change settings, in this order, each stored
    // through `store` like a change made in the settings window (a later one
    // wins): "--skip-onboarding" marks the welcome done, "--force-onboarding"
    // undoes that, "--snow" pins snow, and the first "--effect" pins the
    // effect after it when that is an effect identifier. `switches` leave out
    // the program name.
    static void applyLaunchSwitches(const QStringList& switches, SettingsStore& store);

    static constexpr int usageErrorExit = 2;
};
