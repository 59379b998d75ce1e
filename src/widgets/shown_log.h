#pragma once

#include <QLoggingCategory>

namespace vistrel {

// What the window shows, line by line as it changes: the drives the lists offer, each row's
// figures and colour at every disk sample (and, while they read n/a, the words that say why),
// the memory gauges at every memory sample. Off unless asked for
// (QT_LOGGING_RULES="vistrel.shown.info=true"), so a check from outside, or a user who wonders
// where a figure came from, can read the window's figures where no screen reader can (the
// program under Wine).
Q_DECLARE_LOGGING_CATEGORY(shownLog)

} // namespace vistrel
