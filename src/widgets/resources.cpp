#include "widgets/resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerVistrelResources() {
    Q_INIT_RESOURCE(vistrel);
}

namespace vistrel {

void initResources() {
    static const bool registered = [] {
        registerVistrelResources();
        return true;
    }();
    (void)registered;
}

} // namespace vistrel
