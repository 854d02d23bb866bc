/*
 * Checks how town names typed by people are matched against a list of towns, and how translated
 * names are picked out of a gettext catalogue. Most tests are tables: a text goes through one
 * static step (folding, abbreviations or umlauts) or through a search on an index built from a
 * small town list, and a failing row prints its text. Expected search results are positions in
 * that test's town list, best match first, so reordering or inserting towns changes the expected
 * numbers. The catalogue test builds its files in memory with a helper, so that it can also cut
 * them short.
 */
#include "Tarvo/Weather/CityNameIndex.h"
#include "Tarvo/Weather/MessageCatalog.h"

#include <QtEndian>

#include <gtest/gtest.h>

// Folding gives both sides of a comparison one form. Dropping combining marks is not enough for
// it: ł and ø have no decomposition in Unicode and ß turns into two letters. A hyphen becomes a
// space but an apostrophe vanishes, so "Saint-Denis" is two words and "L'Aquila" one. Outer spaces
// go, which leaves " - " empty, while other scripts keep their letters.
TEST(CityNameIndex, FoldsAccentsCaseAndPunctuation)
{
    const struct
    {
        const char* text;
        const char* folded;
    } rows[] = {
        {"Zürich", "zurich"},
        {"ZURICH", "zurich"},
        {"München", "munchen"},
        {"Kraków", "krakow"},
        {"Łódź", "lodz"},
        {"Malmö", "malmo"},
        {"Reykjavík", "reykjavik"},
        {"Tromsø", "tromso"},
        {"Straße", "strasse"},
        {"İstanbul", "istanbul"},
        {"São Paulo", "sao paulo"},
        {"  Saint-Denis ", "saint denis"},
        {"St. Louis", "st louis"},
        {"L'Aquila", "laquila"},
        {"Москва", "москва"},
        {"Αθήνα", "αθηνα"},
        {"東京", "東京"},
        {"", ""},
        {" - ", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CityNameIndex::fold(QString::fromUtf8(row.text)), QString::fromUtf8(row.folded)) << row.text;
}

TEST(CityNameIndex, FindsEveryNameAndNarrowsByRegion)
{
    // A town has its names, then region, country and country code, then its population, which
    // orders matches of equal rank.
    const QList<CityNameIndex::Town> towns = {
        {{"Paris"}, {"Île-de-France", "France", "FR"}, 2'100'000},
        {{"Paris"}, {"Texas", "United States of America", "US"}, 25'000},
        {{"Cormeilles-en-Parisis"}, {"Île-de-France", "France", "FR"}, 22'000},
        {{"Zurich", "Zürich"}, {"Canton of Zurich", "Switzerland", "CH"}, 340'000},
        {{"Moscow", "Москва"}, {"Moscow", "Russia", "RU"}, 10'000'000},
        {{"Tokyo", "東京都"}, {"Tokyo", "Japan", "JP"}, 8'000'000},
        {{"Helsinki"}, {"Uusimaa", "Finland", "FI"}, 560'000},
        {{"Parisot"}, {"Occitanie", "France", "FR"}, 15'000},
    };
    const CityNameIndex index(towns);
    const struct
    {
        const char* query;
        QList<int> found;
    } rows[] = {
        {"paris", {0, 1, 7, 2}},  // equal names first, by population
        {"PARÍS", {0, 1, 7, 2}},
        {"Paris, Texas", {1}},
        {"paris,tex", {1}},
        {"Paris, France", {0, 7, 2}},
        {"Paris, US", {1}},
        {"Paris, Germany", {}},
        {"zürich", {3}},
        {"Zurich", {3}},
        {"Москва", {4}},
        {"москва", {4}},
        {"東京", {5}},
        {"Helsinki, Finland", {6}},
        {"Helsinki, Finland, Uusimaa", {6}},
        {"parisis", {2}},  // a word inside the name
        {", France", {}},
        {"", {}},
    };
    // The limit of 64 is far above the number of towns, so these rows show complete results. Text
    // after a comma narrows by the beginning of a region, country or code ("tex" fits Texas), in
    // either order, and without a name before the comma nothing is found.
    for (const auto& row : rows)
        EXPECT_EQ(index.search(QString::fromUtf8(row.query), 64), row.found) << row.query;
    // The limit cuts the ranked list, so the two best matches remain.
    EXPECT_EQ(index.search(QStringLiteral("paris"), 2), (QList<int>{0, 1}));
}

// "St.", "Ste.", "Ft." and "Mt." stand for Saint, Sainte, Fort and Mount, on
// either side: typed or in the database, and also joined to the next word by
// a hyphen ("Ste-Foy"). Cut short at the end of what is
// typed they are only the beginning of a name ("St" finds Stockholm).
TEST(CityNameIndex, SpellsOutTheUsualAbbreviations)
{
    // An abbreviation is replaced only as a whole word with another word after it: "Bast." and a
    // final "St." stay. The full word gets a capital even for "st", the rest keeps its case, and
    // "MT.VERNON" gains the space that its full stop stood for.
    const struct
    {
        const char* text;
        const char* spelt;
    } spelling[] = {
        {"St. Petersburg", "Saint Petersburg"}, {"st petersburg", "Saint petersburg"},
        {"Ste. Foy", "Sainte Foy"},           {"Port St. Lucie", "Port Saint Lucie"},
        {"Ft. Worth", "Fort Worth"},           {"MT.VERNON", "Mount VERNON"},
        {"St", "St"},                          {"St.", "St."},
        {"Stockholm", "Stockholm"},            {"West Mt", "West Mt"},
        {"Bast. Ville", "Bast. Ville"},
        // Joined by a hyphen, as French names are written.
        {"Ste-Foy", "Sainte-Foy"},             {"St.-Jean", "Saint-Jean"},
        {"Mt-Tremblant", "Mount-Tremblant"},   {"ft-worth", "Fort-worth"},
        {"Ste-", "Ste-"},                      {"Best-Ville", "Best-Ville"},
    };
    for (const auto& row : spelling) {
        EXPECT_EQ(CityNameIndex::expandAbbreviations(QString::fromUtf8(row.text)), QString::fromUtf8(row.spelt))
            << row.text;
    }

    // Town 0 is stored abbreviated and town 1 spelt out, so a query in either form has to find
    // both.
    const QList<CityNameIndex::Town> towns = {
        {{"St. Petersburg"}, {"Florida", "United States of America", "US"}, 250'000},
        {{"Saint Petersburg"}, {"Saint Petersburg", "Russia", "RU"}, 5'000'000},
        {{"Fort Worth"}, {"Texas", "United States of America", "US"}, 900'000},
        {{"Mount Vernon"}, {"New York", "United States of America", "US"}, 68'000},
        {{"Stockholm"}, {"Stockholm", "Sweden", "SE"}, 1'500'000},
        {{"Sainte-Foy-lès-Lyon"}, {"Auvergne-Rhône-Alpes", "France", "FR"}, 22'000},
    };
    const CityNameIndex index(towns);
    const struct
    {
        const char* query;
        QList<int> found;
    } rows[] = {
        {"St. Petersburg", {1, 0}}, // both, the larger first
        {"St Petersburg", {1, 0}},
        {"Saint Petersburg", {1, 0}},
        {"st. petersburg, florida", {0}},
        {"Ft. Worth", {2}},
        {"Ft Worth", {2}},
        {"Mt. Vernon", {3}},
        {"Ste. Foy", {5}},
        {"Ste-Foy", {5}},
        {"ste-foy-les-lyon", {5}},
        {"St-Petersburg", {1, 0}},
        {"Ft-Worth", {2}},
        {"Mt-Vernon", {3}},
        {"St", {4, 0}},
        {"Stock", {4}},
    };
    // "St" gives Stockholm and then town 0, whose stored spelling "St. Petersburg" stays
    // searchable beside the full one. Town 1 is missing there because "Saint" does not begin with
    // "St".
    for (const auto& row : rows)
        EXPECT_EQ(index.search(QString::fromUtf8(row.query), 64), row.found) << row.query;
}

// What people type after a town's name, and the German spellings without
// the keys for ü, ö and ä. A state's code may follow the name with or
// without a comma; read as a name first, the text keeps finding what it
// found before ("La Pa" is La Paz before the towns of Pennsylvania).
TEST(CityNameIndex, ReadsStateCodesAndGermanSpellings)
{
    const QString usa = QStringLiteral("United States of America");
    // The last field is the state's code, set here for the American towns and empty for the
    // others.
    const QList<CityNameIndex::Town> towns = {
        {{"Washington D.C."}, {"District of Columbia", usa, "US"}, 690'000, "DC"},
        {{"Washington"}, {"Utah", usa, "US"}, 24'000, "UT"},
        {{"Los Angeles"}, {"California", usa, "US"}, 3'900'000, "CA"},
        {{"East Los Angeles"}, {"California", usa, "US"}, 126'000, "CA"},
        {{"Paris"}, {"Texas", usa, "US"}, 25'000, "TX"},
        {{"Paris"}, {"Île-de-France", "France", "FR"}, 2'100'000, {}},
        {{"Munich", "München"}, {"Bavaria", "Germany", "DE"}, 1'260'000, {}},
        {{"Zurich", "Zu\u0308rich"}, {"Canton of Zurich", "Switzerland", "CH"}, 340'000, {}},
        {{"Göttingen"}, {"Lower Saxony", "Germany", "DE"}, 122'000, {}},
        {{"La Paz"}, {"La Paz", "Bolivia", "BO"}, 812'000, {}},
        {{"Lancaster"}, {"Pennsylvania", usa, "US"}, 59'000, "PA"},
        {{"Frankfurt (Oder)"}, {"Brandenburg", "Germany", "DE"}, 58'000, {}},
        {{"Buenos Aires"}, {"Buenos Aires F.D.", "Argentina", "AR"}, 13'000'000, {}},
        {{"Skövde"}, {"Västra Götaland", "Sweden", "SE"}, 37'000, {}},
    };
    // "Washington" puts the town in Utah first despite its 24'000 people against 690'000, since
    // its name is equal and "Washington D.C." merely begins with the query. "La Pa" gives La Paz
    // by name, then Lancaster, read as "La" in the state PA.
    const CityNameIndex index(towns);
    const struct
    {
        const char* query;
        QList<int> found;
    } rows[] = {
        {"Washington DC", {0}},
        {"washington dc", {0}},
        {"Washington, DC", {0}},
        {"Washington,DC", {0}},
        {"Washington, D.C.", {0}},
        {"Washington D.C.", {0}},
        {"Washington", {1, 0}},
        {"Washington UT", {1}},
        {"Los Angeles CA", {2, 3}},
        {"Los Angeles, CA", {2, 3}},
        {"Los Angeles, California", {2, 3}},
        {"Los Angeles TX", {}},
        {"Paris TX", {4}},
        {"Paris, TX", {4}},
        {"Paris, Texas", {4}},
        {"Paris TX, United States", {4}},
        {"DC", {}},
        {"Muenchen", {6}},
        {"MUENCHEN", {6}},
        {"Munchen", {6}},
        {"München", {6}},
        {"Mue", {6}},
        {"Zuerich", {7}},
        {"Goettingen", {8}},
        {"Goettingen, Lower Saxony", {8}},
        {"Skoevde", {13}},
        {"La Pa", {9, 10}},
        {"Frankfurt, Oder", {11}},
        {"Buenos", {12}},
        {"Bunos Aires", {}}, // ue stands for ü only where the name has one
    };
    // "Paris TX" leaves out the French Paris, which has no state code, and "Los Angeles TX" finds
    // nothing rather than ignoring the code. If ue were folded to u everywhere, "Bunos Aires"
    // would match Buenos Aires; the second spelling therefore comes from names that really have an
    // umlaut.
    for (const auto& row : rows)
        EXPECT_EQ(index.search(QString::fromUtf8(row.query), 64), row.found) << row.query;

    const struct
    {
        const char* text;
        const char* spelt;
    } spelling[] = {
        {"München", "Muenchen"},
        {"ÄÖÜ äöü", "AeOeUe aeoeue"},
        {"Zu\u0308rich", "Zuerich"}, // the umlaut as a combining mark
        {"Malmø", "Malmø"},
        {"Paris", "Paris"},
    };
    // Only ä, ö and ü are spelt out, with the case of the first letter kept; ø stays as it is. A u
    // followed by a combining diaeresis has to give the same result as the single letter.
    for (const auto& row : spelling)
        EXPECT_EQ(CityNameIndex::spellUmlauts(QString::fromUtf8(row.text)), QString::fromUtf8(row.spelt)) << row.text;
}

namespace {

// A catalogue in the file format gettext writes, little-endian.
QByteArray catalog(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    // The header is seven 32-bit words. Those not set below stay zero: the revision and the two
    // words for a hash table, which this file does not have.
    QByteArray data(28, '\0');
    // Asks for data.data() at every call, because the resize below may move the buffer and a
    // pointer kept from before would dangle.
    auto put = [&](int at, quint32 value) { qToLittleEndian(value, data.data() + at); };
    put(0, 0x950412de);
    put(8, quint32(entries.size()));
    const quint32 originals = 28;
    const quint32 translations = originals + quint32(entries.size()) * 8;
    put(12, originals);
    put(16, translations);
    // The tables must have their room before the loop writes into them. With four entries the
    // originals start at 28, the translations at 28 + 32 = 60, and the strings at 92.
    data.resize(qsizetype(translations + entries.size() * 8));
    QByteArray strings;
    const quint32 base = quint32(data.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            const QByteArray& text = side == 0 ? entries[i].first : entries[i].second;
            const quint32 table = side == 0 ? originals : translations;
            put(int(table + i * 8), quint32(text.size()));
            // Offsets count from the start of the file and are taken before the text is appended.
            // The length leaves out the closing zero byte: an empty first id sits at 92 with
            // length 0, and its translation starts at 93.
            put(int(table + i * 8 + 4), base + quint32(strings.size()));
            strings += text + '\0';
        }
    }
    return data + strings;
}

} // namespace

TEST(MessageCatalog, ReadsWantedIdsAndRefusesBrokenFiles)
{
    // The entry with the empty id is the catalogue's own header. The ids are listed in byte order,
    // as gettext expects, because the helper does not sort them.
    const QByteArray good = catalog({{"", "Content-Type: text/plain"},
                                     {"2867714", "München"},
                                     {"524901", "Москва"},
                                     {"999", "Elsewhere"}});
    // "404" is wanted but absent and gets no entry; "999" is present but not wanted and is left
    // out.
    const QHash<QByteArray, QString> read = MessageCatalog::parse(good, {"2867714", "524901", "404"});
    EXPECT_EQ(read.size(), 2);
    EXPECT_EQ(read.value("2867714"), QStringLiteral("München"));
    EXPECT_EQ(read.value("524901"), QStringLiteral("Москва"));

    EXPECT_TRUE(MessageCatalog::parse(QByteArray(), {"1"}).isEmpty());
    // Forty bytes are enough for a header, so this input is refused for its content and not for
    // its length.
    EXPECT_TRUE(MessageCatalog::parse(QByteArray(40, 'x'), {"1"}).isEmpty());
    // Cut short: the tables point past the end; nothing is read out of bounds.
    const QByteArray cut = good.left(good.size() - 20);
    // The 20 bytes removed are the whole pair for "999" (4 + 10) and the last 6 of "Москва" with
    // its zero byte. The tables and the pair for "München" are intact, so at most two of the three
    // wanted ids can be read.
    const QHash<QByteArray, QString> partial = MessageCatalog::parse(cut, {"2867714", "524901", "999"});
    EXPECT_LE(partial.size(), 2);
    EXPECT_TRUE(MessageCatalog::read(QStringLiteral("/nonexistent/geonames.mo"), {"1"}).isEmpty());
}
