#include "app/end_requests.h"
#include "app/main_window.h"
#include "platform/backend.h"
#include "widgets/alert_sound.h"
#include "widgets/error_guard.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION_TEXT));
    QApplication::setDesktopFileName(QStringLiteral("vistrel"));

    auto memory = vistrel::makeMemorySource();
    // Each worker of the pool makes a disk source of its own. The pool is not joined at the
    // end: a worker stuck on a dead share is left to the end of the process.
    vistrel::QueryPool queries(&vistrel::makeDiskSpaceSource);
    auto catalog = vistrel::makeDriveCatalog();
    vistrel::AlertSound beeper(vistrel::makeBeeper());

    vistrel::MainWindow window({*memory, queries, *catalog, beeper});
    vistrel::closeOnEndRequests(window);
    vistrel::guarded([&] { window.load(); });
    if (vistrel::errors::hasFailed()) {
        return vistrel::errors::kFailureStatus;
    }
    window.show();
    return QApplication::exec();
}
