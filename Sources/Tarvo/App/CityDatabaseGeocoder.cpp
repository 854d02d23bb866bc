/*
 * Passes each lookup to GeocodingClient with a privately owned QObject as its context; cancel()
 * replaces that object, so the next lookup starts with a fresh one.
 */
#include "Tarvo/App/CityDatabaseGeocoder.h"

#include "Tarvo/Weather/GeocodingClient.h"

CityDatabaseGeocoder::CityDatabaseGeocoder()
    : m_context(std::make_unique<QObject>())
{
}

CityDatabaseGeocoder::~CityDatabaseGeocoder() = default;

void CityDatabaseGeocoder::cityName(double latitude, double longitude, Callback done)
{
    GeocodingClient::cityName(latitude, longitude, m_context.get(), std::move(done));
}

void CityDatabaseGeocoder::cancel()
{
    // The answers are delivered only while their context lives.
    m_context = std::make_unique<QObject>();
}
