#pragma once

#include "core/City.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The city search behind one search field. Each search() supersedes the one
// before it: only the newest query ever answers, so a slow early search can
// never overwrite the list of a later one. Answers arrive on the main thread.
class CitySearch : public QObject
{
    Q_OBJECT

public:
    explicit CitySearch(QObject* parent = nullptr);
    ~CitySearch() override;

    // Starts a search for the text as typed. A query too short to search
    // answers with an empty list, without touching the database.
    void search(const QString& query);
    // Drops the search in flight, if any; it will not answer.
    void cancel();
    bool isSearching() const { return m_pending; }

Q_SIGNALS:
    // At most GeocodingClient::maximumResults cities, best first.
    void finished(const QString& query, const QList<City>& cities);
    // The database failed; message is its own text.
    void failed(const QString& query, const QString& message);

private:
    struct Ticket;

    std::shared_ptr<Ticket> m_ticket;
    bool m_pending = false;
};
