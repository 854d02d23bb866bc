/*
 * Matches typed place names against a list of towns by comparing folded text with folded text. The
 * constructor folds each town's names, in several spellings, and its regions into an entry.
 * search() folds the query the same way, builds up to three readings of it, tries them in order on
 * each entry and sorts the hits. Both sides must go through fold(), because tier() and
 * regionMatches() compare plain characters and take a single space as the start of a word. Entries
 * keep the order of the list given, since search() answers with positions in it.
 */
#include "Tarvo/Weather/CityNameIndex.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// Letters that no decomposition takes apart, spelt as people type them
// without the key for them.
QStringView spelling(char16_t c)
{
    // Both cases are listed because fold() asks before it folds case. An empty view means there is
    // no special spelling, and the caller then folds the letter itself.
    switch (c) {
    case u'ß':
    case u'ẞ':
        return u"ss";
    case u'ø':
    case u'Ø':
        return u"o";
    case u'ł':
    case u'Ł':
        return u"l";
    case u'đ':
    case u'Đ':
    case u'ð':
    case u'Ð':
        return u"d";
    case u'æ':
    case u'Æ':
        return u"ae";
    case u'œ':
    case u'Œ':
        return u"oe";
    case u'ı':
        return u"i";
    case u'þ':
    case u'Þ':
        return u"th";
    default:
        return {};
    }
}

bool isApostrophe(char16_t c)
{
    // fold() drops these instead of making a gap, so "L'Aquila" becomes the one word "laquila".
    return c == u'\'' || c == u'\u2019' || c == u'\u02BC' || c == u'`';
}

// How well one folded name matches the folded query: 0 equal, 1 begins
// with it, 2 has a word that begins with it.
std::optional<int> tier(const QString& name, const QString& query)
{
    // Folded text has single spaces between words, so a space before the query marks a word start:
    // "york" gives 2 for "new york", while "ork" gives nothing.
    if (!name.startsWith(query))
        return name.contains(QLatin1Char(' ') + query) ? std::optional<int>(2) : std::nullopt;
    return name.size() == query.size() ? 0 : 1;
}

bool regionMatches(const QStringList& regions, const QString& part)
{
    return std::any_of(regions.begin(), regions.end(), [&](const QString& region) {
        return region.startsWith(part) || region.contains(QLatin1Char(' ') + part);
    });
}

} // namespace

CityNameIndex::CityNameIndex(const QList<Town>& towns)
{
    m_towns.reserve(towns.size());
    for (const Town& town : towns) {
        Entry entry;
        entry.population = town.population;
        for (const QString& name : town.names) {
            const QString spelt = expandAbbreviations(name);
            for (const QString& folded :
                 {fold(name), fold(spelt), fold(spellUmlauts(name)), fold(spellUmlauts(spelt))}) {
                // The four spellings often coincide, so repeats are dropped: "Münster" keeps just
                // "munster" and "muenster".
                if (!folded.isEmpty() && !entry.names.contains(folded))
                    entry.names.append(folded);
            }
        }
        entry.stateCode = fold(town.stateCode);
        QStringList regions = town.regions;
        regions.append(town.stateCode);
        for (const QString& region : std::as_const(regions)) {
            const QString folded = fold(region);
            if (!folded.isEmpty() && !entry.regions.contains(folded))
                entry.regions.append(folded);
        }
        if (!entry.stateCode.isEmpty())
            m_stateCodes.insert(entry.stateCode);
        // Appended even when no name survived folding, so that positions here stay those of the
        // list given.
        m_towns.append(entry);
    }
}

QString CityNameIndex::fold(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool gap = false;
    for (const QChar c : decomposed) {
        // The decomposition has split "é" into "e" and a mark, which is dropped here. Apostrophes
        // must be caught before the punctuation test, which would turn them into a gap.
        if (c.category() == QChar::Mark_NonSpacing || isApostrophe(c.unicode()))
            continue;
        if (c.isSpace() || c.isPunct() || c.isSymbol()) {
            gap = true;
            continue;
        }
        // The space is written only once a further character follows, so the result has none at
        // either end and never two in a row.
        if (gap && !folded.isEmpty())
            folded += QLatin1Char(' ');
        gap = false;
        const QStringView spelt = spelling(c.unicode());
        if (!spelt.isEmpty())
            folded += spelt;
        else
            folded += c.toCaseFolded();
    }
    return folded;
}

QString CityNameIndex::expandAbbreviations(const QString& text)
{
    // The look-behind leaves the "st" of "East Ham" alone, and the look-ahead leaves a closing
    // "St" as typed, since it needs a word after it. The separator belongs to the match, so
    // "St.Gallen" also becomes "Saint Gallen".
    static const QRegularExpression abbreviation(
        QStringLiteral("(?<![\\p{L}\\p{N}])(St|Ste|Ft|Mt)(\\.?-|\\.\\s*|\\s+)(?=[\\p{L}\\p{N}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (!text.contains(abbreviation))
        return text;
    QString spelt;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = abbreviation.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString word = match.captured(1).toLower();
        spelt += text.mid(from, match.capturedStart() - from);
        spelt += word == u"st" ? QStringLiteral("Saint")
            : word == u"ste"   ? QStringLiteral("Sainte")
            : word == u"ft"    ? QStringLiteral("Fort")
                               : QStringLiteral("Mount");
        // "Ste-Foy" is spelt "Sainte-Foy", as the French names are written.
        spelt += match.captured(2).endsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char(' ');
        from = match.capturedEnd();
    }
    return spelt + text.mid(from);
}

QString CityNameIndex::spellUmlauts(const QString& text)
{
    // Composing first turns a "u" with a separate diaeresis into the one character tested below.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString spelt;
    spelt.reserve(composed.size() + 4);
    bool changed = false;
    for (const QChar c : composed) {
        const char16_t u = c.unicode();
        const char16_t vowel = (u == u'ä' || u == u'Ä') ? u'a'
            : (u == u'ö' || u == u'Ö')                  ? u'o'
            : (u == u'ü' || u == u'Ü')                  ? u'u'
                                                        : 0;
        if (!vowel) {
            spelt += c;
            continue;
        }
        changed = true;
        spelt += c.isUpper() ? QChar(vowel).toUpper() : QChar(vowel);
        spelt += QLatin1Char('e');
    }
    return changed ? spelt : text;
}

namespace {

// One way of reading what was typed: the name, spelt out when that differs
// ("St. Petersburg"), the places it must lie in, and the state code it must
// have (none when empty).
struct Reading
{
    QString name;
    QString spelt;
    QStringList within;
    QString stateCode;
};

QString withoutLastWord(const QString& folded)
{
    const qsizetype gap = folded.lastIndexOf(QLatin1Char(' '));
    return gap < 0 ? QString() : folded.left(gap);
}

} // namespace

QList<int> CityNameIndex::search(const QString& query, int limit) const
{
    // "Paris, Texas": the name, then the places it must lie in.
    QStringList parts = query.split(QLatin1Char(','));
    const QString typed = parts.takeFirst();
    Reading asTyped{fold(typed), fold(expandAbbreviations(typed)), {}, {}};
    for (const QString& part : std::as_const(parts)) {
        const QString folded = fold(part);
        if (!folded.isEmpty())
            asTyped.within.append(folded);
    }
    // An empty name would be a prefix of every town name, so a query such as ", Texas" finds
    // nothing.
    if (asTyped.name.isEmpty() || limit <= 0)
        return {};

    QList<Reading> readings{asTyped};
    // "Los Angeles CA": a state's code after the name without a comma.
    const QString lastWord = asTyped.name.mid(asTyped.name.lastIndexOf(QLatin1Char(' ')) + 1);
    // A code standing alone remains a name. An abbreviation is expanded only before another word,
    // so the last word is the same in both spellings and can be cut from each: with "mo" a known
    // code, "St Louis MO" leaves "st louis" and "saint louis".
    if (lastWord != asTyped.name && m_stateCodes.contains(lastWord))
        readings.append({withoutLastWord(asTyped.name), withoutLastWord(asTyped.spelt), asTyped.within, lastWord});
    // "Washington, D.C.": the commas belong to the name.
    if (!parts.isEmpty())
        readings.append({fold(query), fold(expandAbbreviations(query)), {}, {}});
    // Spelt out only where that differs from the name as typed.
    for (Reading& reading : readings) {
        if (reading.spelt == reading.name)
            reading.spelt.clear();
    }

    struct Hit
    {
        int reading;
        int tier;
        quint32 population;
        int index;
    };
    QList<Hit> hits;
    for (qsizetype i = 0; i < m_towns.size(); ++i) {
        const Entry& town = m_towns[i];
        for (qsizetype r = 0; r < readings.size(); ++r) {
            const Reading& reading = readings[r];
            if (!reading.stateCode.isEmpty() && town.stateCode != reading.stateCode)
                continue;
            std::optional<int> best;
            for (const QString& candidate : town.names) {
                for (const QString* name : {&reading.name, &reading.spelt}) {
                    if (name->isEmpty())
                        continue;
                    if (const std::optional<int> t = tier(candidate, *name); t && (!best || *t < *best))
                        best = t;
                }
            }
            if (!best)
                continue;
            // Each part may match a different region, as in "Paris, Texas, United States"; with no
            // parts this is true.
            const bool inside = std::all_of(reading.within.begin(), reading.within.end(),
                                            [&](const QString& part) { return regionMatches(town.regions, part); });
            if (inside) {
                hits.append({int(r), *best, town.population, int(i)});
                // The earliest reading that fits claims the town, so a town appears at most once
                // in the result.
                break;
            }
        }
    }
    // Reading outranks tier and tier outranks population: a village named exactly as typed comes
    // before a city whose name merely begins so. Equal hits keep the list's order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.reading != b.reading)
            return a.reading < b.reading;
        return a.tier != b.tier ? a.tier < b.tier : a.population > b.population;
    });
    QList<int> result;
    for (qsizetype i = 0; i < hits.size() && i < limit; ++i)
        result.append(hits[i].index);
    return result;
}
