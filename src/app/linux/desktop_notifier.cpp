/*
 * Supplies the Linux notifier, a NotificationService handed over as Notifier.
 */
#include "app/desktop_notifier.h"

#include "app/linux/notification_service.h"

namespace vistrel {

std::unique_ptr<Notifier> makeDesktopNotifier() {
    return std::make_unique<NotificationService>();
}

} // namespace vistrel
