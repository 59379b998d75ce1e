#include "widgets/placement.h"

#include <algorithm>

namespace vistrel {

WindowPlace centredPlace(double screenWidth, double screenHeight, double width, double height) {
    return {static_cast<float>((screenWidth - width) / 2),
            static_cast<float>((screenHeight - height) / 2)};
}

float stretchedWidth(double windowWidth) {
    return static_cast<float>(std::max(0.0, windowWidth - 350));
}

} // namespace vistrel
