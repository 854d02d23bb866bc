#pragma once

#include <QString>

#include <string>

// A QString over a string literal, without copying it.
inline QString staticText(const char16_t* literal)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(literal),
                                qsizetype(std::char_traits<char16_t>::length(literal)));
}
