#include "engine/core/quote.hpp"

#include <cstdio>

namespace engine {

std::string Quote(std::string_view name, size_t maxChars) {
  const bool cut = name.size() > maxChars;
  if (cut) name = name.substr(0, maxChars);
  std::string out;
  out.reserve(name.size() + 5);
  out.push_back('"');
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
          out.append(escaped);
        } else {
          out.push_back(c);
        }
    }
  }
  if (cut) out.append("...");
  out.push_back('"');
  return out;
}

}  // namespace engine
