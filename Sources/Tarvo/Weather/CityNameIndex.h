#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The search over the towns' names as people type them: accents and case
// do not matter on either side ("zurich" finds Zürich, "Zürich" finds
// Zurich), a town answers to every name it is given (the database's own and
// every other name it holds for the town), the usual abbreviations are
// spelt out on both sides ("St. Petersburg" is also "Saint Petersburg", "Ft."
// "Fort"), and a trailing ", Country" or ", State" narrows the towns to those
// whose country or state begins so.
class CityNameIndex
{
public:
    struct Town
    {
        QStringList names;   // every name the town answers to
        QStringList regions; // its state and country names and country code
        quint32 population = 0;
    };

    CityNameIndex() = default;
    explicit CityNameIndex(const QList<Town>& towns);

    // Lower case without accents, marks or apostrophes, every run of
    // punctuation and space one space: the form both sides are compared in.
    static QString fold(const QString& text);
    // "St.", "Ste.", "Ft." and "Mt." (with or without the point, as whole
    // words followed by another, or joined to it by a hyphen as in
    // "Ste-Foy") spelt out: Saint, Sainte, Fort, Mount.
    static QString expandAbbreviations(const QString& text);

    // Positions in the list given of the towns that match, best first: a
    // name equal to the query, then a name that begins with it, then a name
    // with a word that begins with it; the more populous first within each.
    QList<int> search(const QString& query, int limit) const;

    bool isEmpty() const { return m_towns.isEmpty(); }

private:
    struct Entry
    {
        QStringList names;
        QStringList regions;
        quint32 population = 0;
    };

    QList<Entry> m_towns;
};
