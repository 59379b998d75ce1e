#pragma once

#include "settings/settings_error.h"

#include <QString>
#include <QStringList>

namespace vistrel {

// What the command line asks for. Qt's own options (-platform, -display, -style …) are let
// through for QApplication; anything else unknown is a usage error.
struct CommandLine {
    enum class Action {
        Start,    // open the window
        ShowHelp, // print `text` on stdout, exit 0
        ShowVersion,
        UsageError, // print `text` (what is wrong and the usage) on stderr, exit 2
    };
    // Where monitor.dat lives.
    enum class Settings {
        CurrentDirectory, // the directory current at start
        Named,            // `settingsDirectory`, as given (--settings-dir)
        UserConfig,       // the user's configuration directory (--user-config)
    };

    Action action = Action::Start;
    Settings settings = Settings::CurrentDirectory;
    QString settingsDirectory;
    // The hosts file named with --hosts; empty for the one beside monitor.dat.
    QString hostsFile;
    QString text;
};

inline constexpr int kUsageStatus = 2;

// Reads the arguments, the program's name first. The help names the program as the first
// argument does.
CommandLine parseCommandLine(const QStringList& arguments);

// The sentence that ends a message about a settings file that cannot be opened or written: the
// one thing the user can do about what stands in the way, in the terms of how the place was
// chosen; empty where nothing the user does helps (an I/O error).
QString settingsRemedy(CommandLine::Settings settings, SettingsProblem problem);

} // namespace vistrel
