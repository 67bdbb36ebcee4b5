/*
 * Checks that Quote puts a name in double quotes on one line, with escapes that JSON accepts and a
 * length cut, and that OneLine escapes line breaks but adds no quotes and leaves existing ones
 * alone.
 */
#include "engine/core/quote.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

TEST(QuoteTest, NamesStayOnOneLineAndWithinTheirLength) {
  struct Case {
    std::string name;
    // Limits the name's own bytes, not the quotes or dots: eight letters cut at 5 give five
    // letters plus "...".
    size_t maxChars;
    std::string quoted;
  };
  const Case cases[] = {
      {"spirit", 80, R"("spirit")"},
      {"a\nb\tc\r", 80, R"("a\nb\tc\r")"},
      {std::string("bell\x07") + "\x7f", 80, R"("bell\u0007\u007f")"},
      {R"(say "hi" \o/)", 80, R"("say \"hi\" \\o/")"},
      {"abcdefgh", 5, R"("abcde...")"},
      // "é" is two bytes: a cut between them would leave text no JSON writer accepts.
      {"abcd\xc3\xa9xyz", 5, R"("abcd...")"},
  };
  for (const Case& c : cases) {
    const std::string quoted = Quote(c.name, c.maxChars);
    EXPECT_EQ(quoted, c.quoted) << c.name;
    EXPECT_NO_THROW((void)nlohmann::json(quoted).dump()) << quoted;
  }
}

TEST(QuoteTest, OneLineEscapesLineBreaksAndKeepsEverythingElse) {
  EXPECT_EQ(OneLine("*** in database main ***\nOn tree page 2"), R"(*** in database main ***\nOn tree page 2)");
  EXPECT_EQ(OneLine(R"(a "quoted" name)"), R"(a "quoted" name)");
}

}  // namespace
}  // namespace engine
