/*
 * Reads and writes Xfce desktop pictures by running xfconf-query. places() lists the channel once
 * and turns each screen's last-image properties into places; a place's setting carries the full
 * property path, which current() and write() hand back to the tool. setPicture() and
 * clearPicture() both end in write(). A place with an empty setting stands for a screen whose name
 * cannot go into a property path: it reads as having no picture, and a write to it fails.
 */
#include "Tarvo/Services/XfceBackend.h"

#include "Tarvo/Services/DesktopTool.h"

#include <QRegularExpression>

namespace {

const QString kChannel = QStringLiteral("xfce4-desktop");

// A slash in the name would add a segment to the path that monitorPrefix builds, so such a key
// gets no property at all. An empty key fails too.
bool isPlainOutputName(const QString& key)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return plain.match(key).hasMatch();
}

QString monitorPrefix(const QString& key)
{
    // The closing slash keeps one monitor from matching another: "monitorDP-1/" does not begin a
    // property of "monitorDP-10".
    return QStringLiteral("/backdrop/screen0/monitor") + key + QLatin1Char('/');
}

QStringList channelProperties()
{
    const DesktopTool::Output output = DesktopTool::run(QStringLiteral("xfconf-query"), { QStringLiteral("-c"), kChannel, QStringLiteral("-l") });
    if (!output.ok)
        return {};
    QStringList lines = output.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

} // namespace

QStringList XfceBackend::imageProperties(const QStringList& properties, const QString& screenKey)
{
    if (!isPlainOutputName(screenKey))
        return {};
    const QString prefix = monitorPrefix(screenKey);
    static const QRegularExpression workspace(QStringLiteral("^workspace([0-9]+)/last-image$"));
    QList<QPair<int, QString>> found;
    for (const QString& property : properties) {
        if (!property.startsWith(prefix))
            continue;
        const QRegularExpressionMatch match = workspace.match(property.mid(prefix.size()));
        if (match.hasMatch())
            found.append({ match.captured(1).toInt(), property });
    }
    // Pairs sort by the workspace number first, so workspace 2 comes before workspace 10, which
    // plain text order would put the other way round.
    std::sort(found.begin(), found.end());
    QStringList result;
    for (const auto& [number, property] : found)
        result.append(property);
    return result;
}

QList<DesktopBackend::Place> XfceBackend::places()
{
    static const QRegularExpression workspace(QStringLiteral("/workspace([0-9]+)/last-image$"));
    const QStringList channel = channelProperties();
    QList<Place> result;
    for (const WallpaperScreen& screen : screens()) {
        const QStringList properties = imageProperties(channel, screen.key);
        if (properties.isEmpty()) {
            // A monitor Xfce has not drawn on yet: a set makes its first
            // workspace's property (none for a name Xfce cannot be asked about).
            const QString property
                = isPlainOutputName(screen.key) ? monitorPrefix(screen.key) + QStringLiteral("workspace0/last-image") : QString();
            result.append(Place{ screen.key, screen.name, screen, property, {} });
            continue;
        }
        for (const QString& property : properties) {
            // The first workspace keeps the screen's own key, as it always had.
            const QString number = workspace.match(property).captured(1);
            const bool first = number.toInt() == 0;
            // On a screen with key "DP-1", workspace2 gets the key "DP-1/workspace2" and a name
            // ending in "(workspace 3)": the key keeps Xfce's number, the shown name counts from
            // one.
            result.append(Place{ first ? screen.key : screen.key + QStringLiteral("/workspace") + number,
                                 first ? screen.name : screen.name + QStringLiteral(" (workspace %1)").arg(number.toInt() + 1),
                                 screen, property, {} });
        }
    }
    return result;
}

DesktopBackend::Picture XfceBackend::current(const Place& place)
{
    Picture picture;
    if (place.setting.isEmpty())
        return picture;
    const DesktopTool::Output output
        = DesktopTool::run(QStringLiteral("xfconf-query"), { QStringLiteral("-c"), kChannel, QStringLiteral("-p"), place.setting });
    if (!output.ok) {
        // A property that does not exist yet holds no picture.
        if (!output.timedOut && !channelProperties().contains(place.setting))
            return picture;
        // A timeout, or a failure on a property that does exist, must not pass for an empty
        // desktop, so the tool's reason is handed on.
        return unknown(output.error);
    }
    QString value = output.out;
    // Takes off only the one line end the tool prints; trimming would also eat spaces that belong
    // to a file name.
    if (value.endsWith(QLatin1Char('\n')))
        value.chop(1);
    if (value.isEmpty())
        return picture;
    picture.kind = value.startsWith(QLatin1Char('/')) ? Picture::Kind::File : Picture::Kind::Other;
    picture.path = value;
    return picture;
}

bool XfceBackend::write(const Place& place, const QString& value, QString* error)
{
    if (place.setting.isEmpty()) {
        if (error)
            *error = QStringLiteral("The screen ") + place.screen.name + QStringLiteral(" has a name Xfce cannot be asked about.");
        return false;
    }
    // -n makes the property when it is missing and is harmless otherwise.
    const DesktopTool::Output output = DesktopTool::run(
        QStringLiteral("xfconf-query"),
        { QStringLiteral("-c"), kChannel, QStringLiteral("-p"), place.setting, QStringLiteral("-n"), QStringLiteral("-t"),
          QStringLiteral("string"), QStringLiteral("-s"), value });
    if (!output.ok && error)
        *error = output.error;
    return output.ok;
}

bool XfceBackend::setPicture(const Place& place, const QString& path, QString* error)
{
    if (!DesktopTool::isPlainAbsolutePath(path)) {
        if (error)
            *error = QStringLiteral("The picture's path cannot be used.");
        return false;
    }
    return write(place, path, error);
}

bool XfceBackend::clearPicture(const Place& place, QString* error)
{
    // Stores an empty string and leaves the property in place; current() reads that back as no
    // picture.
    return write(place, QString(), error);
}
