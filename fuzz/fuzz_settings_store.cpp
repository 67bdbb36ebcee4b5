// Arbitrary bytes as the settings.db the game finds in its data folder. Opening must never
// crash: a store it cannot use is moved aside, with one line in the log, and play goes on.
// What a persistent store held when it closed, with no write refused, is what it holds when
// opened again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"
#include "engine/platform/settings_store.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

void RequireOneLinePerProblem(const engine::ErrorLog& log) {
  for (const std::string& line : log.lines()) fuzz::RequireOneLine(line, "a settings store problem");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dataDir = fuzz::ScratchDir() / "data";
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  fuzz::WriteInput(data, size, (fs::path("data") / SettingsStore::kFileName).string());

  engine::Time time;
  engine::Trace trace(time);
  engine::ErrorLog log(trace);
  log.SetEcho(false);

  auto store = SettingsStore::Open(dataDir, &log);
  const size_t openProblems = log.lines().size();
  store->SetInt("Coins", 300);
  const auto held = store->All();
  const bool persistent = store->persistent();
  store.reset();
  const bool kept = persistent && log.lines().size() == openProblems;
  if (kept) {
    auto again = SettingsStore::Open(dataDir, &log);
    if (log.lines().size() != openProblems || again->All() != held) {
      std::fprintf(stderr, "fuzz: the settings store did not keep what it held when it closed\n");
      std::abort();
    }
  }
  RequireOneLinePerProblem(log);
  return 0;
}
