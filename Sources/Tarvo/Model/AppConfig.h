#pragma once

#include <QString>
#include <QUrl>

// The application's fixed configuration values, set by the build.
class AppConfig
{
public:
    AppConfig() = delete;

    // "$XDG_DATA_HOME/Tarvo"; every read makes the folder (a failure is left to
    // the caller's own write). Holds "weather.json" and the wallpaper backups.
    static QString appSupportDirectory();
    // "$XDG_CACHE_HOME/Tarvo", made on every read like appSupportDirectory().
    static QString cachesDirectory();
    // The maker's web site (build option TARVO_SITE_URL), an absolute https
    // address without a path.
    static QUrl marketingURL();
    // The maker's support address (build option TARVO_SUPPORT_EMAIL).
    static QString supportEmail();
    // The project version, else "1.0.0".
    static QString version();
    // The build number (TARVO_BUILD_NUMBER), else "1".
    static QString build();
    // "Tarvo/<version> (<site>; <support e-mail>)".
    static QString userAgent();
};
