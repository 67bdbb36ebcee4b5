#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// A name as error messages show it: in double quotes, on one line and of a readable length.
// Control characters, quotes and backslashes are escaped JSON-style ("\n", "\u0007"); a name
// longer than `maxChars` bytes is cut there and ends in "...".
std::string Quote(std::string_view name, size_t maxChars = 80);

}  // namespace engine
