#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The application's own login item: an XDG autostart entry,
// "$XDG_CONFIG_HOME/autostart/tarvo.desktop", that starts the executable.
class LoginItem
{
public:
    enum class Status { notRegistered, enabled, disabled };

    // The entry at desktopFilePath starting executablePath.
    LoginItem(QString desktopFilePath, QString executablePath);
    // The standard entry for the running executable.
    static LoginItem standard();
    static QString standardPath();

    // enabled: the file exists with Type=Application, not Hidden=true and not
    // X-GNOME-Autostart-enabled=false. disabled: it exists but one of those
    // fails. notRegistered: no file.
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
};
