#include "Tarvo/Kit/CityResultList.h"

#include "Tarvo/Kit/ClosureButton.h"

#include <QLayoutItem>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

CityResultList::CityResultList(RowStyle style, QWidget* parent)
    : QWidget(parent)
    , m_style(std::move(style))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    hide();
}

QString CityResultList::title(const City& city)
{
    return city.subtitle.isEmpty() ? city.name : city.name + QStringLiteral(" — ") + city.subtitle;
}

void CityResultList::setCities(const QList<City>& cities, const Pick& pick)
{
    clear();
    QPointer<CityResultList> self(this);
    for (const City& city : cities) {
        auto* row = new ClosureButton(title(city), std::nullopt, [self, pick, city] {
            if (self && pick)
                pick(city);
        });
        row->setElidesTitle(true);
        if (m_style)
            m_style(*row);
        m_layout->addWidget(row);
    }
    setVisible(!cities.isEmpty());
}

void CityResultList::clear()
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // The pressed row may be the one going: never delete it inside
            // its own click.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    hide();
}

QList<QPushButton*> CityResultList::rows() const
{
    QList<QPushButton*> rows;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* row = qobject_cast<QPushButton*>(m_layout->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}
