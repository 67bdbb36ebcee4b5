// Arbitrary bytes to both JSON readers of game files: the quick one and nlohmann's. A document
// the quick reader takes must be the one nlohmann reads from the same bytes; text nlohmann
// refuses, the quick reader must refuse too. Documents are compared by their dump, which tells
// doubles from whole numbers and each double's bits (a whole number's kind follows its sign in
// both readers).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/scene/quick_json.hpp"

namespace {

constexpr int kDepth = 64;  // the game's cap

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "fuzz: the quick JSON reader %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<engine::Json> quick = engine::QuickParseJson(text, kDepth);
  if (!quick) return 0;
  engine::Json reference;
  try {
    reference = engine::Json::parse(text);
  } catch (const engine::Json::exception&) {
    Differ("took text nlohmann refuses");
  }
  if (quick->dump() != reference.dump()) Differ("read another document than nlohmann");
  return 0;
}
