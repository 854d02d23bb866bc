#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The search over the towns' names as people type them: accents and case
// do not matter on either side ("zurich" finds Zürich, "Zürich" finds
// Zurich), the German ue, oe and ae stand for ü, ö and ä ("Muenchen" finds
// München), a town answers to every name it is given (the database's own and
// every other name it holds for the town), the usual abbreviations are
// spelt out on both sides ("St. Petersburg" is also "Saint Petersburg", "Ft."
// "Fort"), and a trailing ", Country" or ", State" narrows the towns to those
// whose country or state begins so. A state's code narrows too, and may
// follow the name without the comma ("Los Angeles CA", "Washington, DC").
class CityNameIndex
{
public:
    struct Town
    {
        QStringList names;   // every name the town answers to
        QStringList regions; // its state and country names and country code
        quint32 population = 0;
        // Its state's code where people write it after the name, comma or
        // not ("DC", "CA"); empty where they do not.
        QString stateCode = {};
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

    // "München" spelt as German is typed without the keys for ü, ö and ä:
    // "Muenchen"; the text as it was when it has none of them.
    static QString spellUmlauts(const QString& text);

    // Positions in the list given of the towns that match, best first: a
    // name equal to the query, then a name that begins with it, then a name
    // with a word that begins with it; the more populous first within each.
    // The text is read as typed first, then with its last word as a state's
    // code ("Paris TX"), then with its commas as part of the name ("Frankfurt,
    // Oder", "Washington, D.C."); a town found by an earlier reading comes
    // before one found only by a later one.
    QList<int> search(const QString& query, int limit) const;

    bool isEmpty() const { return m_towns.isEmpty(); }

private:
    struct Entry
    {
        QStringList names;
        QStringList regions;
        quint32 population = 0;
        QString stateCode = {};
    };

    QList<Entry> m_towns;
    // Every state code a town has, folded.
    QSet<QString> m_stateCodes;
};
