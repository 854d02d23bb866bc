/*
 * Stacks rows in a new container that owns them once they are laid out, and writes colours for
 * style sheets.
 */
#include "Tarvo/SettingsWindow/PaneLayout.h"

#include <QBoxLayout>
#include <QWidget>

QWidget* PaneLayout::verticalStack(int spacing, const QList<QWidget*>& rows)
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return view;
}

QString PaneLayout::cssColor(const QColor& c)
{
    // Opaque red comes out as rgba(255,0,0,1).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
