#include "widgets/error_guard.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace vistrel::errors {
namespace {
bool g_failed = false;
std::function<void(const QString&)> g_reporter;
} // namespace

void fail(const QString& what) {
    if (g_failed) {
        return;
    }
    g_failed = true;
    std::fprintf(stderr, "vistrel: %s\n", what.toLocal8Bit().constData());
    if (g_reporter) {
        g_reporter(what);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Vistrel"), what, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("ErrorMessage"));
        box.exec();
    }
    QCoreApplication::exit(kFailureStatus);
}

bool hasFailed() {
    return g_failed;
}

void setReporterForTest(std::function<void(const QString&)> reporter) {
    g_reporter = std::move(reporter);
    g_failed = false;
}

} // namespace vistrel::errors
