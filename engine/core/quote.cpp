/*
 * Turns arbitrary text into one printable line. Quote and OneLine share a single escaping loop;
 * Quote shortens the raw text before escaping it, so its limit counts input bytes and the result
 * can come out longer.
 */
#include "engine/core/quote.hpp"

#include <cstdio>

namespace engine {

namespace {

void AppendEscaped(std::string& out, std::string_view text, bool escapeQuotes) {
  for (char c : text) {
    // Where char is signed, a byte of a UTF-8 sequence would be negative and pass the test for
    // below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (escapeQuotes && (c == '"' || c == '\\')) {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (u < 0x20 || u == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out.append(escaped);
    } else {
      out.push_back(c);
    }
  }
}

// The longest prefix of at most `maxBytes` that does not end inside a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, size_t maxBytes) {
  // Reads text[end], so the text must be longer than maxBytes. With a limit of 4, "abcé" is cut to
  // 3 bytes.
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string Quote(std::string_view name, size_t maxChars) {
  const bool cut = name.size() > maxChars;
  if (cut) name = CutAtCharacter(name, maxChars);
  std::string out;
  out.reserve(name.size() + 5);
  out.push_back('"');
  AppendEscaped(out, name, true);
  if (cut) out.append("...");
  out.push_back('"');
  return out;
}

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, false);
  return out;
}

}  // namespace engine
