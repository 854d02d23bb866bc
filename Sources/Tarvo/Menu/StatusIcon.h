#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The status item's picture: a white snowflake with a dark halo (readable on
// light and dark panels alike) and, when there is one, the short form of the
// status title drawn under a smaller flake.
class StatusIcon
{
public:
    StatusIcon() = delete;

    static QIcon icon(const QString& compactTitle);
    static QImage image(const QString& compactTitle, int side);
};
