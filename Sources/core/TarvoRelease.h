#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed's record ("update.json"): the newest release and where to
// download it. Only ever decoded.
struct TarvoRelease
{
    QString version;
    QUrl url;

    // The lower-case host of the maker's web site (the build's TARVO_SITE_URL);
    // downloads come only from there.
    static QString officialHost();

    // True when version is strictly greater than the given one. Versions are one
    // to three dot-separated runs of ASCII digits that fit 64 bits; anything
    // else on either side gives false.
    bool isNewer(const QString& runningVersion) const;
    // An https address on the official host, without user or password, on no
    // port other than 443.
    static bool isOfficial(const QUrl& url);
    static bool isOfficial(const QUrl& url, const QString& officialHost);

    // "version" and "url" required, both strings, the url a valid address.
    static std::optional<TarvoRelease> fromJson(const QJsonObject& object);
    static std::optional<TarvoRelease> decode(const QByteArray& json);

    friend bool operator==(const TarvoRelease& a, const TarvoRelease& b);
};
