#pragma once

#include <QString>

#include <functional>
#include <optional>

// One location fix for the weather refresh.
class LocationSource
{
public:
    struct Fix
    {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    struct Failure
    {
        enum Kind { denied, unavailable, timedOut, cancelled };
        Kind kind = unavailable;
        QString message;
    };

    // A fix, or why there is none.
    struct Result
    {
        std::optional<Fix> fix;
        Failure failure;
    };

    using Callback = std::function<void(const Result&)>;

    virtual ~LocationSource() = default;

    // Asks for one fix; `done` runs exactly once, on the main thread, unless
    // cancel() comes first. The default has no location service.
    virtual void currentLocation(Callback done)
    {
        done(Result{std::nullopt, {Failure::unavailable, QStringLiteral("Your location could not be determined right now.")}});
    }

    // Ends a pending request; its callback may still run (as cancelled) or
    // not at all.
    virtual void cancel() {}
};
