/*
 * Writes text to standard output, or to standard error for errors, and decodes argv, both in the
 * locale's encoding.
 */
#include "app/console.h"

#include <cstdio>

namespace vistrel {

void tellUser(Telling kind, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), kind == Telling::Error ? stderr : stdout);
}

QStringList programArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

} // namespace vistrel
