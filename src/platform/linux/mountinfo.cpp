/*
 * Turns mountinfo text into entries and converts mount paths between the kernel's octal escapes
 * and plain bytes. parseMountinfo cuts the text into lines, and parseLine takes each apart field
 * by field through nextField, which shortens the view it is given. Fields are split while still
 * escaped and unescaped afterwards, so a blank inside a path cannot break the split.
 */
#include "platform/linux/mountinfo.h"

#include <sys/sysmacros.h>

#include <array>
#include <charconv>

namespace vistrel {

namespace {

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// from_chars stops at the first character that does not fit, so the end check is what rejects
// "12x". Empty text fails too.
template <typename Number> bool parseNumber(std::string_view text, Number& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits off the next field of a line at the next blank; empty when the line is used up.
std::string_view nextField(std::string_view& line) {
    std::size_t blank = line.find(' ');
    std::string_view field = line.substr(0, blank);
    line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
    return field;
}

bool parseDevice(std::string_view text, dev_t& out) {
    std::size_t colon = text.find(':');
    unsigned int major = 0;
    unsigned int minor = 0;
    if (colon == std::string_view::npos || !parseNumber(text.substr(0, colon), major) ||
        !parseNumber(text.substr(colon + 1), minor)) {
        return false;
    }
    out = makedev(major, minor);
    return true;
}

// Can fail with some of out already filled in; parseMountinfo passes a fresh entry for each line
// and drops it on false.
bool parseLine(std::string_view line, MountEntry& out) {
    std::array<std::string_view, 5> head;
    for (auto& field : head) {
        field = nextField(line);
    }
    if (!parseNumber(head[0], out.mountId) || !parseNumber(head[1], out.parentId) ||
        !parseDevice(head[2], out.device) || head[3].empty() || head[4].empty()) {
        return false;
    }
    nextField(line); // mount options
    // Optional fields ("shared:1", "master:2", ...) up to a lone "-".
    for (;;) {
        // Without this check a line lacking the "-" would loop forever, since nextField keeps
        // giving empty fields once the line is used up.
        if (line.empty()) {
            return false;
        }
        if (nextField(line) == "-") {
            break;
        }
    }
    std::string_view fsType = nextField(line);
    if (fsType.empty()) {
        return false;
    }
    out.root = unescapeMountPath(head[3]);
    out.mountPoint = unescapeMountPath(head[4]);
    out.fsType = fsType;
    out.source = unescapeMountPath(nextField(line));
    return true;
}

} // namespace

std::vector<MountEntry> parseMountinfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline is still parsed, and the text then becomes empty, which
        // ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        MountEntry entry;
        if (parseLine(line, entry)) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

// The text must not view out's own storage, which is cleared before the text is read.
void unescapeMountPath(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) &&
            isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. "\777" would give 511, which fits no
            // byte, so its backslash and digits are copied as they stand.
            int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            if (value <= 0xff) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
}

std::string unescapeMountPath(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    unescapeMountPath(text, out);
    return out;
}

std::string escapeMountPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            auto byte = static_cast<unsigned char>(c);
            out.push_back('\\');
            // Three digits of three bits each, high to low: a backslash is 92, giving 1, 3 and 4,
            // so "\134".
            out.push_back(static_cast<char>('0' + (byte >> 6)));
            out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
            out.push_back(static_cast<char>('0' + (byte & 7)));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace vistrel
