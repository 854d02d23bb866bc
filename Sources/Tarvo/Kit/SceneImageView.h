#pragma once

#include "core/SceneID.h"

#include <QFuture>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

// Shows a scene's picture filling the view: scaled to cover it, keeping its
// proportions, centred and cropped. Without a picture nothing is drawn, so
// whatever lies behind shows.
//
// With a fitted source the picture is made elsewhere (off the GUI thread),
// already fitted to the view's pixels: the picture shown stays until the new
// one arrives, and one that arrives after the view was hidden is dropped and
// asked for again when it shows.
class SceneImageView : public QWidget
{
    Q_OBJECT

public:
    // Where pictures come from: the scene and whether the full-size picture
    // (true) or the thumbnail (false) is wanted. A null image is a missing
    // picture.
    using ImageSource = std::function<QImage(SceneID scene, bool fullResolution)>;

    // Where fitted pictures come from: the scene's full picture scaled to
    // cover `pixels` and cropped to them, delivered later. A null image is
    // a missing picture.
    using FittedSource = std::function<QFuture<QImage>(SceneID scene, const QSize& pixels)>;

    // `source` empty: the files the resource locator finds (loadImage).
    explicit SceneImageView(ImageSource source = {}, QWidget* parent = nullptr);

    bool prefersFullResolution = false;

    using QWidget::show;
    // Shows that scene's thumbnail, or its full-size picture when
    // prefersFullResolution is on.
    void show(SceneID scene);

    const QImage& image() const { return m_image; }
    std::optional<SceneID> scene() const { return m_scene; }
    // With a fitted source: the scene whose picture is shown (the one
    // wanted may still be on its way); none before the first arrives.
    std::optional<SceneID> shownScene() const { return m_shownScene; }
    bool isWaitingForPicture() const { return m_waitingFor.has_value(); }

    // Replaces where this view takes its pictures (empty: loadImage) and
    // shows the current scene again from there.
    void setImageSource(ImageSource source);
    // From now on takes its pictures fitted from `source` (not empty), made
    // off the GUI thread.
    void setFittedSource(FittedSource source);
    // The picture file the resource locator finds, read.
    static QImage loadImage(SceneID scene, bool fullResolution);

    // The part of a picture of `picture` size that fills `target` when scaled
    // to cover it: the centred crop of the target's proportions.
    static QRectF coverSource(const QSizeF& picture, const QSizeF& target);

Q_SIGNALS:
    // A fitted picture arrived and is shown (a null one: missing).
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Wanted
    {
        SceneID scene;
        QSize pixels;
        friend bool operator==(const Wanted&, const Wanted&) = default;
    };

    QSize pixelSize() const;
    // Asks the fitted source for the current scene at the current size,
    // unless that picture is shown or on its way, or the view was hidden.
    void askFitted();
    void takeFitted(const Wanted& wanted, const QImage& picture);

    ImageSource m_source;
    FittedSource m_fitted;
    std::optional<Wanted> m_shownFor;
    std::optional<Wanted> m_waitingFor;
    std::optional<SceneID> m_shownScene;
    bool m_hidden = false; // hidden after having been shown
    QImage m_image;
    std::optional<SceneID> m_scene;
    bool m_shownFull = false;
    QPixmap m_scaled; // m_image cropped and scaled for the current size
};
