/*
 * Reads and writes the promotion record and decides whether it holds at a given instant. decode
 * parses the bytes and passes the object to fromJson, which yields a complete record or none; in
 * the other direction encoded writes out what toJson builds. Both directions take a DateForm, and
 * a record has to be read with the form it was written in. Whether the addresses are https is
 * judged by isCurrent, separately from the reading.
 */
#include "core/PromotionManifest.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/ReferenceDate.h"
#include "core/UnicodeText.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// An internet date-time as the feed writes it: 2026-12-24T18:00:00Z or with
// an offset such as +01:00, never with fractional seconds. Qt's own ISO reader
// is more lenient than that, so the form is checked here first.
std::optional<QDateTime> parseInternetDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(Z|([+-])([0-9]{2}):([0-9]{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only, so 2026-02-30 or an hour of 25 gets this far and is refused
    // by the validity test.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (match.captured(7) != u"Z") {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The offset is how far local time runs ahead of UTC: +01:00 gives 3600, and
        // 18:00:00+01:00 comes out as 17:00:00 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.captured(8) == u"-" ? -1 : 1);
    }
    const QDateTime local(date, time, QTimeZone(offsetSeconds));
    // Qt supports a narrower range of offsets than the 23:59 let through above; one outside it
    // makes the date-time invalid.
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

// Two layers of optional keep two cases apart: an empty outer value means the key holds something
// that is no address, an empty inner one that there is no address to read, which is no error.
std::optional<std::optional<QUrl>> optionalUrl(const QJsonObject& object, const QString& key)
{
    const auto value = JsonRead::member(object, key);
    if (!value)
        return std::optional<QUrl>();
    const auto url = JsonRead::url(*value);
    if (!url)
        return std::nullopt;
    return std::optional<QUrl>(*url);
}

template <typename T>
bool sameOptional(const std::optional<T>& a, const std::optional<T>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// Addresses compare as they are stored: "#a#b" and "#a%23b" are one address
// (a '#' inside the fragment is written encoded) though QUrl tells them apart.
bool sameAddress(const std::optional<QUrl>& a, const std::optional<QUrl>& b)
{
    return a.has_value() == b.has_value()
        && (!a || a->toString(QUrl::FullyEncoded) == b->toString(QUrl::FullyEncoded));
}

} // namespace

bool PromotionManifest::isCurrent(const QDateTime& at) const
{
    if (!active)
        return false;
    // A record without an end never counts as current, and one whose end equals `at` is already
    // over.
    if (!expiresAt || !(*expiresAt > at))
        return false;
    if (!image || !isHTTPS(*image))
        return false;
    return link && isHTTPS(*link);
}

bool PromotionManifest::isHTTPS(const QUrl& url)
{
    if (url.scheme().toLower() != u"https")
        return false;
    if (url.host().isEmpty())
        return false;
    // userName() is empty both when there is no user part and when an empty one is written, so the
    // authority is searched for the '@' as well.
    if (!url.userName().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return false;
    return url.password().isEmpty();
}

QJsonObject PromotionManifest::toJson(DateForm form) const
{
    QJsonObject object{{QStringLiteral("active"), active}};
    if (image)
        object.insert(QStringLiteral("image"), image->toString(QUrl::FullyEncoded));
    if (link)
        object.insert(QStringLiteral("link"), link->toString(QUrl::FullyEncoded));
    if (alt)
        object.insert(QStringLiteral("alt"), *alt);
    if (expiresAt) {
        // Converting to UTC first makes Qt write a trailing Z and no fraction, the form
        // parseInternetDate accepts. Milliseconds are lost here, while the number of the other
        // form keeps them.
        if (form == DateForm::iso8601)
            object.insert(QStringLiteral("expiresAt"), expiresAt->toUTC().toString(Qt::ISODate));
        else
            object.insert(QStringLiteral("expiresAt"), ReferenceDate::secondsSince(*expiresAt));
    }
    return object;
}

QByteArray PromotionManifest::encoded(DateForm form) const
{
    const QJsonObject object = toJson(form);
    JsonWriter writer;
    // This list sets the order in which the keys are written, rather than QJsonObject's sorted
    // one. A key added to toJson must be added here too, or it is missing from the bytes.
    for (const char* key : {"active", "image", "link", "alt", "expiresAt"}) {
        const QString name = QString::fromLatin1(key);
        if (object.contains(name))
            writer.add(name, object.value(name));
    }
    return writer.bytes();
}

std::optional<PromotionManifest> PromotionManifest::fromJson(const QJsonObject& object, DateForm form)
{
    PromotionManifest manifest;
    const auto active = JsonRead::boolean(object.value(QStringLiteral("active")));
    if (!active)
        return std::nullopt;
    manifest.active = *active;

    const auto image = optionalUrl(object, QStringLiteral("image"));
    const auto link = optionalUrl(object, QStringLiteral("link"));
    // Tests the outer layer only: a missing address passes and is stored below as an empty
    // optional.
    if (!image || !link)
        return std::nullopt;
    manifest.image = *image;
    manifest.link = *link;

    if (const auto alt = JsonRead::member(object, QStringLiteral("alt"))) {
        const auto text = JsonRead::string(*alt);
        if (!text)
            return std::nullopt;
        manifest.alt = *text;
    }

    if (const auto expires = JsonRead::member(object, QStringLiteral("expiresAt"))) {
        // Stays empty for a wrong JSON type as well as for an unreadable date, so one test below
        // refuses both; a number fails under iso8601, for example.
        std::optional<QDateTime> date;
        if (form == DateForm::iso8601) {
            if (const auto text = JsonRead::string(*expires))
                date = parseInternetDate(*text);
        } else if (const auto seconds = JsonRead::number(*expires)) {
            date = ReferenceDate::fromSeconds(*seconds);
        }
        if (!date)
            return std::nullopt;
        manifest.expiresAt = *date;
    }
    return manifest;
}

std::optional<PromotionManifest> PromotionManifest::decode(const QByteArray& json, DateForm form)
{
    const auto object = JsonRead::object(json);
    if (!object)
        return std::nullopt;
    return fromJson(*object, form);
}

bool operator==(const PromotionManifest& a, const PromotionManifest& b)
{
    // A plain QString comparison would tell an accented letter written as one code point from the
    // same letter followed by a combining accent.
    const bool altEqual = a.alt.has_value() == b.alt.has_value()
        && (!a.alt || UnicodeText::canonicallyEqual(*a.alt, *b.alt));
    return a.active == b.active && sameAddress(a.image, b.image) && sameAddress(a.link, b.link) && altEqual
        && sameOptional(a.expiresAt, b.expiresAt);
}
