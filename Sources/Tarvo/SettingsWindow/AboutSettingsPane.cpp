/*
 * Builds the About tab from top to bottom: the identity row, the update and bug report buttons,
 * two cards of text and a row of links. The icon and the texts are worked out once, while
 * building. The update button is the part that changes later: the update checker's
 * availableChanged signal rewrites its text and shows or hides it.
 */
#include "Tarvo/SettingsWindow/AboutSettingsPane.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Services/UpdateChecker.h"
#include "Tarvo/SettingsWindow/PaneLayout.h"
#include "Tarvo/SettingsWindow/TileFrame.h"
#include "Tarvo/Utilities/ResourceLocator.h"

#include <QBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSysInfo>

namespace {

// In logical pixels, like the radius below; iconPicture multiplies both by the screen's pixel
// ratio.
constexpr int iconSide = 84;
constexpr qreal iconRadius = 19;

const QString providerSite = QStringLiteral("https://www.met.no/en");
const QString providerDomain = QStringLiteral("met.no");
const QString providerTerms = QStringLiteral("https://api.met.no/doc/TermsOfService");
// The offline city database behind the city search and the place names.
const QString citySource = QStringLiteral("https://www.geonames.org/");
const QString citySourceDomain = QStringLiteral("geonames.org");

// The application's icon with rounded corners, or the drawn snowflake on a
// card-coloured tile when the icon file is missing or unreadable.
QPixmap iconPicture(qreal dpr)
{
    // At a ratio of 1.5 the picture is 126 pixels wide with corners of 28.5, and the ratio set on
    // it at the end makes it take up 84 again.
    const int side = qRound(iconSide * dpr);
    QPixmap picture(side, side);
    // A new pixmap holds undefined pixels, and the clip below keeps the drawing out of the
    // corners, so they have to be cleared first.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), iconRadius * dpr, iconRadius * dpr);
    // The clip rounds whichever of the two drawings follows. The icon file itself may be square.
    p.setClipPath(shape);

    QImage icon;
    if (const std::optional<QString> path = ResourceLocator::iconPath()) {
        QImageReader reader(*path);
        reader.setAutoTransform(true);
        icon = reader.read();
    }
    if (!icon.isNull()) {
        // An icon that is not square is fitted inside and centred: at a side of 84, one of 200 by
        // 100 becomes 84 by 42 and starts at y = 21, with transparent bands above and below.
        const QImage scaled = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    } else {
        p.fillPath(shape, Palette::card());
        // Half the tile, centred: at a side of 84 the mark is 42 wide and starts at 21.
        const int mark = side / 2;
        p.drawImage((side - mark) / 2, (side - mark) / 2,
                    SymbolIcon::drawn(QStringLiteral("snowflake"), mark, Palette::amber()));
    }
    p.end();
    // Set only after painting. A pixmap that already had the ratio would scale the painter too,
    // and the sizes above are in device pixels already.
    picture.setDevicePixelRatio(dpr);
    return picture;
}

// Replaces the size policy the label was made with by Preferred in both directions, and returns
// the label so that the call can wrap its creation.
QLabel* naturalLabel(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

} // namespace

AboutSettingsPane::AboutSettingsPane(AppModel& model, QWidget* parent)
    : SettingsPaneViewController(model, parent)
{
}

QString AboutSettingsPane::versionText()
{
    // Version 1.2 with build 34 reads "Version 1.2 (34)".
    return QStringLiteral("Version ") + AppConfig::version() + QStringLiteral(" (") + AppConfig::build() +
           QLatin1Char(')');
}

void AboutSettingsPane::buildContent()
{
    addHeader(QStringLiteral("About Tarvo"), QStringLiteral("A little weather for the desk."));

    // Identity.
    m_iconView = new QLabel;
    m_iconView->setFixedSize(iconSide, iconSide);
    m_iconView->setPixmap(iconPicture(devicePixelRatioF()));
    QLabel* name = naturalLabel(plainLabel(QStringLiteral("Tarvo"), 22, QFont::DemiBold, Palette::text()));
    // Replaces the font plainLabel was asked for; the size and weight stay the same, so a change
    // to either belongs in both calls.
    name->setFont(KitFont::serif(22, QFont::DemiBold));
    m_versionLabel = naturalLabel(plainLabel(versionText(), 10, QFont::Normal, Palette::secondary()));
    QColor faint = Palette::secondary();
    // A copy of the secondary colour at 70 percent opacity, so the system's name stands back
    // behind the version.
    faint.setAlphaF(0.7);
    QLabel* system = naturalLabel(plainLabel(QSysInfo::prettyProductName(), 9, QFont::Normal, faint));
    auto* identity = new QWidget;
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(16);
    identityRow->addWidget(m_iconView, 0, Qt::AlignVCenter);
    identityRow->addWidget(PaneLayout::verticalStack(3, {name, m_versionLabel, system}), 0, Qt::AlignVCenter);
    addNatural(identity);

    // Update.
    UpdateChecker* updates = model().updateChecker();
    // The checker can be null; the button is still made, but its click does nothing and it stays
    // hidden.
    m_updateButton = secondaryButton(QStringLiteral("Download update…"), [updates] {
        if (updates)
            updates->openDownload();
    });
    m_updateButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    addFullWidth(m_updateButton);
    // Holds the button through a QPointer, so a call after the button is gone does nothing. A
    // release with version 2.1 gives "Download Tarvo 2.1…" on a visible button; no release hides
    // it.
    auto showRelease = [button = m_updateButton](const std::optional<TarvoRelease>& release) {
        if (!button)
            return;
        button->setText(release ? QStringLiteral("Download Tarvo ") + release->version + QStringLiteral("…")
                                : QStringLiteral("Download update…"));
        button->setVisible(release.has_value());
    };
    // Covers a release found before the pane was built; the signal connected below reports only
    // later changes. With the button as the context object, that connection ends when the button
    // is destroyed.
    showRelease(updates ? updates->available() : std::nullopt);
    if (updates)
        connect(updates, &UpdateChecker::availableChanged, m_updateButton.data(), showRelease);

    // The click captures the model and not the pane, so the model has to outlive the button.
    AppModel& appModel = model();
    addNatural(secondaryButton(QStringLiteral("Report a bug…"), [&appModel] { appModel.reportBug(); }));

    // The card states what is sent and the licences of the data, so a change of provider or of
    // what a request carries has to be matched in this wording.
    addCard(PaneLayout::verticalStack(
        8, {cardTitle(QStringLiteral("Weather")),
            makeWrappingLabel(QStringLiteral("Forecast data by MET Norway, licensed under CC BY 4.0 and NLOD. Tarvo "
                                             "sends a rounded coordinate and an identifying User-Agent; it never sends "
                                             "window positions or screen contents."),
                              10, Palette::secondary()),
            linkButton(providerDomain, providerSite),
            makeWrappingLabel(QStringLiteral("City search and place names from GeoNames, licensed under CC BY 4.0. "
                                             "The city database is on this computer: searching sends nothing."),
                              10, Palette::secondary()),
            linkButton(citySourceDomain, citySource)}));
    addCard(PaneLayout::verticalStack(
        8, {cardTitle(QStringLiteral("Privacy")),
            makeWrappingLabel(QStringLiteral("Tarvo reads window frames only to draw snow on title bars. It does not "
                                             "read titles, contents or keystrokes, and nothing about your windows "
                                             "leaves the computer."),
                              10, Palette::secondary())}));

    auto* links = new QWidget;
    auto* linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(12);
    const QUrl site = AppConfig::marketingURL();
    // Shows only the host as the link's text, while the click gets the full address.
    linkRow->addWidget(linkButton(site.host(), site.toString()));
    linkRow->addWidget(linkButton(QStringLiteral("Support"), QStringLiteral("mailto:") + AppConfig::supportEmail()));
    linkRow->addWidget(linkButton(QStringLiteral("MET Norway terms"), providerTerms));
    addNatural(links);
}
