#include "Tarvo/App/CommandLine.h"

#include "Tarvo/Model/AppConfig.h"
#include "core/EffectID.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// Options that QGuiApplication and QApplication take off the command line
// themselves; they are accepted here so that they still reach Qt.
struct QtOption
{
    const char* name;
    bool takesValue;
};

constexpr QtOption qtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"display", true},     {"geometry", true},           {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true}, {"title", true},             {"name", true},          {"style", true},
    {"stylesheet", true},  {"session", true},            {"reverse", false},      {"widgetcount", false},
    {"sync", false},       {"nograb", false},            {"dograb", false},       {"visual", true},
    {"ncols", true},       {"cmap", false},              {"qmljsdebugger", true},
};

} // namespace

const QList<CommandLine::Switch>& CommandLine::switches()
{
    static const QList<Switch> list = [] {
        QStringList effects;
        for (const EffectID& effect : EffectID::allCases())
            effects.append(effect.rawValue());
        const char* const rows[][3] = {
        {"help", "", "Print this help and exit."},
        {"version", "", "Print the version and build and exit."},
        {"open-settings", "", "Open the settings window once Tarvo has started."},
        {"settings-tab", "N",
         "Select the settings window's tab N (0 General, 1 Weather, 2 Scenes, 3 Effects, 4 Sound, 5 About)."
         " Takes effect with --open-settings or when the window next opens."},
        {"show-menu", "", "Open the status menu once Tarvo has started."},
        {"skip-onboarding", "", "Mark the welcome as done and never show it."},
        {"force-onboarding", "", "Show the welcome again, as on a first start."},
        {"snow", "", "Force the snow effect whatever the weather."},
        {"effect", "ID", "Force the effect ID whatever the weather; ID is one of: "},
        {"preview-santa", "", "Send the sleigh across the screen soon after start."},
        {"preview-stars", "", "Show shooting stars soon after start."},
        };
        QList<Switch> made;
        for (const auto& row : rows) {
            Switch s{QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])};
            if (s.name == u"effect")
                s.description += effects.join(QStringLiteral(", ")) + QLatin1Char('.');
            made.append(s);
        }
        return made;
    }();
    return list;
}

QString CommandLine::usage()
{
    QString text = QStringLiteral("Usage: tarvo [options]\n"
                                  "A living desktop: a scene with the weather outside, in the system tray.\n\n"
                                  "Options:\n");
    QList<QString> heads;
    qsizetype width = 0;
    for (const Switch& s : switches()) {
        QString head = QStringLiteral("  --") + s.name;
        if (!s.valueName.isEmpty())
            head += QLatin1Char(' ') + s.valueName;
        width = std::max(width, head.size());
        heads.append(head);
    }
    // Descriptions wrap at word breaks to stay within 80 columns.
    const qsizetype indent = width + 2;
    for (qsizetype i = 0; i < heads.size(); ++i) {
        QString line = heads[i].leftJustified(indent);
        for (const QString& word : switches()[i].description.split(QLatin1Char(' '))) {
            if (line.size() > indent && line.size() + 1 + word.size() > 79) {
                text += line + QLatin1Char('\n');
                line = QString(indent, QLatin1Char(' '));
            }
            if (line.size() > indent)
                line += QLatin1Char(' ');
            line += word;
        }
        text += line + QLatin1Char('\n');
    }
    text += QStringLiteral("\nThe usual Qt display options (-display, -platform, ...) are accepted too.\n");
    return text;
}

CommandLine::Outcome CommandLine::check(const QStringList& arguments)
{
    QCommandLineParser parser;
    // -display and -platform are whole words, as Qt reads them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Switch& s : switches())
        parser.addOption(QCommandLineOption(s.name, QString(), s.valueName));
    for (const QtOption& option : qtOptions) {
        QCommandLineOption qt(QString::fromUtf8(option.name), QString(),
                              option.takesValue ? QStringLiteral("value") : QString());
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }

    if (!parser.parse(arguments)) {
        return {usageErrorExit, {},
                QStringLiteral("tarvo: %1\nTry 'tarvo --help' for the options.\n").arg(parser.errorText())};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return {usageErrorExit, {},
                QStringLiteral("tarvo: unexpected argument '%1'\nTry 'tarvo --help' for the options.\n")
                    .arg(parser.positionalArguments().constFirst())};
    }
    if (parser.isSet(QStringLiteral("help")))
        return {0, usage(), {}};
    if (parser.isSet(QStringLiteral("version")))
        return {0, QStringLiteral("Tarvo %1 (%2)\n").arg(AppConfig::version(), AppConfig::build()), {}};
    return {};
}
