#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

// One screen as the desktop-picture code sees it.
struct WallpaperScreen
{
    QString key; // the RandR output name (QScreen::name()); outside text
    QString name; // for messages: the monitor's model, else its output name
    QRect geometry; // in device pixels on the root window

    // The screens of the running application, in Qt's order.
    static QList<WallpaperScreen> current();
};

// Reads and sets the desktop picture of one kind of desktop. Every backend
// runs its tools with argument lists (never a shell) and only with paths made
// by the wallpaper manager.
class DesktopBackend
{
public:
    struct Picture
    {
        enum class Kind {
            None, // nothing set: a solid colour or an empty setting
            File, // a local file (which may since have gone)
            Other, // something that is not a file (a remote address, a root pixmap)
        };
        Kind kind = Kind::None;
        QString path; // for File
    };

    virtual ~DesktopBackend() = default;

    virtual QString name() const = 0;
    virtual QList<WallpaperScreen> screens() const { return WallpaperScreen::current(); }
    virtual Picture current(const WallpaperScreen& screen) = 0;
    // Pictures that are no file (a root pixmap) can be saved as a PNG.
    virtual bool canSnapshot() const { return false; }
    virtual bool snapshot(const WallpaperScreen& screen, const QString& pngPath);
    // Both give false with a message in `error` when the desktop refuses.
    virtual bool setPicture(const WallpaperScreen& screen, const QString& path, QString* error) = 0;
    virtual bool clearPicture(const WallpaperScreen& screen, QString* error) = 0;

    // The backend for the running desktop, from XDG_CURRENT_DESKTOP and
    // DESKTOP_SESSION: GNOME (and Unity, Budgie), Cinnamon, MATE, Xfce, KDE
    // Plasma; anything else on X11 gets the root window pixmap.
    static std::unique_ptr<DesktopBackend> forRunningDesktop();
    enum class Desktop { Gnome, Cinnamon, Mate, Xfce, Plasma, Bare };
    static Desktop detect(const QString& currentDesktop, const QString& session);
};
