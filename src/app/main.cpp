#include "app/command_line.h"
#include "app/console.h"
#include "app/desktop_notifier.h"
#include "app/end_requests.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "platform/backend.h"
#include "platform/config_home.h"
#include "platform/host.h"
#include "remote/hosts_file.h"
#include "remote/remote_catalog.h"
#include "remote/remote_readings.h"
#include "remote/server_readings.h"
#include "sampling/remote_disk_answers.h"
#include "settings/message_text.h"
#include "settings/settings_error.h"
#include "settings/stored_file.h"
#include "widgets/alert_sound.h"
#include "widgets/error_guard.h"
#include "widgets/remote_fetch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION_TEXT));
}

// A file in the settings file's directory ("" for the current one), as the core takes paths.
std::string besideSettings(const std::string& directory, const char* name) {
    if (directory.empty()) {
        return name;
    }
    const char separator = vistrel::host::pathSeparator();
    return directory.back() == separator ? directory + name : directory + separator + name;
}

} // namespace

int main(int argc, char** argv) {
    using vistrel::CommandLine;

    // The command line first, with no window system: --help and --version work anywhere and
    // touch nothing. A start needs no application object to be read; the texts for help,
    // version and errors are made with a core application, which lends them the program's name.
    CommandLine line = vistrel::parseCommandLine(vistrel::programArguments(argc, argv));
    if (line.action != CommandLine::Action::Start) {
        QCoreApplication core(argc, argv);
        nameTheProgram();
        line = vistrel::parseCommandLine(QCoreApplication::arguments());
    }
    switch (line.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        vistrel::tellUser(vistrel::Telling::Information, line.text);
        return 0;
    case CommandLine::Action::UsageError:
        vistrel::tellUser(vistrel::Telling::Error, line.text);
        return vistrel::kUsageStatus;
    case CommandLine::Action::Start:
        break;
    }

    std::string settingsDirectory;
    if (line.settings == CommandLine::Settings::Named) {
        const QFileInfo dir(line.settingsDirectory);
        if (!dir.isDir()) {
            vistrel::tellUser(vistrel::Telling::Error,
                              QStringLiteral("vistrel: --settings-dir: \"%1\" is not a directory\n")
                                  .arg(line.settingsDirectory));
            return vistrel::kUsageStatus;
        }
        // UTF-8, as the core takes paths (the local code page on Windows is another).
        settingsDirectory = QDir::cleanPath(dir.absoluteFilePath()).toStdString();
    }

    const vistrel::PlatformChoice platform = vistrel::platformForThisDesktop(argc, argv);
    if (!platform.error.empty()) {
        std::fprintf(stderr, "%s\n", platform.error.c_str());
        return vistrel::errors::kFailureStatus;
    }
    if (!platform.platform.empty()) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform.platform));
    }
    if (!platform.display.empty()) {
        qputenv("DISPLAY", QByteArray::fromStdString(platform.display));
    }

    vistrel::holdSessionBusAtStart();
    std::optional<vistrel::PlatformStartGuard> starting(std::in_place);
    QApplication app(argc, argv);
    starting.reset();
    vistrel::sessionBusApplicationMade();
    nameTheProgram();
    // The desktop entry's name: the window's icon and its app id on Wayland.
    QApplication::setDesktopFileName(QStringLiteral(VISTREL_APP_ID));

    auto memory = vistrel::makeMemorySource();
    // Each worker of the pool makes a disk source of its own. The pool is not joined at the
    // end: a worker stuck on a dead share is left to the end of the process.
    vistrel::QueryPool queries(&vistrel::makeDiskSpaceSource);
    auto catalog = vistrel::makeDriveCatalog();
    vistrel::AlertSound beeper(vistrel::makeBeeper());

    auto notifier = vistrel::makeDesktopNotifier();

    if (line.settings == CommandLine::Settings::UserConfig) {
        // Started from the menu there is no terminal: a failure shows in a message box.
        vistrel::guarded([&] { settingsDirectory = vistrel::host::userConfigDirectory(); });
        if (vistrel::errors::hasFailed()) {
            return vistrel::errors::kFailureStatus;
        }
    }

    // The other machines of the hosts file, if there is one: without it, no request is made
    // and the local rows are as they always were, but a row stored on a machine the file no
    // longer names is kept, n/a, as an unplugged drive is.
    const vistrel::HostsFile hosts =
        vistrel::readHostsFile(line.hostsFile.isEmpty() ? besideSettings(settingsDirectory, "hosts")
                                                        : line.hostsFile.toStdString(),
                               !line.hostsFile.isEmpty());
    std::vector<std::string> hostsProblems = hosts.messages;
    for (const std::string& message : hosts.messages) {
        std::fprintf(stderr, "vistrel: %s\n", message.c_str());
    }
    std::vector<std::string> hostNames;
    for (const vistrel::RemoteHost& remote : hosts.hosts) {
        hostNames.push_back(remote.name);
    }
    // The machines of a Prometheus server (the "*" line), named in the rows' words by the
    // server's address, never its URL: that may hold a user.
    vistrel::ServerReadings serverReadings(hosts.server ? hosts.server->url.host + ':' +
                                                              std::to_string(hosts.server->url.port)
                                                        : std::string(),
                                           hostNames);
    vistrel::RemoteReadings readings(std::move(hostNames));
    // The module that asks them is loaded only here, so a start without them loads no network
    // library at all.
    std::unique_ptr<vistrel::RemoteFetch> fetch;
    if (!hosts.hosts.empty() || hosts.server) {
        QString why;
        fetch = vistrel::loadRemoteFetch(hosts, readings, serverReadings, why);
        if (!fetch) {
            hostsProblems.push_back("the other machines cannot be asked: " + why.toStdString());
            std::fprintf(stderr, "vistrel: %s\n", hostsProblems.back().c_str());
        }
    }
    vistrel::RemoteCatalog remoteCatalog(*catalog, readings, &serverReadings);
    vistrel::RemoteDiskAnswers remoteAnswers(
        queries, readings,
        [&fetch](std::chrono::milliseconds bound, std::span<const vistrel::ServerRow> serverRows) {
            if (fetch) {
                fetch->fetch(bound, serverRows);
            }
        },
        &serverReadings);

    vistrel::MainWindow window(
        {*memory, queries, remoteCatalog, beeper, *notifier, &remoteAnswers});
    // Saves wait for another program's (as long as it runs, until this one is asked to end);
    // the user should know why. Called from the thread that waits.
    vistrel::setSaveWaitNotice([&window](const std::string& path) {
        std::fprintf(stderr,
                     "vistrel: another program is saving the settings file %s; waiting for it "
                     "to finish\n",
                     vistrel::quotedText(path).c_str());
        QMetaObject::invokeMethod(
            &window, [&window, path] { window.saveWaits(path); }, Qt::QueuedConnection);
    });
    vistrel::closeOnEndRequests(
        window, [&window] { window.saveNow(); }, &vistrel::MainWindow::saveUnanswered);
    window.setSettingsDirectory(settingsDirectory);
    window.tellHostsProblems(hostsProblems);
    vistrel::guarded([&] {
        try {
            window.load();
        } catch (const vistrel::SettingsError& e) {
            // Start-up ends here, as it must; the message says what the user can do.
            const QString remedy = vistrel::settingsRemedy(line.settings, e.problem());
            throw std::runtime_error(remedy.isEmpty()
                                         ? std::string(e.what())
                                         : std::string(e.what()) + "\n\n" + remedy.toStdString());
        }
    });
    if (vistrel::errors::hasFailed()) {
        return vistrel::errors::kFailureStatus;
    }
    window.show();
    return QApplication::exec();
}
