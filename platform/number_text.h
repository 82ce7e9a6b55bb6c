#pragma once
// The shortest text that reads back as the same number, exactly as std::to_chars(first, last, value)
// writes it: fixed or scientific notation, whichever is shorter, fixed on a tie. Found through the C
// library's correctly rounded printf and strtod, because std::to_chars links in its tables for every
// floating-point type: most of 200 KB of a static Windows program.
#include <string>

namespace platform {

std::string shortestText(double value);
std::string shortestText(float value);

}  // namespace platform
