/*
 * Shows search results as a column of buttons and links them to the search field for the keyboard.
 * setCities() clears the old rows, builds one button per city and places them in the Tab order.
 * The list is an event filter on both the field and the rows, so eventFilter() sees their keys
 * first and moves the focus between them. The layout is the only record of the rows: rows() reads
 * them from it each time.
 */
#include "Tarvo/Kit/CityResultList.h"

#include "Tarvo/Kit/ClosureButton.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QLineEdit>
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
    // Stays hidden until setCities() brings at least one city.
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
        // The closure holds its own copies of the city and of `pick`, so it does not depend on the
        // caller's list. The guarded pointer makes a press do nothing once this list is gone.
        auto* row = new ClosureButton(title(city), std::nullopt, [self, pick, city] {
            if (self && pick)
                pick(city);
        });
        row->setElidesTitle(true);
        row->setFocusPolicy(Qt::StrongFocus);
        if (m_style)
            m_style(*row);
        // The row under the focus is tinted and ringed.
        QColor tint = Palette::amber();
        tint.setAlphaF(0.14f);
        // Appended after the caller's style, so at equal specificity these focus rules win. The
        // colour is written with its alpha, which the plain name() would drop.
        row->setStyleSheet(row->styleSheet() + FocusRing::css(QStringLiteral("QPushButton"))
                           + QStringLiteral(" QPushButton:focus { background-color: %1; }")
                                 .arg(tint.name(QColor::HexArgb)));
        row->installEventFilter(this);
        m_layout->addWidget(row);
    }
    // New widgets join the end of the window's Tab order; the rows belong
    // right after the search controls.
    QWidget* previous = m_tabAfter ? m_tabAfter : m_field;
    // Each row is chained to the one before it. The order is set only here, so setSearchField()
    // has to be called before setCities() for the rows to follow the right control.
    for (QPushButton* row : rows()) {
        if (previous)
            QWidget::setTabOrder(previous, row);
        previous = row;
    }
    setVisible(!cities.isEmpty());
}

void CityResultList::setSearchField(QLineEdit* field, QWidget* tabAfter)
{
    // The old field is let go first, so its Down key no longer enters the list. Neither widget is
    // owned here; both must stay alive while the list uses them.
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    m_tabAfter = tabAfter;
    if (m_field)
        m_field->installEventFilter(this);
}

bool CityResultList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter, and on macOS the arrow keys, carry the keypad modifier; without dropping it
    // they would be turned away below. With Shift, Ctrl or another modifier the key is left to the
    // widget.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    const QList<QPushButton*> list = rows();
    if (watched == m_field) {
        if (key->key() == Qt::Key_Down && isVisible() && !list.isEmpty()) {
            list.first()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* row = qobject_cast<QPushButton*>(watched);
    // A row already taken out by clear() but not yet deleted is no longer in the list, so its keys
    // are left alone.
    const qsizetype at = row ? list.indexOf(row) : -1;
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Down:
        if (at + 1 < list.size())
            list.at(at + 1)->setFocus(Qt::TabFocusReason);
        // On the last row the key is used up and the focus stays.
        return true;
    case Qt::Key_Up:
        if (at > 0)
            list.at(at - 1)->setFocus(Qt::BacktabFocusReason);
        else if (m_field)
            m_field->setFocus(Qt::BacktabFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A push button outside a dialog does not take Return itself.
        row->click();
        return true;
    // Space ends up here and reaches the button, which presses itself.
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CityResultList::clear()
{
    // A row that goes with the focus hands it back to the field.
    if (m_field && isAncestorOf(QApplication::focusWidget()))
        m_field->setFocus(Qt::OtherFocusReason);
    // takeAt() hands over the layout item, which is deleted separately because it does not own its
    // widget. Once it is out, rows() no longer reports the row, even while its deletion is
    // pending.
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
