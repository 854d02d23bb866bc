/*
 * Reads and changes the wallpaper by composing small JavaScript programs that plasmashell runs
 * over D-Bus. A program is a selection, which fills the script array `found`, followed by a part
 * that lists, reads or writes what was found; evaluate() sends it and hands back the printed text.
 * places() puts a desktop id in a place's setting, and selection() uses it later to reach that
 * same desktop for current(), setPicture() and clearPicture(). The scripts answer by printing
 * "image:", "other:" or "done:", so the script text and the code that parses it must change
 * together.
 */
#include "Tarvo/Services/PlasmaBackend.h"

#include "Tarvo/Services/DesktopTool.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// All four numbers must match exactly. Several desktops can match, one per activity, and no match
// leaves `found` empty rather than raising an error.
QString selectDesktops(const QRect& geometry)
{
    // Plain numbers only: the geometry is ours.
    return QStringLiteral(
               "var found = [];\n"
               "var all = desktops();\n"
               "for (var i = 0; i < all.length; ++i) {\n"
               "  var g = screenGeometry(all[i].screen);\n"
               "  if (g.x == %1 && g.y == %2 && g.width == %3 && g.height == %4) found.push(all[i]);\n"
               "}\n")
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height());
}

// One desktop by its containment id (a plain number of Plasma's own).
QString selectDesktop(int id)
{
    // An id that no longer exists leaves `found` empty, so a read prints nothing and a write
    // reports "done:0".
    return QStringLiteral("var found = [];\n"
                          "var one = desktopById(%1);\n"
                          "if (one) found.push(one);\n")
        .arg(id);
}

// Looks at the first match only and has three answers: nothing when no desktop was found, "other:"
// when another wallpaper plugin is in use, and "image:" followed by the stored value, which may be
// empty.
QString readFrom(const QString& selection)
{
    return selection
        + QStringLiteral("if (found.length > 0) {\n"
                         "  var d = found[0];\n"
                         "  if (d.wallpaperPlugin != 'org.kde.image') { print('other:'); }\n"
                         "  else { d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                         "         print('image:' + d.readConfig('Image')); }\n"
                         "}\n");
}

// Changes every desktop in `found`, switching it to the image plugin first, and prints how many
// there were so that the caller can tell a write that reached nothing.
QString writeTo(const QString& selection, const QString& imageValue)
{
    // arg() binds to this second literal alone; the selection, whose numbers are already filled
    // in, is not searched for place markers again.
    return selection
        + QStringLiteral("for (var j = 0; j < found.length; ++j) {\n"
                         "  var d = found[j];\n"
                         "  d.wallpaperPlugin = 'org.kde.image';\n"
                         "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                         "  d.writeConfig('Image', %1);\n"
                         "}\n"
                         "print('done:' + found.length);\n")
              .arg(PlasmaBackend::literal(imageValue));
}

} // namespace

PlasmaBackend::PlasmaBackend(const QDBusConnection& bus)
    : m_bus(bus)
{
}

QString PlasmaBackend::literal(const QString& text)
{
    // A one-element JSON array, compact, minus its brackets: a string literal
    // with quotes, backslashes and control characters escaped.
    const QByteArray json = QJsonDocument(QJsonArray{ text }).toJson(QJsonDocument::Compact);
    // For the text a"b the JSON is ["a\"b"], and dropping the first and last byte leaves "a\"b"
    // with its own quotes. An empty text gives "", still a valid literal.
    QString result = QString::fromUtf8(json.mid(1, json.size() - 2));
    // JavaScript, unlike JSON, ends a line at these two.
    result.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    result.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return result;
}

QString PlasmaBackend::readScript(const QRect& geometry)
{
    return readFrom(selectDesktops(geometry));
}

QString PlasmaBackend::writeScript(const QRect& geometry, const QString& imageValue)
{
    return writeTo(selectDesktops(geometry), imageValue);
}

QString PlasmaBackend::listScript(const QRect& geometry)
{
    return selectDesktops(geometry) + QStringLiteral("for (var j = 0; j < found.length; ++j) print(found[j].id + '\\n');\n");
}

// An empty setting does not parse as a number, so a place made without an id falls back to
// matching by geometry.
QString PlasmaBackend::selection(const Place& place)
{
    bool isNumber = false;
    const int id = place.setting.toInt(&isNumber);
    return isNumber ? selectDesktop(id) : selectDesktops(place.screen.geometry);
}

QList<DesktopBackend::Place> PlasmaBackend::places()
{
    // A screen has a desktop per activity, each with a picture of its own.
    QList<Place> result;
    for (const WallpaperScreen& screen : screens()) {
        QString output;
        QStringList ids;
        // A failed call is not reported here: `ids` stays empty and the screen gets the same
        // fallback as one without desktops.
        if (evaluate(listScript(screen.geometry), &output, nullptr)) {
            // Nine digits at most, so 999999999 is the largest id and fits an int; toInt() in
            // selection() then cannot overflow. Other printed lines are dropped.
            static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
            for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (number.match(line.trimmed()).hasMatch())
                    ids.append(line.trimmed());
            }
        }
        // The screen still gets one place, with an empty setting, so it stays in the list when
        // Plasma gave no ids.
        if (ids.isEmpty()) {
            result.append(Place{ screen.key, screen.name, screen, QString(), {} });
            continue;
        }
        for (const QString& id : ids) {
            // The first desktop keeps the screen's own key, as it always had.
            const bool first = id == ids.first();
            // Ids 12 and 15 on a screen with key K give the keys "K" and "K/desktop15". Both carry
            // their id as the setting.
            result.append(Place{ first ? screen.key : screen.key + QStringLiteral("/desktop") + id,
                                 first ? screen.name : screen.name + QStringLiteral(" (another activity)"), screen, id, {} });
        }
    }
    return result;
}

// True means that a reply arrived, not that the script found a desktop; callers judge that from
// the output. Both pointers may be null, and `output` is left untouched on failure.
bool PlasmaBackend::evaluate(const QString& script, QString* output, QString* error)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    const int timeoutMs = 5000;
    QDBusPendingCall pending = m_bus.asyncCall(call, timeoutMs);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // Timers and D-Bus traffic are still handled in this loop, so other slots can run before
        // evaluate() returns. Callers must not count on shared state staying the same across the
        // call.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error) {
            const QDBusError::ErrorType type = pending.error().type();
            *error = type == QDBusError::NoReply || type == QDBusError::Timeout
                ? DesktopTool::timeoutMessage(QStringLiteral("Plasma"), timeoutMs)
                : QStringLiteral("Plasma did not accept the wallpaper: ") + reply.errorMessage();
        }
        return false;
    }
    // A reply without arguments yields an empty string, the same as a script that printed nothing.
    if (output)
        *output = reply.arguments().value(0).toString();
    return true;
}

DesktopBackend::Picture PlasmaBackend::current(const Place& place)
{
    Picture picture;
    QString output;
    QString error;
    if (!evaluate(readFrom(selection(place)), &output, &error))
        return unknown(error);
    output = output.trimmed();
    // Empty output means that no desktop matched; anything else without the prefix means that
    // another plugin draws the background.
    if (!output.startsWith(QLatin1String("image:"))) {
        picture.kind = output.isEmpty() ? Picture::Kind::None : Picture::Kind::Other;
        return picture;
    }
    // Six is the length of "image:". An empty remainder is what clearPicture() leaves behind, and
    // it returns the picture with its initial kind.
    const QString value = output.mid(6);
    if (value.isEmpty())
        return picture;
    const QUrl url = QUrl(value);
    if (url.isLocalFile() || value.startsWith(QLatin1Char('/'))) {
        picture.kind = Picture::Kind::File;
        picture.path = url.isLocalFile() ? url.toLocalFile() : value;
    } else {
        picture.kind = Picture::Kind::Other;
    }
    return picture;
}

bool PlasmaBackend::setPicture(const Place& place, const QString& path, QString* error)
{
    if (!DesktopTool::isPlainAbsolutePath(path)) {
        if (error)
            *error = QStringLiteral("The picture's path cannot be used.");
        return false;
    }
    QString output;
    if (!evaluate(writeTo(selection(place), QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())), &output, error))
        return false;
    // The script ran without error but had nothing to write to, so this must be reported as a
    // failure.
    if (output.trimmed() == QLatin1String("done:0")) {
        if (error)
            *error = QStringLiteral("Plasma has no desktop on ") + place.screen.name + QStringLiteral(".");
        return false;
    }
    return true;
}

bool PlasmaBackend::clearPicture(const Place& place, QString* error)
{
    return evaluate(writeTo(selection(place), QString()), nullptr, error);
}
