#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// The nine particle pictures of the weather effects. They are white and grey
// shapes: the effects tint them.
class ParticleImages {
public:
    static QList<QPair<QString, QImage>> all();
};
