#include "widgets/remote_fetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace vistrel {

std::unique_ptr<RemoteFetch> loadRemoteFetch(const HostsFile& hosts, RemoteReadings& readings,
                                             ServerReadings& serverReadings, QString& error) {
    // Beside the program in a build tree and in the Windows folder; under the library
    // directory where the Debian package puts it.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(VISTREL_FETCH_MODULE);
    QStringList tried;
    for (const QString& dir :
         {programDir, programDir + QStringLiteral("/" VISTREL_FETCH_MODULE_DIR)}) {
        const QString path = dir + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path)) {
            tried.push_back(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
            continue;
        }
        // A QLibrary that goes leaves its library loaded: the fetch's threads run its code.
        QLibrary library(path);
        const auto make = reinterpret_cast<MakeRemoteFetch>(library.resolve(kMakeRemoteFetchName));
        if (make == nullptr) {
            error = library.errorString();
            return nullptr;
        }
        return std::unique_ptr<RemoteFetch>(make(hosts, readings, serverReadings));
    }
    error = QStringLiteral("no %1 in %2").arg(name, tried.join(QStringLiteral(" or ")));
    return nullptr;
}

} // namespace vistrel
