#pragma once

#include <string>

namespace tessivane {

// Pieces of the JSON the commands print: a string with its escapes, a number (null when it is
// not finite, which JSON cannot hold).
std::string jsonString(const std::string& text);
std::string jsonNumber(double value);

} // namespace tessivane
