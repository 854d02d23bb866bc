#pragma once

#include <QString>

// Whether an X display can be reached at all, asked before the application
// object exists (Qt ends the process when it cannot connect to one).
class X11DisplayCheck
{
public:
    X11DisplayCheck() = delete;

    // True when a connection to `name` (empty: $DISPLAY) opens; false, with
    // `reason` saying why in a few words, when it does not.
    static bool reachable(const QString& name, QString* reason = nullptr);
};
