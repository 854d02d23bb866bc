#pragma once

#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

// A push button that runs a closure when the user presses it. An image name
// is a symbol name (see SymbolIcon), shown before the title; a name the map
// does not know leaves the title alone.
class ClosureButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ClosureButton(QWidget* parent = nullptr);
    ClosureButton(const QString& title, const std::optional<QString>& image, std::function<void()> onPress,
                  QWidget* parent = nullptr);

    std::function<void()> onPress;

    // A title too long for the button's width ends in "…" rather than being
    // cut; the button may then be narrower than its title. text() stays whole.
    void setElidesTitle(bool elides);
    bool elidesTitle() const { return m_elides; }

    QSize minimumSizeHint() const override;

    // For a face in a light colour, styled by FocusRing::css(), which keeps
    // room round the face: the focus ring is drawn there, outside the face,
    // whose corners are rounded by `radius`.
    void setRingAroundFace(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fire();

    bool m_elides = false;
    qreal m_ringRadius = -1;
};
