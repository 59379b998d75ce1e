/*
 * Builds a drive's entry text from its root and label: "C:\" with "Data" becomes "c: [Data]", and
 * without a label just "c:".
 */
#include "platform/windows/drive_entry.h"

namespace vistrel::windows {

std::string driveEntryText(std::string_view root, std::string_view label) {
    std::string text(root);
    while (!text.empty() && text.back() == '\\') {
        text.pop_back();
    }
    // Lowercases ASCII letters of the root before the label is added, so the label keeps its case.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (!label.empty()) {
        text += " [";
        text += label;
        text += ']';
    }
    return text;
}

} // namespace vistrel::windows
