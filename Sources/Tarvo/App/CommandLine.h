#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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
    // then end with `exitCode`; no exit code: start the application.
    struct Outcome
    {
        std::optional<int> exitCode;
        QString output;
        QString error;
    };

    static const QList<Switch>& switches();
    // The usage text --help prints.
    static QString usage();
    // Checks `arguments` (the program name first). The display options every
    // Qt application accepts (-display, -platform, ...) pass through.
    static Outcome check(const QStringList& arguments);

    static constexpr int usageErrorExit = 2;
};
