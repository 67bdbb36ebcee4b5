#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// A name as error messages show it: in double quotes, on one line and of a readable length.
// Control characters, quotes and backslashes are escaped JSON-style ("\n", "\u0007"); a name
// longer than `maxChars` bytes is cut there (never inside a UTF-8 character) and ends in "...".
std::string Quote(std::string_view name, size_t maxChars = 80);

// `text` on one line: control characters escaped as Quote does, nothing else changed. Whatever
// a library or the system says (SQLite's multi-line reports, an exception's text) goes through
// this before it reaches the log or stderr.
std::string OneLine(std::string_view text);

}  // namespace engine
