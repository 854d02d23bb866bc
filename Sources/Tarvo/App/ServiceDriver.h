#pragma once

// A background service the model starts once and otherwise leaves alone (the
// promotion store, the update checker). The default does nothing.
class ServiceDriver
{
public:
    virtual ~ServiceDriver() = default;

    virtual void start() {}
};
