#pragma once
#include <cstdio>
#include <string>

namespace engine {

// A number as error messages show it: 0.3, 180, 1e-07.
inline std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace engine
