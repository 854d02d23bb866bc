#pragma once

#include "core/SceneID.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

// Shows a scene's picture filling the view: scaled to cover it, keeping its
// proportions, centred and cropped. Without a picture nothing is drawn, so
// whatever lies behind shows.
class SceneImageView : public QWidget
{
    Q_OBJECT

public:
    // Where pictures come from: the scene and whether the full-size picture
    // (true) or the thumbnail (false) is wanted. A null image is a missing
    // picture.
    using ImageSource = std::function<QImage(SceneID scene, bool fullResolution)>;

    // `source` empty: the files the resource locator finds (loadImage).
    explicit SceneImageView(ImageSource source = {}, QWidget* parent = nullptr);

    bool prefersFullResolution = false;

    using QWidget::show;
    // Shows that scene's thumbnail, or its full-size picture when
    // prefersFullResolution is on.
    void show(SceneID scene);

    const QImage& image() const { return m_image; }
    std::optional<SceneID> scene() const { return m_scene; }

    // Replaces where this view takes its pictures (empty: loadImage) and
    // shows the current scene again from there.
    void setImageSource(ImageSource source);
    // The picture file the resource locator finds, read.
    static QImage loadImage(SceneID scene, bool fullResolution);

    // The part of a picture of `picture` size that fills `target` when scaled
    // to cover it: the centred crop of the target's proportions.
    static QRectF coverSource(const QSizeF& picture, const QSizeF& target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageSource m_source;
    QImage m_image;
    std::optional<SceneID> m_scene;
    bool m_shownFull = false;
    QPixmap m_scaled; // m_image cropped and scaled for the current size
};
