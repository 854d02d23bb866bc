/*
 * Compares the strings directly first and normalizes both only when they differ.
 */
#include "core/UnicodeText.h"

namespace UnicodeText {

bool canonicallyEqual(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace UnicodeText
