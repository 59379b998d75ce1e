#pragma once

#include "platform/notifier.h"

#include <string>
#include <vector>

namespace vistrel::test {

// Records what would reach the desktop: one line per call ("show 1", "withdraw 1"), and the
// notices shown, in order.
class RecordingNotifier final : public Notifier {
public:
    void show(int slot, const Notice& notice) override {
        calls.push_back("show " + std::to_string(slot));
        notices.push_back(notice);
    }
    void withdraw(int slot) override { calls.push_back("withdraw " + std::to_string(slot)); }

    std::vector<std::string> calls;
    std::vector<Notice> notices;
};

} // namespace vistrel::test
