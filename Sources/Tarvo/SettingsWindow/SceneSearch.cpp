/*
 * Folds title and query alike before a substring test: "Lá" splits into L, a and a mark, loses the
 * mark, becomes "la".
 */
#include "Tarvo/SettingsWindow/SceneSearch.h"

QString SceneSearch::folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (!c.isMark())
            out.append(c);
    }
    return out.toCaseFolded();
}

bool SceneSearch::matches(const QString& title, const QString& query)
{
    return query.isEmpty() || folded(title).contains(folded(query));
}
