/*
 * Turns the argument list into a CommandLine value, and words the advice that ends a message about
 * a settings file. parseCommandLine registers the program's options and the toolkit's, parses, and
 * then checks in a fixed order: parse errors, help, version, stray arguments, and last the places
 * of the files. The first check that settles the matter returns. Nothing is printed or opened
 * here; the caller gets an action and a text to act on.
 */
#include "app/command_line.h"

#include "platform/config_home.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace vistrel {
namespace {

// Names without dashes, as the parser wants them; the messages put "--" in front. Parser and
// messages share them, so a renamed option stays right in both.
const QString kSettingsDir = QStringLiteral("settings-dir");
const QString kUserConfig = QStringLiteral("user-config");
const QString kHosts = QStringLiteral("hosts");

// Options that QApplication reads from the same arguments, with or without a value. They are
// accepted here and left in place for it.
const char* const kQtValueOptions[] = {"platform",      "platformpluginpath",
                                       "platformtheme", "plugin",
                                       "display",       "style",
                                       "stylesheet",    "qwindowgeometry",
                                       "qwindowicon",   "qwindowtitle",
                                       "session",       "name",
                                       "title",         "visual",
                                       "geometry",      "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "sync", "nograb", "dograb", "widgetcount"};

void addQtOptions(QCommandLineParser& parser) {
    for (const char* name : kQtValueOptions) {
        // The value name makes the parser take the next argument as the option's value. Without
        // it, the "xcb" of "-platform xcb" would be left over as a positional argument and refused
        // as unexpected.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The argument that carries the unknown option `name`, as the user typed it ("--bogus",
// "-bogus", "--bogus" of "--bogus=1"), so the message shows what to look for on the line.
QString typedOption(const QStringList& arguments, const QString& name) {
    // Starts at 1 to pass over the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // After a bare "--" the parser takes everything as positional, so no unknown option can
        // stand there.
        if (argument == QLatin1String("--")) {
            break;
        }
        QString typed = argument.section(QLatin1Char('='), 0, 0);
        qsizetype dashes = 0;
        // Counts two dashes at most, as the parser strips them: "--bogus=1" is cut to "--bogus",
        // two dashes are counted, and the rest, "bogus", is compared. The size check comes first,
        // so that at() stays in range for an empty argument or a lone "-".
        while (dashes < typed.size() && dashes < 2 && typed.at(dashes) == QLatin1Char('-')) {
            ++dashes;
        }
        if (dashes > 0 && typed.mid(dashes) == name) {
            return typed;
        }
    }
    // No argument matched: fall back on the long spelling.
    return QStringLiteral("--") + name;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform xcb" is one option, as QApplication reads it, not the letters p, l, a …
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Shows how much memory and disk space is in use.\n\n"
                       "The settings (drives, thresholds, beep boxes, window size, sample\n"
                       "rates) are kept in monitor.dat in the directory current at start,\n"
                       "unless an option below names another place."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption settingsDir(
        kSettingsDir, QStringLiteral("Keep monitor.dat in the directory DIR, which must exist."),
        QStringLiteral("DIR"));
    const QCommandLineOption userConfig(kUserConfig,
                                        QStringLiteral("Keep monitor.dat in ") +
                                            QString::fromUtf8(host::userConfigPlaceText()));
    const QCommandLineOption hosts(
        kHosts,
        QStringLiteral("Read the machines whose drives the rows may watch from FILE instead of "
                       "the file hosts beside monitor.dat."),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, settingsDir, userConfig, hosts});
    addQtOptions(parser);

    CommandLine line;
    // Fills the shared `line` and returns a copy of it. The two-argument arg() replaces both
    // places in one pass, so a "%2" inside what the user typed stays as it is.
    const auto usageError = [&](const QString& what) {
        line.action = CommandLine::Action::UsageError;
        line.text = QStringLiteral("vistrel: %1\n\n%2").arg(what, parser.helpText());
        return line;
    };
    // parse() reports failure through its result, where process() would print and exit by itself.
    // As this comes first, "--bogus --help" is a usage error and shows no separate help action.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            return usageError(QStringLiteral("Unknown option '%1'.")
                                  .arg(typedOption(arguments, unknown.constFirst())));
        }
        // The other parse errors, such as an option at the end of the line without its value.
        return usageError(parser.errorText());
    }
    // Checked ahead of the version and the remaining rules, so "--help --version" shows the help,
    // and a stray argument beside it does not matter.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::ShowHelp;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        line.text = QStringLiteral("Vistrel " VISTREL_VERSION_TEXT "\n");
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()));
    }
    // values() keeps each occurrence, where value() would give only the last, so "--settings-dir a
    // --settings-dir b" is seen as two and refused.
    const QStringList dirs = parser.values(settingsDir);
    if (dirs.size() > 1 || (!dirs.isEmpty() && parser.isSet(userConfig))) {
        return usageError(QStringLiteral("name one place for the settings: --%1 once, or --%2.")
                              .arg(kSettingsDir, kUserConfig));
    }
    if (!dirs.isEmpty()) {
        // `--settings-dir=` parses well but gives an empty value.
        if (dirs.constFirst().isEmpty()) {
            return usageError(QStringLiteral("--%1 needs a directory.").arg(kSettingsDir));
        }
        // Whether the directory exists is not checked here.
        line.settings = CommandLine::Settings::Named;
        line.settingsDirectory = dirs.constFirst();
    } else if (parser.isSet(userConfig)) {
        line.settings = CommandLine::Settings::UserConfig;
    }
    const QStringList hostsFiles = parser.values(hosts);
    // Refuses a repeated option and an empty value alike, so an empty hostsFile can only mean that
    // --hosts was not given.
    if (hostsFiles.size() > 1 || (!hostsFiles.isEmpty() && hostsFiles.constFirst().isEmpty())) {
        return usageError(QStringLiteral("--%1 needs one file.").arg(kHosts));
    }
    if (!hostsFiles.isEmpty()) {
        line.hostsFile = hostsFiles.constFirst();
    }
    return line;
}

// Picks by the problem first; only Access goes on to the second switch, where the advice depends
// on how the place was chosen.
QString settingsRemedy(CommandLine::Settings settings, SettingsProblem problem) {
    switch (problem) {
    case SettingsProblem::Other:
        return {};
    case SettingsProblem::NotAFile:
        // The directory is fine; what stands at the file's place is not a settings file.
        return QStringLiteral("Move it out of the way; Vistrel then makes a new settings file "
                              "there.");
    case SettingsProblem::NoSpace:
        return QStringLiteral("Free some space on that drive.");
    case SettingsProblem::Access:
        break;
    }
    // Neither switch has a default, so a compiler that warns about unhandled enumerators points
    // here when one is added.
    switch (settings) {
    case CommandLine::Settings::CurrentDirectory:
        // Leaves the switch for the last return, which also serves as the result for a value
        // outside the enumeration.
        break;
    case CommandLine::Settings::Named:
        return QStringLiteral("Name a directory you can write to with --%1 DIR.").arg(kSettingsDir);
    case CommandLine::Settings::UserConfig:
        return QStringLiteral("Make that directory writable, or name another one with --%1 DIR.")
            .arg(kSettingsDir);
    }
    return QStringLiteral("Start Vistrel from a directory you can write to, or name one with "
                          "--%1 DIR.")
        .arg(kSettingsDir);
}

} // namespace vistrel
