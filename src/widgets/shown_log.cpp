/*
 * Defines the logging category, with debug and info messages off by default.
 */
#include "widgets/shown_log.h"

namespace vistrel {

Q_LOGGING_CATEGORY(shownLog, "vistrel.shown", QtWarningMsg)

} // namespace vistrel
