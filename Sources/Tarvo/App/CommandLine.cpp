/*
 * Turns a command line into either a text with an exit code or a short list of switches to carry
 * out. check() has QCommandLineParser judge the arguments against Tarvo's switch table and a
 * second table of Qt's options, then tests the effect and tab values. Arguments that pass are
 * walked again by switchesInOrder(), which relies on those checks for its simple stepping. The
 * resulting list puts a value in the entry after its switch, the form applyLaunchSwitches()
 * searches when it stores the changes.
 */
#include "Tarvo/App/CommandLine.h"

#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Model/SettingsStore.h"
#include "core/EffectID.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

// Options that QGuiApplication and QApplication take off the command line
// themselves; they are accepted here so that they still reach Qt.
struct QtOption
{
    const char* name;
    // Tells check() whether the parser should expect a value, and switchesInOrder() whether the
    // next argument may be that value and has to be stepped over.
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

const QtOption* qtOption(const QString& name)
{
    for (const QtOption& option : qtOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

QString effectList()
{
    QStringList effects;
    for (const EffectID& effect : EffectID::allCases())
        effects.append(effect.rawValue());
    return effects.join(QStringLiteral(", "));
}

QString tabList()
{
    QStringList tabs;
    for (int i = 0; i < CommandLine::tabCount; ++i)
        tabs.append(QStringLiteral("%1 %2").arg(i).arg(CommandLine::tabNames().at(i)));
    return tabs.join(QStringLiteral(", "));
}

const QString kTryHelp = QStringLiteral("Try 'tarvo --help' for the options.\n");

// A refused value as it is echoed back: its start, enough to recognise it,
// never a screenful.
QString echoed(const QString& value, qsizetype longest = 40)
{
    // The dots come on top of the limit: with the default of 40, a value of 41 characters is
    // echoed as 43, and one of 40 unchanged.
    return value.size() <= longest ? value : value.left(longest) + QStringLiteral("...");
}

// Tarvo's switches in the order given, each with its value, from arguments
// the parser has accepted (so every value is where the switch says).
QList<std::pair<QString, QString>> switchesInOrder(const QStringList& arguments)
{
    // For example, tarvo -platform xcb --settings-tab=3 --snow gives settings-tab with 3, then
    // snow with an empty value; -platform and xcb are passed over. Repeated switches are all kept
    // here, and check() drops the later ones.
    QList<std::pair<QString, QString>> found;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (!name.startsWith(QLatin1Char('-')) || name == u"--")
            break;
        // One dash and two mean the same, to match the parser's ParseAsLongOptions mode in
        // check().
        name.remove(0, name.startsWith(u"--") ? 2 : 1);
        // Stays unset until an equals sign is found, so an empty value as in --effect= still
        // counts as given and the next argument is not taken for it.
        std::optional<QString> value;
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        bool takesValue = false;
        bool ours = false;
        for (const CommandLine::Switch& s : CommandLine::switches()) {
            if (s.name == name) {
                ours = true;
                takesValue = !s.valueName.isEmpty();
            }
        }
        if (!ours) {
            // A Qt option's separate value is skipped even when it looks like a switch: in -title
            // --snow the window title is --snow, and snow must not be forced.
            if (const QtOption* qt = qtOption(name); qt && qt->takesValue && !value)
                ++i;
            continue;
        }
        if (takesValue && !value && i + 1 < arguments.size())
            value = arguments[++i];
        found.append({name, value.value_or(QString())});
    }
    return found;
}

} // namespace

const QStringList& CommandLine::tabNames()
{
    static const QStringList names = [] {
        QStringList made;
        for (const char* title : settingsSectionTitles)
            made.append(QString::fromUtf8(title));
        return made;
    }();
    return names;
}

std::optional<int> CommandLine::tabNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Refuses an empty text and a lone sign, which would otherwise pass the loop below untouched
    // and come out as 0.
    if (i == text.size())
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Leaving at the first value out of range also keeps the number from overflowing, however
        // many digits follow. Leading zeros hold the value at 0, so they are accepted in any
        // number.
        if (value >= tabCount)
            return std::nullopt;
    }
    // A minus sign is allowed only before zero: -0 is tab 0, while -1 is refused.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// The match is on whole entries, with a value as the entry after its switch, as check() lists
// them; the joined form --effect=ID is not recognised here.
void CommandLine::applyLaunchSwitches(const QStringList& switches, SettingsStore& store)
{
    if (switches.contains(QStringLiteral("--skip-onboarding")))
        store.update([](SettingsData& d) { d.hasOnboarded = true; });
    if (switches.contains(QStringLiteral("--force-onboarding")))
        store.update([](SettingsData& d) { d.hasOnboarded = false; });
    if (switches.contains(QStringLiteral("--snow")))
        store.update([](SettingsData& d) { d.effectOverride = EffectID::snow; });
    // Comes after --snow, so with both given a known effect named here stays pinned, whichever
    // stood first on the command line. An unknown or absent identifier leaves the override as it
    // was.
    const qsizetype at = switches.indexOf(QStringLiteral("--effect"));
    if (at >= 0 && at + 1 < switches.size()) {
        if (const std::optional<EffectID> effect = EffectID::fromRawValue(switches.at(at + 1)))
            store.update([&](SettingsData& d) { d.effectOverride = *effect; });
    }
}

const QList<CommandLine::Switch>& CommandLine::switches()
{
    static const QList<Switch> list = [] {
        const char* const rows[][3] = {
        {"help", "", "Print this help and exit."},
        {"version", "", "Print the version and build and exit."},
        {"open-settings", "", "Open the settings window once Tarvo has started."},
        {"settings-tab", "N", "Select the settings window's tab N ("},
        {"show-menu", "", "Open the status menu once Tarvo has started (a Tarvo that already runs opens its settings"
                          " window instead where no tray shows the menu)."},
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
            // The effect and tab rows above end in mid-sentence and are completed here, with the
            // same lists that check() prints when it refuses a value.
            if (s.name == u"effect")
                s.description += effectList() + QLatin1Char('.');
            if (s.name == u"settings-tab")
                s.description += tabList()
                    + QStringLiteral("). Takes effect with --open-settings or when the window next opens; a Tarvo"
                                     " that already runs opens the window on tab N.");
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
        // The widest head is --force-onboarding, 20 characters with its two leading spaces, so the
        // descriptions start after 22.
        QString line = heads[i].leftJustified(indent);
        for (const QString& word : switches()[i].description.split(QLatin1Char(' '))) {
            // The limit is 79 characters, the joining space included. A line that holds nothing
            // beyond the indent takes its word whatever the length, so an overlong word does not
            // leave an empty line before it.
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
    text += QStringLiteral("\nThe usual Qt display options (-display, -platform, ...) are accepted too.\n"
                           "While Tarvo runs, starting it again hands these options to the running Tarvo,\n"
                           "which carries them out; this start then prints what it did and ends.\n"
                           "A value Tarvo cannot use is refused (exit status 2), and nothing starts.\n");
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

    // parse() only reports what is wrong, where process() would print and end the program by
    // itself; here the caller gets an Outcome to act on.
    if (!parser.parse(arguments))
        return {usageErrorExit, {}, QStringLiteral("tarvo: %1\n").arg(echoed(parser.errorText(), 200)) + kTryHelp, {}};
    if (!parser.positionalArguments().isEmpty()) {
        return {usageErrorExit, {},
                QStringLiteral("tarvo: unexpected argument '%1'\n").arg(echoed(parser.positionalArguments().constFirst()))
                    + kTryHelp,
                {}};
    }
    // Answered before the values are checked, so --help with an unknown effect still prints the
    // help and exits with 0, while an unknown switch or a stray argument beside it has already
    // been refused. With both set, --help goes before --version.
    if (parser.isSet(QStringLiteral("help")))
        return {0, usage(), {}, {}};
    if (parser.isSet(QStringLiteral("version")))
        return {0, QStringLiteral("Tarvo %1 (%2)\n").arg(AppConfig::version(), AppConfig::build()), {}, {}};

    // Every value given is checked, not only the one that counts: a switch
    // that cannot do what it says starts nothing.
    for (const QString& value : parser.values(QStringLiteral("effect"))) {
        if (!EffectID::fromRawValue(value)) {
            return {usageErrorExit, {},
                    QStringLiteral("tarvo: '%1' is not an effect; use one of: %2.\n").arg(echoed(value), effectList())
                        + kTryHelp,
                    {}};
        }
    }
    for (const QString& value : parser.values(QStringLiteral("settings-tab"))) {
        if (!tabNumber(value)) {
            return {usageErrorExit, {},
                    QStringLiteral("tarvo: '%1' is not a settings tab; use 0-%2 (%3).\n")
                            .arg(echoed(value))
                            .arg(tabCount - 1)
                            .arg(tabList())
                        + kTryHelp,
                    {}};
        }
    }

    // For example, --settings-tab=+0 --snow --settings-tab=1 becomes the entries --settings-tab, 0
    // and --snow. The result of tabNumber() is used below without a test because the loop above
    // has refused every tab value it cannot read.
    Outcome outcome;
    QStringList seen;
    for (const auto& [name, value] : switchesInOrder(arguments)) {
        if (seen.contains(name))
            continue;
        seen.append(name);
        outcome.switches.append(QStringLiteral("--") + name);
        // The tab in its plain form ("+0002" is 2), so that what is handed
        // on is as short as the longest command line checked here.
        if (name == u"settings-tab")
            outcome.switches.append(QString::number(*tabNumber(value)));
        else if (name == u"effect")
            outcome.switches.append(value);
    }
    return outcome;
}
