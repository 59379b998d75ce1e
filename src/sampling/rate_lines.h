#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The lines above the Sample Rates sliders. numberText puts a blank before the number, so two
// blanks stand after "every".
std::string memoryLine(std::int32_t milliseconds);
std::string diskLine(std::int32_t seconds);

// The slider position for a stored rate: the number at the start of the text, to the nearest
// whole number (halves to even), held to min..max. A text without a number gives 0 (then held
// to the range); a number beyond any integer gives the nearest end. Never throws: a file
// changed by hand still opens the dialog.
std::int32_t storedRate(std::string_view text, std::int32_t min, std::int32_t max);

} // namespace vistrel
