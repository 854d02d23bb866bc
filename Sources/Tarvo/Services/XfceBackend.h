#pragma once

#include "Tarvo/Services/DesktopBackend.h"

#include <QStringList>

// Xfce keeps a picture per monitor and workspace in the Xfconf channel
// "xfce4-desktop", read and written with `xfconf-query`. Each "last-image"
// property is a place of its own.
class XfceBackend : public DesktopBackend
{
public:
    QString name() const override { return QStringLiteral("xfconf-query"); }
    QList<Place> places() override;
    Picture current(const Place& place) override;
    bool setPicture(const Place& place, const QString& path, QString* error) override;
    bool clearPicture(const Place& place, QString* error) override;

    // The "last-image" properties of one monitor among the channel's
    // properties, workspace 0 first; empty for a monitor name that is not a
    // plain output name.
    static QStringList imageProperties(const QStringList& channelProperties, const QString& screenKey);

private:
    bool write(const Place& place, const QString& value, QString* error);
};
