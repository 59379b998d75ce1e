#pragma once

#include "platform/drive_looks.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::test {

// Looks that answer at once without looking at a filesystem, for what a real machine does not
// give on demand: a share whose look does not answer in time. `answer` says what a path's look
// finds; the paths in `late`, and every path while `answer` is empty, did not answer in time.
// Records the root paths it was last asked to look at.
class FakeLooks final : public DriveLooks {
public:
    std::function<DriveLook(const std::string& rootPath)> answer;
    std::vector<std::string> late;
    std::vector<std::string> asked;

    void lookAll(const DriveLookFn& /*look*/, const std::vector<std::string>& rootPaths,
                 std::vector<std::optional<DriveLook>>& answers) override {
        asked = rootPaths;
        answers.clear();
        for (const std::string& path : rootPaths) {
            const bool isLate = !answer || std::find(late.begin(), late.end(), path) != late.end();
            answers.push_back(isLate ? std::nullopt : std::optional(answer(path)));
        }
    }
};

} // namespace vistrel::test
