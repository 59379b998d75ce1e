#pragma once

#include <QString>
#include <QStringList>

namespace vistrel {

// What the program says before it has a window (help, version, a wrong command line) reaches the
// user where they started it. On Linux that is the terminal's standard output or error; a
// Windows program has no console of its own, so there the text goes to the console of the
// command prompt it was started from, or to where its output was redirected, and otherwise
// into a message box.
enum class Telling { Information, Error };
void tellUser(Telling kind, const QString& text);

// The command line as the user typed it, the program's name first. On Windows that is the wide
// command line, so names outside the local code page come through whole (argv holds them in
// that code page, with "?" for what it lacks).
QStringList programArguments(int argc, const char* const* argv);

} // namespace vistrel
