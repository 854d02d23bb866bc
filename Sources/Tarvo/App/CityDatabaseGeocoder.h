#pragma once

#include "Tarvo/App/Geocoder.h"

#include <QObject>

#include <memory>

// The place name for a location fix from the offline city database.
class CityDatabaseGeocoder final : public Geocoder
{
public:
    CityDatabaseGeocoder();
    ~CityDatabaseGeocoder() override;

    void cityName(double latitude, double longitude, Callback done) override;
    // A superseded lookup is dropped unanswered.
    void cancel() override;

private:
    std::unique_ptr<QObject> m_context;
};
