#pragma once
// A quick reader for the JSON the game's files are written in (internal to engine/scene).
#include <optional>
#include <string_view>

#include "engine/scene/registry.hpp"

namespace engine {

// The document `text` holds, exactly as nlohmann's parser builds it: the same values, numbers of
// the same kinds, members in file order. It reads each object's or array's elements before it
// makes the container, so each container is allocated once at its size, where nlohmann's grows
// one element at a time and copies its keys as it grows.
//
// It takes the JSON the game writes: ASCII text with the short escapes. It returns nothing for
// anything else, malformed or merely rarer (a \u escape, a byte beyond ASCII, a key given twice,
// an integer beyond 64 bits, a number a double cannot hold, nesting deeper than `maxDepth`); the
// caller then has nlohmann read the text, and report what is wrong with it.
std::optional<Json> QuickParseJson(std::string_view text, int maxDepth);

}  // namespace engine
