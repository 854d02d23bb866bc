#pragma once

#include <QString>

// The scene filter's text matching: a title matches when it contains the
// query regardless of case and accents ("LAKE" and "láke" find "Lake").
class SceneSearch
{
public:
    SceneSearch() = delete;

    // Decomposed, accents dropped, case folded.
    static QString folded(const QString& text);
    // An empty query matches every title.
    static bool matches(const QString& title, const QString& query);
};
