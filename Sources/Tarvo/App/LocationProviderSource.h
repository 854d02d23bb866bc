#pragma once

#include "Tarvo/App/LocationSource.h"

#include <QObject>

#include <memory>

class LocationProvider;

// The desktop's location service (one fix, 15 s at most) as the weather
// refresh waits on it.
class LocationProviderSource final : public LocationSource
{
public:
    LocationProviderSource();
    ~LocationProviderSource() override;

    void currentLocation(Callback done) override;

private:
    QObject m_context;
    std::unique_ptr<LocationProvider> m_provider;
};
