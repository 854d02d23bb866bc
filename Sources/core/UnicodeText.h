#pragma once

#include <QString>

namespace UnicodeText {

// Equal as Unicode text: canonically equivalent forms (composed or decomposed
// accents) compare equal.
bool canonicallyEqual(const QString& a, const QString& b);

} // namespace UnicodeText
