#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Reads the desktop's XSETTINGS: the binary list that the settings daemon of
// GNOME, Xfce, Cinnamon or MATE (or xsettingsd) publishes in the
// _XSETTINGS_SETTINGS property of its selection owner window.
class XSettings
{
public:
    XSettings() = delete;

    // The integer setting `name` ("Gtk/EnableAnimations"), or no value when
    // the list lacks it, holds it as another type or is malformed. Every
    // length in the list is checked against the bytes there are.
    static std::optional<qint32> integer(const QByteArray& property, const QByteArray& name);
};
