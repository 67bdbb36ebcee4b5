#include "engine/scene/quick_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene/scene_loader.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 64;

// Equal as documents and alike in every value's kind: nlohmann's == takes 1, 1u and 1.0 as one.
::testing::AssertionResult Same(const Json& a, const Json& b, const std::string& at = "$") {
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << at << ": " << a.type_name() << " " << a.dump() << " against "
                                         << b.type_name() << " " << b.dump();
  if (a.is_object()) {
    if (a.size() != b.size())
      return ::testing::AssertionFailure() << at << ": " << a.size() << " members against " << b.size();
    for (auto i = a.items().begin(), j = b.items().begin(); i != a.items().end(); ++i, ++j) {
      if (i.key() != j.key())
        return ::testing::AssertionFailure() << at << ": key " << i.key() << " against " << j.key();
      if (auto same = Same(i.value(), j.value(), at + "." + i.key()); !same) return same;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size())
      return ::testing::AssertionFailure() << at << ": " << a.size() << " elements against " << b.size();
    for (size_t k = 0; k < a.size(); ++k)
      if (auto same = Same(a[k], b[k], at + "[" + std::to_string(k) + "]"); !same) return same;
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>()))
    return ::testing::AssertionFailure() << at << ": zeros of opposite signs";
  if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

std::string Nested(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }

TEST(QuickJsonTest, ReadsWhatNlohmannReads) {
  const char* const texts[] = {
      "{}",
      "[]",
      " \t\r\n{ \"a\" : [ 1 , 2 ] }\n",
      "null",
      "true",
      "false",
      "\"\"",
      // numbers of each kind, at the ends of the integers' ranges
      "[0, -0, 7, -7, 18446744073709551615, -9223372036854775808, 9223372036854775808]",
      "[0.0, -0.0, 1.5, -2.25, 1e3, 1E3, 1e+3, 2.5e-3, 0.1, 1.7976931348623157e308, 4.9e-324, 123456789.987654321]",
      // the short escapes, and DEL, the one ASCII byte after '~'
      R"(["\"\\\/\b\f\n\r\t", "a\nb", "tab\there", "del )"
      "\x7f"
      R"("])",
      R"({"objects": [{"id": "a", "components": [{"type": "T", "v": [1, 2.5, -3]}]}], "empty": {}, "none": null})",
      "{\"a\": {\"a\": {\"a\": 1}}, \"b\": [[], [[]], {}]}",
  };
  for (const char* text : texts) {
    const std::optional<Json> quick = QuickParseJson(text, kDepth);
    ASSERT_TRUE(quick) << text;
    EXPECT_TRUE(Same(*quick, Json::parse(text))) << text;
  }
  EXPECT_TRUE(QuickParseJson(Nested(kDepth), kDepth));
}

// Each is left to nlohmann: the malformed for its message, the rest for its reading of them.
TEST(QuickJsonTest, LeavesEverythingElseToNlohmann) {
  const char* const malformed[] = {
      "",        " ",        "{",    "[1,]",   "[1 2]",    "{\"a\" 1}", "{\"a\":}", "{a: 1}",      "{\"a\": 1,}",
      "01",      "-",        "1.",   ".5",     "+1",       "1e",        "1e+",      "--1",         "tru",
      "nul",     "[1] x",    "[1]]", "\"open", "\"a\nb\"", "\"\\x\"",   "'a'",      "// note\n{}", "{} /* note */",
      "[1e999]", "[-1e999]", "\"\\",
  };
  for (const char* text : malformed) {
    EXPECT_FALSE(QuickParseJson(text, kDepth)) << text;
    EXPECT_THROW(ParseJsonText(text, "bad.json"), SceneError) << text;
  }
  const std::string wellFormed[] = {
      R"(["caf\u00e9", "\ud83d\ude00"])",              // \u escapes
      "[\"caf\xc3\xa9\"]",                             // bytes beyond ASCII
      "\xef\xbb\xbf{}",                                // a byte-order mark
      R"({"a": 1, "b": 2, "a": 3})",                   // a key given twice: first place, last value
      "[18446744073709551616, -9223372036854775809]",  // beyond 64-bit integers
      "[1e-400]",                                      // below the doubles: nlohmann takes it as 0
      std::string("[1]\0[2]", 7),                      // nlohmann ends its input at a nul
  };
  for (const std::string& text : wellFormed) {
    EXPECT_FALSE(QuickParseJson(text, kDepth)) << text;
    EXPECT_TRUE(Same(ParseJsonText(text, "rare.json"), Json::parse(text))) << text;
  }
  EXPECT_FALSE(QuickParseJson(Nested(kDepth + 1), kDepth));
  EXPECT_FALSE(QuickParseJson("{\"a\": " + Nested(kDepth) + "}", kDepth));
}

// The speed of a load rests on the quick reader taking what the game ships.
TEST(QuickJsonTest, TakesEveryShippedFileAsNlohmannReadsIt) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(HAUNT_SOURCE_DIR) / "assets")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<Json> quick = QuickParseJson(text.str(), kDepth);
    ASSERT_TRUE(quick) << entry.path() << ": not taken by the quick reader, so it loads at nlohmann's pace";
    EXPECT_TRUE(Same(*quick, Json::parse(text.str()))) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace engine
