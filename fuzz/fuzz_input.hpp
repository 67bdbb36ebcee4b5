#pragma once
// What every fuzz target shares: a scratch folder of its own, the fuzz input written to a file
// there (so the file readers run as the game runs them), and the checks on refusals.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// The source tree's assets folder, whose templates and animators the readers use.
std::filesystem::path AssetsRoot();

// A folder private to this process, emptied on exit.
const std::filesystem::path& ScratchDir();

// Writes the input to ScratchDir()/name and returns its path.
std::filesystem::path WriteInput(const uint8_t* data, size_t size, std::string_view name);

// Aborts, so that libFuzzer keeps the input, unless `message` is one non-empty line: a refusal
// is reported to the player as one line.
void RequireOneLine(std::string_view message, std::string_view what);

}  // namespace fuzz
