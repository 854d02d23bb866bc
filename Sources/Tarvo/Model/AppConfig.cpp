/*
 * Turns build macros and the user's standard folders into ready values. The version, site and
 * support getters also feed userAgent(), so a change to one of them changes that text too.
 */
#include "Tarvo/Model/AppConfig.h"

#include "core/BuildConfig.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString madeFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location) + QStringLiteral("/Tarvo");
    // A failure shows up as the caller's own write error.
    QDir().mkpath(path);
    return path;
}

QString orFallback(const char* value, const char* fallback)
{
    // Trimmed before the test, so a value of blanks alone also gives the fallback.
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

QString AppConfig::appSupportDirectory()
{
    return madeFolder(QStandardPaths::GenericDataLocation);
}

QString AppConfig::cachesDirectory()
{
    return madeFolder(QStandardPaths::GenericCacheLocation);
}

QUrl AppConfig::marketingURL()
{
    static const QUrl url(QStringLiteral(TARVO_SITE_URL));
    return url;
}

QString AppConfig::supportEmail()
{
    return QStringLiteral(TARVO_SUPPORT_EMAIL);
}

QString AppConfig::version()
{
    return orFallback(TARVO_VERSION, "1.0.0");
}

QString AppConfig::build()
{
    return orFallback(TARVO_BUILD_NUMBER, "1");
}

QString AppConfig::userAgent()
{
    // One arg() call fills all three places, so a percent escape in the encoded address is not
    // taken for a place marker.
    return QStringLiteral("Tarvo/%1 (%2; %3)")
        .arg(version(), marketingURL().toString(QUrl::FullyEncoded), supportEmail());
}
