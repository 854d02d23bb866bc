#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The application's own login item: an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/tarvo.desktop", that starts the executable.
// The entry names the executable in TryExec too, so that once the program is
// removed the session skips the entry instead of failing to start it.
class LoginItem
{
public:
    enum class Status { notRegistered, enabled, disabled, otherCopy };

    // The entry at desktopFilePath starting executablePath. An entry found
    // starting another copy of the program that still exists is left to that
    // copy, unless replacesOtherCopies is set: an installed copy takes the
    // entry over from a build folder's.
    LoginItem(QString desktopFilePath, QString executablePath, bool replacesOtherCopies = false);
    // The standard entry for the running executable.
    static LoginItem standard(bool replacesOtherCopies = false);
    static QString standardPath();
    // The running executable's path, from the target of /proc/self/exe.
    static QString runningExecutable();
    static QString executableFromLink(QString target);

    // enabled: the file exists with Type=Application, not Hidden=true and not
    // X-GNOME-Autostart-enabled=false, and starts this item's executable (or
    // a copy it does not replace). otherCopy: it would be enabled, but starts
    // a program that is gone or that this copy replaces, or starts this one
    // without naming it in TryExec (an entry written by an older version).
    // disabled: it exists but one of the keys says off. notRegistered: no
    // file.
    Status status() const;
    bool registerItem(QString* errorMessage = nullptr);
    bool unregisterItem(QString* errorMessage = nullptr);

    QString desktopFilePath() const { return m_desktopFilePath; }
    // The entry's whole text.
    QString desktopEntry() const;

    // One Exec argument quoted by the Desktop Entry rules (double quotes,
    // backslash before " ` $ \, % doubled), then escaped as a key-file string.
    static QString quoteExecArgument(const QString& argument);
    // The reverse, for checking: the arguments of an Exec value as the
    // launcher reads them; no value when the text is malformed.
    static std::optional<QStringList> splitExec(const QString& execValue);

private:
    QString m_desktopFilePath;
    QString m_executablePath;
    bool m_replacesOtherCopies = false;
};
