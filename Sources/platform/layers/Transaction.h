#pragma once

#include <functional>

// Groups layer changes. Nothing in the engine animates implicitly, so a
// transaction only matters for its completion: it runs once every animation
// added while the transaction was open has ended (finished or removed), or
// at commit when none was added. Transactions nest; the completion belongs
// to the innermost open one.
class Transaction
{
public:
    static void begin();
    static void commit();
    // Kept for symmetry with the code that reads as "without implicit
    // animations": there are none, so this does nothing.
    static void setDisableActions(bool disable);
    static void setCompletion(std::function<void()> completion);

    // begin() on construction, commit() on destruction.
    class Scope
    {
    public:
        Scope() { begin(); }
        ~Scope() { commit(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};
