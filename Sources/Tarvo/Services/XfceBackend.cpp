#include "Tarvo/Services/XfceBackend.h"

#include "Tarvo/Services/DesktopTool.h"

#include <QRegularExpression>

namespace {

const QString kChannel = QStringLiteral("xfce4-desktop");

bool isPlainOutputName(const QString& key)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return plain.match(key).hasMatch();
}

QString monitorPrefix(const QString& key)
{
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
    std::sort(found.begin(), found.end());
    QStringList result;
    for (const auto& [number, property] : found)
        result.append(property);
    return result;
}

DesktopBackend::Picture XfceBackend::current(const WallpaperScreen& screen)
{
    Picture picture;
    const QStringList properties = imageProperties(channelProperties(), screen.key);
    if (properties.isEmpty())
        return picture;
    const DesktopTool::Output output
        = DesktopTool::run(QStringLiteral("xfconf-query"), { QStringLiteral("-c"), kChannel, QStringLiteral("-p"), properties.first() });
    if (!output.ok) {
        picture.kind = Picture::Kind::Other;
        return picture;
    }
    QString value = output.out;
    if (value.endsWith(QLatin1Char('\n')))
        value.chop(1);
    if (value.isEmpty())
        return picture;
    picture.kind = value.startsWith(QLatin1Char('/')) ? Picture::Kind::File : Picture::Kind::Other;
    picture.path = value;
    return picture;
}

bool XfceBackend::write(const WallpaperScreen& screen, const QString& value, QString* error)
{
    if (!isPlainOutputName(screen.key)) {
        if (error)
            *error = QStringLiteral("The screen ") + screen.name + QStringLiteral(" has a name Xfce cannot be asked about.");
        return false;
    }
    QStringList properties = imageProperties(channelProperties(), screen.key);
    const bool create = properties.isEmpty();
    if (create)
        properties.append(monitorPrefix(screen.key) + QStringLiteral("workspace0/last-image"));
    for (const QString& property : properties) {
        QStringList arguments{ QStringLiteral("-c"), kChannel, QStringLiteral("-p"), property };
        if (create)
            arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("string");
        arguments << QStringLiteral("-s") << value;
        const DesktopTool::Output output = DesktopTool::run(QStringLiteral("xfconf-query"), arguments);
        if (!output.ok) {
            if (error)
                *error = output.error;
            return false;
        }
    }
    return true;
}

bool XfceBackend::setPicture(const WallpaperScreen& screen, const QString& path, QString* error)
{
    if (!DesktopTool::isPlainAbsolutePath(path)) {
        if (error)
            *error = QStringLiteral("The picture's path cannot be used.");
        return false;
    }
    return write(screen, path, error);
}

bool XfceBackend::clearPicture(const WallpaperScreen& screen, QString* error)
{
    return write(screen, QString(), error);
}
