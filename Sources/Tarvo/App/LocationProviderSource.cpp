/*
 * Passes a location request to LocationProvider and translates the answer into LocationSource's
 * terms: a coordinate becomes a Fix, an error a Failure with its text, and a result with neither a
 * cancelled Failure.
 */
#include "Tarvo/App/LocationProviderSource.h"

#include "Tarvo/Weather/LocationProvider.h"

LocationProviderSource::LocationProviderSource()
    : m_provider(std::make_unique<LocationProvider>())
{
}

LocationProviderSource::~LocationProviderSource() = default;

void LocationProviderSource::currentLocation(Callback done)
{
    m_provider->currentLocation(&m_context, [done = std::move(done)](const LocationProvider::Result& result) {
        if (result.coordinate) {
            done(Result{Fix{result.coordinate->latitude(), result.coordinate->longitude()}, {}});
            return;
        }
        if (!result.error) {
            done(Result{std::nullopt, {Failure::cancelled, {}}});
            return;
        }
        // Errors other than denied and timedOut stay unavailable; the provider's own description
        // goes along with each kind.
        Failure::Kind kind = Failure::unavailable;
        if (result.error->value() == LocationProvider::LocationError::denied)
            kind = Failure::denied;
        else if (result.error->value() == LocationProvider::LocationError::timedOut)
            kind = Failure::timedOut;
        done(Result{std::nullopt, {kind, result.error->errorDescription()}});
    });
}
