/*
 * Manages the autostart desktop entry that starts the program at login, and judges an entry
 * already there. Registering builds the text with the program path quoted for Exec and puts the
 * file in place as a whole; unregistering deletes it. The status is read afresh from disk at each
 * call by undoing that quoting and comparing the program found with this one. Quoting and
 * splitting are inverse operations in two layers, command line inside key file, and must be
 * changed together.
 */
#include "platform/login/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The values of the keys of the [Desktop Entry] group, still escaped.
QHash<QString, QString> entryValues(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inEntryGroup = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Keys of other groups, such as desktop actions with an Exec of their own, must not be
            // mistaken for the entry's.
            inEntryGroup = line == u"[Desktop Entry]";
            continue;
        }
        // A line without an equals sign, or with nothing before it, is skipped rather than failing
        // the whole file.
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of several equal keys wins.
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

// The key-file escapes of a string value (\s \n \t \r \\) undone.
std::optional<QString> unescapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash with nothing after it makes the value malformed, as does an unknown escape
        // below.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// The general string escapes of the key file (\\ \n \t \r; \s for a
// leading space).
QString escapeString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        case ' ':
            // Only the first character can find the result empty. A plain leading space would be
            // lost when the value is trimmed on reading; later spaces stay as they are.
            escaped += escaped.isEmpty() ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The program an Exec value starts, as a path; empty when there is none.
QString programOf(const QString& execValue)
{
    // A malformed Exec value is treated like a missing one: both come out as an empty program.
    const std::optional<QStringList> arguments = LoginItem::splitExec(execValue);
    if (!arguments || arguments->isEmpty())
        return {};
    const QString& program = arguments->first();
    // A bare name is looked up in PATH, and the result is empty when nothing is found there.
    return program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
}

// Compares through symbolic links. Equal strings match even when no such file exists, but two
// different missing paths do not: both have an empty canonical path, which would otherwise compare
// equal.
bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

LoginItem::LoginItem(QString desktopFilePath, QString executablePath, bool replacesOtherCopies)
    : m_desktopFilePath(std::move(desktopFilePath))
    , m_executablePath(std::move(executablePath))
    , m_replacesOtherCopies(replacesOtherCopies)
{
}

QString LoginItem::runningExecutable()
{
    return executableFromLink(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

QString LoginItem::executableFromLink(QString target)
{
    // Without a readable link the bare command name is used, to be found through PATH at login.
    if (target.isEmpty())
        return QStringLiteral("tarvo");
    // A program replaced on disk while it runs (a package upgrade) is named
    // "<path> (deleted)"; the new program is at the old path.
    const QString deleted = QStringLiteral(" (deleted)");
    // The existence check spares a file whose real name ends this way. Otherwise "/opt/app
    // (deleted)" becomes "/opt/app".
    if (target.endsWith(deleted) && !QFileInfo::exists(target))
        target.chop(deleted.size());
    return target;
}

QString LoginItem::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/tarvo.desktop");
}

LoginItem LoginItem::standard(bool replacesOtherCopies)
{
    return LoginItem(standardPath(), runningExecutable(), replacesOtherCopies);
}

// The checks run from the cheapest to the most telling: no file, an entry switched off, an entry
// for this program, then one for another program. A switched-off entry is reported as such
// whatever program it names, so a user's choice to disable it is seen first.
LoginItem::Status LoginItem::status() const
{
    if (!QFileInfo::exists(m_desktopFilePath))
        return Status::notRegistered;
    const QHash<QString, QString> values = entryValues(m_desktopFilePath);
    // Type must be present and right, while the other two keys count only when they carry the
    // disabling value; left out, they leave the entry enabled.
    const bool enabled = values.value(QStringLiteral("Type")) == u"Application"
        && values.value(QStringLiteral("Hidden")) != u"true"
        && values.value(QStringLiteral("X-GNOME-Autostart-enabled")) != u"false";
    if (!enabled)
        return Status::disabled;
    const QString program = programOf(values.value(QStringLiteral("Exec")));
    // An entry for this program from before entries named it in TryExec
    // would outlive the program: it is written again.
    if (sameFile(program, m_executablePath))
        return values.contains(QStringLiteral("TryExec")) ? Status::enabled : Status::otherCopy;
    // An entry for another program counts as enabled only if that program can still be run and
    // this item was not told to replace other copies. An Exec that names no program therefore ends
    // as otherCopy.
    const bool programExists = !program.isEmpty() && QFileInfo(program).isExecutable();
    return programExists && !m_replacesOtherCopies ? Status::enabled : Status::otherCopy;
}

// Exec is a command line and gets both quoting layers; TryExec is a plain path and gets only the
// string escapes. Both values go in through one arg() call, so a percent sign and digit inside a
// path are not taken for a placeholder.
QString LoginItem::desktopEntry() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tarvo\n"
                          "Comment=A living desktop: scenes, weather and snow behind your windows\n"
                          "Exec=%1\n"
                          "TryExec=%2\n"
                          "Icon=tarvo\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoteExecArgument(m_executablePath), escapeString(m_executablePath));
}

bool LoginItem::registerItem(QString* errorMessage)
{
    const QString folder = QFileInfo(m_desktopFilePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not create the folder %1.").arg(folder);
        return false;
    }
    // Unbuffered, so that a short write is caught rather than committed.
    QSaveFile file(m_desktopFilePath);
    const QByteArray bytes = desktopEntry().toUtf8();
    // QSaveFile writes to a temporary file and replaces the entry only in commit(). When any part
    // fails, the early return drops the temporary file and an earlier entry stays as it was.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size();
    if (!written || !file.commit()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not write %1: %2").arg(m_desktopFilePath, file.errorString());
        return false;
    }
    return true;
}

bool LoginItem::unregisterItem(QString* errorMessage)
{
    QFile file(m_desktopFilePath);
    // Nothing to remove counts as success, so the call can be repeated.
    if (!file.exists())
        return true;
    if (!file.remove()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Could not remove %1: %2").arg(m_desktopFilePath, file.errorString());
        return false;
    }
    return true;
}

QString LoginItem::quoteExecArgument(const QString& argument)
{
    // Quoting rule: inside double quotes, " ` $ and \ take a backslash; a
    // literal % is written %% so it is never read as a field code.
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        // The path /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" after the string escapes. A
        // single backslash in a path ends up as four in the file.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // Then the general string escapes of the key file, applied on top.
    return escapeString(quoted);
}

// Splits an Exec value into its arguments by walking the unescaped text with two flags, inside
// quotes and inside an argument. Quotes may open in mid-word, so a"b c"d is the one argument ab
// cd. The value "/opt/my app" --bg %u gives /opt/my app and --bg. Malformed text gives nullopt,
// which differs from the empty list of an empty value.
std::optional<QStringList> LoginItem::splitExec(const QString& execValue)
{
    const auto text = unescapeString(execValue);
    if (!text)
        return std::nullopt;
    QStringList arguments;
    QString current;
    // Kept apart from the text collected so far, so that an empty pair of quotes still yields an
    // empty argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (++i == text->size())
                    return std::nullopt;
                const QChar next = text->at(i);
                if (next != u'"' && next != u'`' && next != u'$' && next != u'\\')
                    return std::nullopt;
                current += next;
            } else if (c == u'%') {
                // Field codes are not expanded inside quotes: only a doubled percent sign is
                // accepted there.
                if (++i == text->size() || text->at(i) != u'%')
                    return std::nullopt;
                current += u'%';
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ') {
            // Runs of spaces add no empty arguments, because the flag is already down after the
            // first.
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u'%') {
            if (++i == text->size())
                return std::nullopt;
            // Field codes other than %% expand to nothing without files.
            if (text->at(i) == u'%') {
                current += u'%';
                inArgument = true;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // A quote left open makes the whole value malformed, even if earlier arguments were complete.
    if (quoted)
        return std::nullopt;
    // The last argument has no space after it to close it.
    if (inArgument)
        arguments.append(current);
    return arguments;
}
