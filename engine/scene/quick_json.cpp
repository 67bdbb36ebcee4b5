/*
 * Parses JSON text in one forward pass by recursive descent: the readers share a single cursor,
 * at_, which only moves ahead. Value looks at the next character and picks the reader for it, and
 * Object and Array call Value again for what they hold. A false return from a reader runs straight
 * up to Document, which turns it into nullopt, so a half-built value never reaches the caller.
 * Finished elements wait in scratch lists, one per nesting level, until the closing bracket
 * settles their count.
 */
#include "engine/scene/quick_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Points into the caller's text without copying it, so the text must outlive the parser. The
// cursor is not reset, so one parser reads one document.
class QuickParser {
 public:
  // Containers are numbered from depth 1, so maxDepth 2 uses indexes up to 2 and needs three
  // lists. A negative maxDepth counts as 0 here, and Value then refuses every container.
  QuickParser(std::string_view text, int maxDepth)
      : at_(text.data()),
        end_(text.data() + text.size()),
        maxDepth_(maxDepth),
        // One list of each kind per level: a container's elements wait in its level's list
        // while those of the containers inside it wait in the next.
        members_(size_t(std::max(maxDepth, 0)) + 1),
        elements_(size_t(std::max(maxDepth, 0)) + 1) {}

  std::optional<Json> Document() {
    Json document;
    if (!Value(document, 0)) return std::nullopt;
    SkipSpace();
    // Text left after the value, as in "{} x", refuses the whole document.
    if (at_ != end_) return std::nullopt;
    return document;
  }

 private:
  // `depth`: the containers `out` is inside.
  bool Value(Json& out, int depth) {
    SkipSpace();
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        // Testing the depth before the call also keeps the list index in range: with maxDepth 1,
        // [1] is read at depth 1, and the inner array of [[1]] is refused because 1 < 1 fails.
        return depth < maxDepth_ && Object(out, depth + 1);
      case '[':
        return depth < maxDepth_ && Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        return Literal("true", out, true);
      case 'f':
        return Literal("false", out, false);
      case 'n':
        return Literal("null", out, nullptr);
      default:
        return Number(out);
    }
  }

  bool Object(Json& out, int depth) {
    ++at_;
    // The reference stays good through nested calls: the outer vector is never resized, and inner
    // objects use higher indexes. Clearing drops what an earlier object at this level left but
    // keeps the capacity.
    std::vector<std::pair<std::string, Json>>& members = members_[size_t(depth)];
    members.clear();
    SkipSpace();
    if (!Take('}')) {
      do {
        SkipSpace();
        std::string key;
        // A comma must be followed by another key, so {"a":1,} is refused here.
        if (at_ == end_ || *at_ != '"' || !String(key)) return false;
        SkipSpace();
        if (!Take(':')) return false;
        members.emplace_back(std::move(key), Json());
        if (!Value(members.back().second, depth)) return false;
        SkipSpace();
      } while (Take(','));
      if (!Take('}')) return false;
    }
    Json object(Json::value_t::object);
    Json::object_t& map = object.get_ref<Json::object_t&>();
    map.reserve(members.size());
    for (auto& [key, value] : members) {
      // nlohmann keeps a repeated key's first place and last value: left to it.
      for (const auto& member : map)
        if (member.first == key) return false;
      // This appends without a key search of its own, so the loop above is what keeps the keys
      // unique.
      map.emplace_back(std::move(key), std::move(value));
    }
    out = std::move(object);
    return true;
  }

  bool Array(Json& out, int depth) {
    ++at_;
    std::vector<Json>& elements = elements_[size_t(depth)];
    elements.clear();
    SkipSpace();
    if (!Take(']')) {
      do {
        // The element is parsed in place. Arrays inside it append to deeper lists, so this
        // reference is not moved while Value runs. For [1,] Value meets the bracket, tries it as a
        // number and fails.
        if (!Value(elements.emplace_back(), depth)) return false;
        SkipSpace();
      } while (Take(','));
      if (!Take(']')) return false;
    }
    Json array(Json::value_t::array);
    Json::array_t& list = array.get_ref<Json::array_t&>();
    list.reserve(elements.size());
    for (Json& element : elements) list.push_back(std::move(element));
    out = std::move(array);
    return true;
  }

  // ASCII from the space up, and the short escapes.
  bool String(std::string& out) {
    // `run` starts the stretch of plain characters not yet copied. For "ab\nc" the escape appends
    // ab and a newline, and the closing quote appends c.
    const char* run = ++at_;
    for (; at_ != end_; ++at_) {
      // Unsigned, so that bytes from 0x80 up do not compare as negative where char is signed.
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out.append(run, at_++);
        return true;
      }
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') continue;
      out.append(run, at_);
      if (++at_ == end_) return false;
      const char unescaped = Unescaped(*at_);
      if (unescaped == 0) return false;
      out.push_back(unescaped);
      // The loop's own increment steps over the escape letter, so an escaped quote does not end
      // the string.
      run = at_ + 1;
    }
    return false;
  }

  static char Unescaped(char c) {
    switch (c) {
      case '"':
      case '\\':
      case '/':
        return c;
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      default:
        // Zero can mean failure because no accepted escape produces it.
        return 0;
    }
  }

  // As nlohmann reads numbers: a whole number is unsigned, or signed when it has a minus; any
  // other is a double.
  bool Number(Json& out) {
    const char* start = at_;
    const bool negative = Take('-');
    if (at_ == end_ || !IsDigit(*at_)) return false;
    // For 012 only the 0 is taken; the caller then finds 1 where a comma, bracket or the end
    // should be, and refuses.
    if (*at_ == '0')
      ++at_;  // no leading zeros
    else
      SkipDigits();
    bool whole = true;
    if (Take('.')) {
      whole = false;
      if (!SkipDigits()) return false;
    }
    if (Take('e') || Take('E')) {
      whole = false;
      if (!Take('+')) Take('-');
      if (!SkipDigits()) return false;
    }
    // So 5 is unsigned, -5 signed, and 5.0 or 5e0 a double.
    if (whole && negative) return Whole<int64_t>(start, out);
    if (whole) return Whole<uint64_t>(start, out);
    double value;
    auto [end, error] = std::from_chars(start, at_, value);
    if (error != std::errc() || end != at_ || !std::isfinite(value)) return false;
    out = value;
    return true;
  }

  template <class Integer>
  bool Whole(const char* start, Json& out) {
    Integer value;
    auto [end, error] = std::from_chars(start, at_, value);
    if (error != std::errc() || end != at_) return false;
    out = value;
    return true;
  }

  bool Literal(std::string_view word, Json& out, Json value) {
    // The length is tested first, so the comparison cannot read past the end.
    if (size_t(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    out = std::move(value);
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Whether there was at least one.
  bool SkipDigits() {
    const char* start = at_;
    while (at_ != end_ && IsDigit(*at_)) ++at_;
    return at_ != start;
  }

  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool Take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  const char* at_;
  const char* end_;
  int maxDepth_;
  std::vector<std::vector<std::pair<std::string, Json>>> members_;
  std::vector<std::vector<Json>> elements_;
};

}  // namespace

std::optional<Json> QuickParseJson(std::string_view text, int maxDepth) {
  return QuickParser(text, maxDepth).Document();
}

}  // namespace engine
