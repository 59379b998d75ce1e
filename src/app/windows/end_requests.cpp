#include "app/end_requests.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace vistrel {

// Windows asks through the session's end (WM_QUERYENDSESSION), which Qt turns into
// commitDataRequest, and ends the process soon after WM_ENDSESSION without closing any window:
// the request closes it. There are no termination signals to catch.
void closeOnEndRequests(QWidget& window, std::function<void()> /*saveNow*/,
                        std::function<EndSave()> /*saveUnanswered*/) {
    QPointer<QWidget> target(&window);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, &window,
                         [target](QSessionManager&) {
                             if (target != nullptr) {
                                 target->close();
                             }
                         });
    }
}

} // namespace vistrel
