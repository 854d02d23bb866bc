#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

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
            Unknown, // the desktop could not be asked; `error` says why
        };
        Kind kind = Kind::None;
        QString path; // for File
        QString error; // for Unknown
    };

    // One value a set overwrites: a screen's picture, a screen's picture on
    // one workspace, or the one picture of the whole desktop in its light or
    // dark style. Each place has its own backup entry, so each is restored to
    // its own picture.
    struct Place
    {
        QString key; // the backup entry's key; outside text
        QString name; // for messages
        WallpaperScreen screen; // where it shows (unused by one-picture desktops)
        QString setting; // the backend's own name for it (a property, a key)
        // Keys an earlier version kept this picture's entry under.
        QStringList formerKeys;
    };

    virtual ~DesktopBackend() = default;

    virtual QString name() const = 0;
    virtual QList<WallpaperScreen> screens() const { return WallpaperScreen::current(); }
    // Every place a set overwrites; by default one per screen, keyed by the
    // screen's key.
    virtual QList<Place> places();
    virtual Picture current(const Place& place) = 0;
    // Pictures that are no file (a root pixmap) can be saved as a PNG.
    virtual bool canSnapshot() const { return false; }
    virtual bool snapshot(const Place& place, const QString& pngPath);
    // Whether the place now shows the picture in the file at `path` as
    // setPicture would show it; for pictures that are no file, which can
    // only be compared by their pixels (false where that cannot be done).
    virtual bool shows(const Place& place, const QString& path);
    // Both give false with a message in `error` when the desktop refuses.
    virtual bool setPicture(const Place& place, const QString& path, QString* error) = 0;
    virtual bool clearPicture(const Place& place, QString* error) = 0;

    // The backend for the running desktop, from XDG_CURRENT_DESKTOP and
    // DESKTOP_SESSION: GNOME (and Unity, Budgie), Cinnamon, MATE, Xfce, KDE
    // Plasma; anything else on X11 gets the root window pixmap of `x11Display`
    // (X11Display::name(), the display the application shows on).
    static std::unique_ptr<DesktopBackend> forRunningDesktop(const QByteArray& x11Display);
    enum class Desktop { Gnome, Cinnamon, Mate, Xfce, Plasma, Bare };
    static Desktop detect(const QString& currentDesktop, const QString& session);

protected:
    static Picture unknown(const QString& error);
};
