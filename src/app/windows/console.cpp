#include "app/console.h"

#include <windows.h>
#include <shellapi.h>

namespace vistrel {
namespace {

// The handle's text as the console shows it, or as UTF-8 bytes where the handle is a file or a
// pipe (Wine's too, started from a Unix shell). False where the handle leads nowhere.
bool writeTo(HANDLE handle, const QString& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide =
            QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdWString();
        DWORD written = 0;
        return ::WriteConsoleW(handle, wide.c_str(), static_cast<DWORD>(wide.size()), &written,
                               nullptr) != 0;
    }
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE && type != FILE_TYPE_CHAR) {
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    DWORD written = 0;
    return ::WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) != 0;
}

} // namespace

void tellUser(Telling kind, const QString& text) {
    const DWORD which = kind == Telling::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    // Output redirected by the caller ("vistrel --help > help.txt"), or a console already ours.
    if (writeTo(::GetStdHandle(which), text)) {
        return;
    }
    // Started from a command prompt: its console, which a window program is not given itself.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // The prompt has printed itself already: the text starts on a line of its own.
        const bool told = writeTo(console, QStringLiteral("\n") + text);
        if (console != INVALID_HANDLE_VALUE) {
            ::CloseHandle(console);
        }
        ::FreeConsole();
        if (told) {
            return;
        }
    }
    // Started from Explorer or a shortcut: nobody would see a console. An error says what went
    // wrong, without the usage that follows it on a console, which a box would wrap to a
    // screenful.
    QString shown = text.trimmed();
    const qsizetype paragraph = shown.indexOf(QStringLiteral("\n\n"));
    if (kind == Telling::Error && paragraph > 0) {
        shown = shown.left(paragraph) +
                QStringLiteral("\n\nvistrel.exe --help in a command prompt lists the options.");
    }
    const std::wstring wide = shown.toStdWString();
    ::MessageBoxW(nullptr, wide.c_str(), L"Vistrel",
                  MB_OK | MB_SETFOREGROUND |
                      (kind == Telling::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

QStringList programArguments(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        return arguments;
    }
    QStringList arguments;
    for (int i = 0; i < count; ++i) {
        arguments << QString::fromWCharArray(wide[i]);
    }
    ::LocalFree(wide);
    return arguments;
}

} // namespace vistrel
