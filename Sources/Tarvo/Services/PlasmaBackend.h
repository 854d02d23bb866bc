#pragma once

#include "Tarvo/Services/DesktopBackend.h"

#include <QDBusConnection>

// KDE Plasma keeps a picture per screen in each desktop containment's
// "org.kde.image" configuration, reached through plasmashell's scripting call
// (org.kde.PlasmaShell.evaluateScript on the session bus). A screen is found
// by its geometry, since Plasma numbers screens its own way. A call waits in
// a local event loop (user input held back), never blocking the windows.
class PlasmaBackend : public DesktopBackend
{
public:
    // The session bus unless told otherwise.
    explicit PlasmaBackend(const QDBusConnection& bus = QDBusConnection::sessionBus());

    QString name() const override { return QStringLiteral("plasmashell"); }
    // One place per desktop containment of each screen (one per activity).
    QList<Place> places() override;
    Picture current(const Place& place) override;
    bool setPicture(const Place& place, const QString& path, QString* error) override;
    bool clearPicture(const Place& place, QString* error) override;

    // The scripts. Outside text enters them only as JSON string literals.
    static QString readScript(const QRect& geometry);
    static QString writeScript(const QRect& geometry, const QString& imageValue);
    // Prints the containment id of each desktop on the screen, one a line.
    static QString listScript(const QRect& geometry);
    // A text as a JavaScript string literal.
    static QString literal(const QString& text);

private:
    bool evaluate(const QString& script, QString* output, QString* error);
    // The script's selection of a place's desktop: by containment id, or
    // every desktop on the screen.
    static QString selection(const Place& place);

    QDBusConnection m_bus;
};
