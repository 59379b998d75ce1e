#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The lines above the Sample Rates sliders, for an interval of 0 or more. numberText puts a
// blank before the number, so two blanks stand after "every". The disk line counts seconds: a
// rate of whole seconds reads as designed ("3 second(s)"), any other with its exact fraction
// (1 ms is " 0.001 second(s)", which the slider's nearest position, 0, would call stopped).
std::string memoryLine(std::int32_t milliseconds);
std::string diskLine(std::int32_t milliseconds);

// The slider position for a stored rate: the number at the start of the text, to the nearest
// whole number (halves to even), held to min..max. A text without a number gives 0 (then held
// to the range); a number beyond any integer gives the nearest end. Never throws: a file
// changed by hand still opens the dialog.
std::int32_t storedRate(std::string_view text, std::int32_t min, std::int32_t max);

} // namespace vistrel
