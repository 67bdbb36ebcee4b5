#pragma once
// Number text for validation messages (internal to engine/physics): 0.8, 1, 2.5.
#include <cstdio>
#include <string>

namespace engine {

inline std::string FormatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace engine
