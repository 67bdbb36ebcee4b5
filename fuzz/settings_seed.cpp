// Writes a settings store as the game leaves one (settings_seed DIR), to seed the settings
// fuzzer with a real database rather than a format it would take long to discover.
#include <cstdio>

#include "engine/platform/settings_store.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings_seed DIR\n");
    return 2;
  }
  auto store = engine::SettingsStore::Open(argv[1], nullptr);
  engine::SettingsStore::Transaction progress(*store);
  store->SetInt("Intro", 1);
  store->SetInt("Coins", 300);
  store->SetInt("LevelNumber", 2);
  return store->persistent() ? 0 : 1;
}
