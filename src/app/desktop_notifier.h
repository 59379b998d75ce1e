#pragma once

#include "platform/notifier.h"

#include <memory>

namespace vistrel {

// The desktop's own notifications: on Linux the freedesktop notification service on the
// session bus, asked without ever waiting for it; its "Open" opens the notice's folder in the
// file manager. Made before the window loads; it looks for the bus only when first asked to
// show something.
std::unique_ptr<Notifier> makeDesktopNotifier();

} // namespace vistrel
