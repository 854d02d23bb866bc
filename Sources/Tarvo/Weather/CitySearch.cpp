/*
 * Keeps at most one city search current. search() cancels the previous ticket, hands the lookup to
 * the database thread and has the answer delivered on the main thread. The ticket travels with the
 * work and is checked before the lookup, after it and again before a signal goes out.
 */
#include "Tarvo/Weather/CitySearch.h"

#include "Tarvo/Weather/GeocodingClient.h"

#include <QPointer>

#include <atomic>

// Shared with the database thread: a search that was superseded before its
// turn is skipped there, and one that finishes late is dropped here.
struct CitySearch::Ticket
{
    std::atomic_bool cancelled = false;
};

CitySearch::CitySearch(QObject* parent)
    : QObject(parent)
{
}

CitySearch::~CitySearch()
{
    cancel();
}

void CitySearch::search(const QString& query)
{
    cancel();
    auto ticket = std::make_shared<Ticket>();
    m_ticket = ticket;
    m_pending = true;

    QPointer<CitySearch> self(this);
    auto answer = [self, ticket, query](const QList<City>& cities, const QString& error) {
        if (!self || ticket->cancelled || self->m_ticket != ticket)
            return;
        // Cleared before the signal, so that a slot can start the next search() without its new
        // ticket being wiped here.
        self->m_pending = false;
        self->m_ticket.reset();
        if (error.isEmpty())
            Q_EMIT self->finished(query, cities);
        else
            Q_EMIT self->failed(query, error);
    };

    const QString trimmed = GeocodingClient::trimmedQuery(query);
    if (!GeocodingClient::isSearchable(trimmed)) {
        GeocodingClient::deliverOnMainThread([answer] { answer({}, {}); });
        return;
    }

    GeocodingClient::runOnDatabaseThread([ticket, trimmed, answer] {
        if (ticket->cancelled)
            return;
        QString error;
        const QList<GeocodingClient::Place> places = GeocodingClient::findPlaces(trimmed, &error);
        if (ticket->cancelled)
            return;
        const QList<City> cities = error.isEmpty() ? GeocodingClient::cities(places, trimmed) : QList<City>();
        GeocodingClient::deliverOnMainThread([answer, cities, error] { answer(cities, error); });
    });
}

void CitySearch::cancel()
{
    // The flag must be set before the pointer is dropped: work in flight holds its own share of
    // the ticket and sees the cancellation there.
    if (m_ticket)
        m_ticket->cancelled = true;
    m_ticket.reset();
    m_pending = false;
}
