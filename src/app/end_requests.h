#pragma once

#include <functional>

class QWidget;

namespace vistrel {

// The requests to end the program from outside it: SIGTERM, SIGINT and SIGHUP (a shutdown, a
// Ctrl+C, a closed terminal) and the end of the desktop session. Each closes the window the
// ordinary way, so its close saves the settings and the program ends with status 0. The signal
// handler only writes a byte into a socket (and tells a save that waits for another program's
// not to wait long); the window closes on the event loop's thread, also on a modal one's. No
// message box holds up a signal's end: one that is up ends the program at once (with status 1:
// the save ran before it came up), and an error of the close goes to stderr alone. Call once,
// before the window loads, so that a request during the load is kept until the event loop runs.
// On Linux it also ignores SIGPIPE, so that a write to an X server that went away fails and
// the end comes through the toolkit's exit(), whose hook saves, and never by the signal.
//
// The desktop session first asks the program to save (commitDataRequest), and may then go on
// running (a checkpoint) or end it. Where it says which, saveNow runs on a checkpoint and the
// end closes the window; where it does not, the request closes the window.
//
// A signal that the window's thread does not take within 400 ms, or does not end the program
// by 700 ms (it is held in a call to a frozen display: an X server stopped), still ends it
// within a second: saveUnanswered runs on a thread of its own, and the program ends at once
// (status 0, or 1 where the save failed). A request during the load waits for the load.
enum class EndSave { Saved, Failed, NotLoaded };
void closeOnEndRequests(QWidget& window, std::function<void()> saveNow,
                        std::function<EndSave()> saveUnanswered);

} // namespace vistrel
