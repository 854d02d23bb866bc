/*
 * Reads and writes a desktop picture held in one GSettings schema, by running the gsettings tool
 * for every access. The factories fix the schema, the key and whether the value is a URI or a
 * plain path. places() puts the key to use in Place::setting, and current(), setPicture() and
 * clearPicture() act on whichever key that names. Text going out passes through quote() and text
 * coming back through parseString(), so the two must agree on escapes. Apart from the
 * constructor's values, the only state is the remembered answer on whether the schema has the dark
 * key.
 */
#include "Tarvo/Services/GSettingsBackend.h"

#include "Tarvo/Services/DesktopTool.h"

#include <QUrl>

GSettingsBackend::GSettingsBackend(QString schema, QString key, Value value, QString darkKey)
    : m_schema(std::move(schema))
    , m_key(std::move(key))
    , m_value(value)
    , m_darkKey(std::move(darkKey))
{
}

std::unique_ptr<GSettingsBackend> GSettingsBackend::gnome()
{
    return std::make_unique<GSettingsBackend>(QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
                                              Value::Uri, QStringLiteral("picture-uri-dark"));
}

std::unique_ptr<GSettingsBackend> GSettingsBackend::cinnamon()
{
    return std::make_unique<GSettingsBackend>(QStringLiteral("org.cinnamon.desktop.background"),
                                              QStringLiteral("picture-uri"), Value::Uri);
}

std::unique_ptr<GSettingsBackend> GSettingsBackend::mate()
{
    return std::make_unique<GSettingsBackend>(QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"),
                                              Value::Path);
}

std::optional<QString> GSettingsBackend::parseString(const QString& printed)
{
    QString text = printed.trimmed();
    // A lone quote character would otherwise pass as both the opening and the closing one.
    if (text.size() < 2)
        return std::nullopt;
    const QChar quoteChar = text.front();
    if ((quoteChar != QLatin1Char('\'') && quoteChar != QLatin1Char('"')) || text.back() != quoteChar)
        return std::nullopt;
    text = text.mid(1, text.size() - 2);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            // Steps past the backslash, so the escaped character is consumed here and not read
            // again as the start of another escape.
            const QChar next = text[++i];
            switch (next.unicode()) {
            case 'n': c = QLatin1Char('\n'); break;
            case 't': c = QLatin1Char('\t'); break;
            case 'r': c = QLatin1Char('\r'); break;
            case 'u':
                if (i + 4 < text.size()) {
                    c = QChar(text.mid(i + 1, 4).toUShort(nullptr, 16));
                    i += 4;
                }
                break;
            default: c = next; break;
            }
        }
        result += c;
    }
    return result;
}

QString GSettingsBackend::quote(const QString& text)
{
    QString escaped = text;
    // Backslashes must be doubled first; done later, this would also double the ones added for
    // quotes and newlines. The text it's comes out as 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QList<DesktopBackend::Place> GSettingsBackend::places()
{
    // Earlier versions kept the one picture under every screen's key.
    QStringList screenKeys;
    for (const WallpaperScreen& screen : screens())
        screenKeys.append(screen.key);
    const QString where = QStringLiteral("this display");
    // The backup key carries the schema, as in org.mate.background/picture-filename, so entries of
    // different desktops stay apart. The setting is the bare key that gsettings expects.
    QList<Place> result{ Place{ m_schema + QLatin1Char('/') + m_key, where, {}, m_key, screenKeys } };
    if (hasDarkKey())
        result.append(Place{ m_schema + QLatin1Char('/') + m_darkKey, where + QStringLiteral(" (dark style)"), {}, m_darkKey, screenKeys });
    return result;
}

DesktopBackend::Picture GSettingsBackend::current(const Place& place)
{
    const DesktopTool::Output output = DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("get"), m_schema, place.setting });
    if (!output.ok)
        return unknown(output.error);
    const std::optional<QString> value = parseString(output.out);
    if (!value)
        return unknown(QStringLiteral("gsettings gave a value Tarvo cannot read."));
    Picture picture;
    // An empty setting returns the default Picture, whose kind is None.
    if (value->isEmpty())
        return picture;
    if (m_value == Value::Path) {
        picture.kind = value->startsWith(QLatin1Char('/')) ? Picture::Kind::File : Picture::Kind::Other;
        picture.path = *value;
        return picture;
    }
    const QUrl url(*value);
    if (url.isLocalFile()) {
        picture.kind = Picture::Kind::File;
        picture.path = url.toLocalFile();
    } else {
        // The path stays empty here, unlike the plain-path case above, which keeps the raw value
        // even for Other.
        picture.kind = Picture::Kind::Other;
    }
    return picture;
}

bool GSettingsBackend::hasDarkKey()
{
    if (m_darkKey.isEmpty())
        return false;
    // Unset means not yet known. Only a successful listing fills it, so the tool runs once per
    // backend after that, and a failed listing is not remembered as "no dark key".
    if (!m_hasDarkKey) {
        const DesktopTool::Output keys = DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("list-keys"), m_schema });
        if (!keys.ok)
            return false; // asked again next time
        // Compares whole lines, so a longer key that merely contains this name does not count.
        m_hasDarkKey = keys.out.split(QLatin1Char('\n')).contains(m_darkKey);
    }
    return *m_hasDarkKey;
}

bool GSettingsBackend::write(const QString& key, const QString& value, QString* error)
{
    const DesktopTool::Output output
        = DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("set"), m_schema, key, quote(value) });
    if (!output.ok && error)
        *error = output.error;
    return output.ok;
}

bool GSettingsBackend::setPicture(const Place& place, const QString& path, QString* error)
{
    if (!DesktopTool::isPlainAbsolutePath(path)) {
        if (error)
            *error = QStringLiteral("The picture's path cannot be used.");
        return false;
    }
    return write(place.setting, m_value == Value::Uri ? QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) : path, error);
}

bool GSettingsBackend::clearPicture(const Place& place, QString* error)
{
    // Writes an empty string rather than resetting the key to the schema's default, and current()
    // then reports None.
    return write(place.setting, QString(), error);
}
