#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The promotion feed's record ("promotion.json"): whether a cross-promotion
// runs, its banner picture and link, and when it ends.
struct PromotionManifest
{
    // How "expiresAt" is written: the feed uses ISO 8601 internet date-times
    // without fractional seconds, the cache file seconds since 2001-01-01 UTC.
    enum class DateForm { iso8601, secondsSince2001 };

    bool active = false;
    std::optional<QUrl> image;
    std::optional<QUrl> link;
    std::optional<QString> alt;
    std::optional<QDateTime> expiresAt;

    // active, expiresAt later than the instant, image and link both https.
    bool isCurrent(const QDateTime& at) const;
    // An https address with a host and without user or password; any port.
    static bool isHTTPS(const QUrl& url);

    // "active" always; the optional keys only when present (never null).
    QJsonObject toJson(DateForm form) const;
    QByteArray encoded(DateForm form) const;
    // "active" required and Boolean; optional keys may be missing or null; a
    // present key of the wrong type, a bad address or a date not in the given
    // form fails the whole record.
    static std::optional<PromotionManifest> fromJson(const QJsonObject& object, DateForm form);
    static std::optional<PromotionManifest> decode(const QByteArray& json, DateForm form);

    friend bool operator==(const PromotionManifest& a, const PromotionManifest& b);
};
