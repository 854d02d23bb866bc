/*
 * Reads a release record from JSON, compares its version with the running one and tests whether an
 * address belongs to the official host. decode parses the bytes and hands the object to fromJson,
 * which does not test the host; isOfficial is a separate step. Malformed input gives an empty
 * result or false.
 */
#include "core/TarvoRelease.h"

#include "core/BuildConfig.h"
#include "core/JsonRead.h"
#include "core/UnicodeText.h"

#include <QList>

#include <array>
#include <charconv>

namespace {

// One to three dot-separated runs of ASCII digits, each fitting 64 bits,
// padded with zeros to three numbers. Blanks, signs, letters and non-ASCII
// digits make the text malformed.
std::optional<std::array<qint64, 3>> parts(const QString& text)
{
    // Empty pieces are kept by the split, so "1..2" and "1." are refused in the loop below.
    const QList<QStringView> pieces = QStringView(text).split(u'.');
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    // Missing numbers stay zero, which makes "1.2" equal to "1.2.0".
    std::array<qint64, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        if (piece.isEmpty())
            return std::nullopt;
        QByteArray digits;
        digits.reserve(piece.size());
        for (QChar c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            digits += char(c.unicode());
        }
        qint64 value = 0;
        const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
        // A run too large for 64 bits reports an error here instead of wrapping round.
        if (error != std::errc() || end != digits.constData() + digits.size())
            return std::nullopt;
        numbers[size_t(i)] = value;
    }
    return numbers;
}

} // namespace

QString TarvoRelease::officialHost()
{
    static const QString host = QUrl(QStringLiteral(TARVO_SITE_URL)).host().toLower();
    return host;
}

bool TarvoRelease::isNewer(const QString& runningVersion) const
{
    const auto mine = parts(version);
    const auto theirs = parts(runningVersion);
    if (!mine || !theirs)
        return false;
    // Arrays compare number by number from the left, so 1.10.0 is newer than 1.9.9, which a text
    // comparison would get wrong.
    return *theirs < *mine;
}

bool TarvoRelease::isOfficial(const QUrl& url)
{
    return isOfficial(url, officialHost());
}

bool TarvoRelease::isOfficial(const QUrl& url, const QString& host)
{
    if (url.scheme().toLower() != u"https")
        return false;
    // The empty test keeps an address without a host from matching an empty host argument.
    if (url.host().isEmpty() || url.host().toLower() != host.toLower())
        return false;
    // An empty user part ("https://@host/") still marks user information.
    if (!url.userName().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return false;
    if (!url.password().isEmpty())
        return false;
    // QUrl reports -1 when the address names no port.
    return url.port() == -1 || url.port() == 443;
}

std::optional<TarvoRelease> TarvoRelease::fromJson(const QJsonObject& object)
{
    const auto version = JsonRead::string(object.value(QStringLiteral("version")));
    const auto url = JsonRead::url(object.value(QStringLiteral("url")));
    if (!version || !url)
        return std::nullopt;
    return TarvoRelease{*version, *url};
}

std::optional<TarvoRelease> TarvoRelease::decode(const QByteArray& json)
{
    const auto object = JsonRead::object(json);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

bool operator==(const TarvoRelease& a, const TarvoRelease& b)
{
    // Versions are compared as text here, so "1.2" and "1.2.0" are unequal although neither is
    // newer than the other.
    return UnicodeText::canonicallyEqual(a.version, b.version) && a.url == b.url;
}
