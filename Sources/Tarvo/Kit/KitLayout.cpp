/*
 * Builds the small parts that screens are put together from. The text parts start in makeLabel(),
 * and the other helpers then override the font, alignment or size policy it set, so a change there
 * reaches headers and toggle rows too. makeCard() works on finished content: it takes the content
 * into a CardView and then evens out the rows already there. Nothing is kept between calls.
 */
#include "Tarvo/Kit/KitLayout.h"

#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Kit/CardView.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SeparatorView.h"

#include <QBoxLayout>
#include <QLabel>

QLabel* makeLabel(const QString& text, qreal size, const QColor& color, int weight)
{
    auto* label = new QLabel;
    // Texts may come from the network (place names): never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(KitFont::system(size, QFont::Weight(weight)));
    // Both text roles get the colour: a QLabel draws in WindowText by default, and Text keeps the
    // colour if another foreground role is chosen.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    label->setPalette(p);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Low resistance to squeezing: a long text gives way before its container grows.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

QLabel* makeWrappingLabel(const QString& text, qreal size, const QColor& color)
{
    QLabel* label = makeLabel(text, size, color);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Replaces the Ignored width from makeLabel(), so the text counts in the width its container
    // asks for. A fresh policy starts without height-for-width; without that flag a layout would
    // not give wrapped lines the height they need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QWidget* makeCard(QWidget* content, qreal padding)
{
    auto* card = new CardView;
    auto* layout = new QVBoxLayout(card);
    const int inset = qRound(padding);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(content);

    // An item with an alignment gets only its preferred width, one without fills the stack.
    // Content with no layout gives a null cast and is left alone; spacers are neither widget nor
    // layout and are skipped.
    if (auto* stack = qobject_cast<QVBoxLayout*>(content->layout())) {
        // Every row as wide as the stack: no row keeps an alignment of its own.
        for (int i = 0; i < stack->count(); ++i) {
            QLayoutItem* item = stack->itemAt(i);
            if (item->widget())
                stack->setAlignment(item->widget(), Qt::Alignment());
            else if (item->layout())
                stack->setAlignment(item->layout(), Qt::Alignment());
        }
    }
    return card;
}

QWidget* makeSectionHeader(const QString& title, const QString& subtitle)
{
    auto* header = new QWidget;
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);

    QLabel* titleLabel = makeLabel(title, 26, Palette::text(), QFont::DemiBold);
    titleLabel->setFont(KitFont::serif(26, QFont::DemiBold));
    // The fixed height leaves spare height to the subtitle, and the Preferred width lets the title
    // count in the header's width.
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    stack->addWidget(titleLabel);
    stack->addWidget(makeWrappingLabel(subtitle, 11, Palette::secondary()));
    return header;
}

QWidget* makeToggleRow(const QString& title, const QString& detail, bool isOn, std::function<void(bool)> onChange)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    QLabel* titleLabel = makeLabel(title, 12, Palette::text(), QFont::Medium);
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    texts->addWidget(titleLabel);
    texts->addWidget(makeWrappingLabel(detail, 10, Palette::secondary()));

    // The text column takes the free width; the switch keeps its size.
    line->addLayout(texts, 1);
    line->addWidget(new ActionSwitch(isOn, std::move(onChange)), 0, Qt::AlignVCenter);
    return row;
}

QWidget* makeSeparator()
{
    return new SeparatorView;
}
