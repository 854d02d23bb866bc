#include "Tarvo/Weather/CityNameIndex.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// Letters that no decomposition takes apart, spelt as people type them
// without the key for them.
QStringView spelling(char16_t c)
{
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
    return c == u'\'' || c == u'\u2019' || c == u'\u02BC' || c == u'`';
}

// How well one folded name matches the folded query: 0 equal, 1 begins
// with it, 2 has a word that begins with it.
std::optional<int> tier(const QString& name, const QString& query)
{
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
            for (const QString& folded : {fold(name), fold(expandAbbreviations(name))}) {
                if (!folded.isEmpty() && !entry.names.contains(folded))
                    entry.names.append(folded);
            }
        }
        for (const QString& region : town.regions) {
            const QString folded = fold(region);
            if (!folded.isEmpty() && !entry.regions.contains(folded))
                entry.regions.append(folded);
        }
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
        if (c.category() == QChar::Mark_NonSpacing || isApostrophe(c.unicode()))
            continue;
        if (c.isSpace() || c.isPunct() || c.isSymbol()) {
            gap = true;
            continue;
        }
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

QList<int> CityNameIndex::search(const QString& query, int limit) const
{
    // "Paris, Texas": the name, then the places it must lie in.
    QStringList parts = query.split(QLatin1Char(','));
    const QString typed = parts.takeFirst();
    const QString name = fold(typed);
    // "St. Petersburg" is searched as typed and spelt out.
    QString spelt = fold(expandAbbreviations(typed));
    if (spelt == name)
        spelt.clear();
    QStringList within;
    for (const QString& part : std::as_const(parts)) {
        const QString folded = fold(part);
        if (!folded.isEmpty())
            within.append(folded);
    }
    if (name.isEmpty() || limit <= 0)
        return {};

    struct Hit
    {
        int tier;
        quint32 population;
        int index;
    };
    QList<Hit> hits;
    for (qsizetype i = 0; i < m_towns.size(); ++i) {
        const Entry& town = m_towns[i];
        std::optional<int> best;
        for (const QString& candidate : town.names) {
            if (const std::optional<int> t = tier(candidate, name); t && (!best || *t < *best))
                best = t;
            if (spelt.isEmpty())
                continue;
            if (const std::optional<int> t = tier(candidate, spelt); t && (!best || *t < *best))
                best = t;
        }
        if (!best)
            continue;
        const bool inside = std::all_of(within.begin(), within.end(),
                                        [&](const QString& part) { return regionMatches(town.regions, part); });
        if (inside)
            hits.append({*best, town.population, int(i)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.tier != b.tier ? a.tier < b.tier : a.population > b.population;
    });
    QList<int> result;
    for (qsizetype i = 0; i < hits.size() && i < limit; ++i)
        result.append(hits[i].index);
    return result;
}
