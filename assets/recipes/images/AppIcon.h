#pragma once

#include <QImage>

// The application icon: a snowflake on a night-blue rounded square.
class AppIcon {
public:
    static QImage render(int size);
};
