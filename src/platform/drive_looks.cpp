/*
 * Runs the looks one after another on the calling thread, giving each path a fresh DriveLook so no
 * figures carry over between drives.
 */
#include "platform/drive_looks.h"

namespace vistrel {

void DirectDriveLooks::lookAll(const DriveLookFn& look, const std::vector<std::string>& rootPaths,
                               std::vector<std::optional<DriveLook>>& answers) {
    answers.assign(rootPaths.size(), std::nullopt);
    for (std::size_t i = 0; i < rootPaths.size(); ++i) {
        DriveLook found;
        look(rootPaths[i], found);
        answers[i] = std::move(found);
    }
}

} // namespace vistrel
