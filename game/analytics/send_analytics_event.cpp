/*
 * Builds the parameters of the level start and finish events and hands them to the world's
 * analytics client. Both events go through one reporting function, which queues the event,
 * flushes, and turns an exception into a line in the world's error log, so gameplay carries on
 * without analytics.
 */
#include "game/analytics/send_analytics_event.hpp"

#include <stdexcept>

#include "engine/core/world.hpp"
#include "engine/platform/analytics_client.hpp"
#include "engine/platform/platform_services.hpp"

namespace Analytics {

namespace {

using Params = engine::AnalyticsClient::Params;

Params StartParams(const std::string& levelName, int levelNumber, int loopCount, int totalPlays) {
  // The play total goes out as "level_count" and the loop count as "level_loop". Both are plain
  // ints, so swapped arguments would still compile.
  return {{"level_number", levelNumber}, {"level_name", levelName}, {"level_count", totalPlays},
          {"level_diff", "default"},     {"level_loop", loopCount}, {"level_random", 0},
          {"level_type", "default"},     {"game_mode", "default"}};
}

engine::AnalyticsClient& Client(const engine::World& world) {
  engine::AnalyticsClient* client = engine::PlatformServices::AnalyticsOf(world);
  // Thrown so that a missing client takes the same path to the log as a failed report.
  if (!client) throw std::runtime_error("analytics: no analytics client");
  return *client;
}

void Report(engine::World& world, const char* event, const Params& params) {
  try {
    engine::AnalyticsClient& client = Client(world);
    client.ReportEvent(event, params);
    client.Flush();
  } catch (const std::exception& e) {
    world.log().Error(e.what());
  }
}

}  // namespace

const char* SendAnalyticsEvent::ResultName(LevelFinishResult result) {
  switch (result) {
    case LevelFinishResult::Win:
      return "Win";
    case LevelFinishResult::Lose:
      return "Lose";
    case LevelFinishResult::Leave:
      return "Leave";
  }
  // Reached only by a value outside the enumerators, such as one cast from an int; it counts as
  // leaving.
  return "Leave";
}

void SendAnalyticsEvent::SendLevelStart(engine::World& world, const std::string& levelName, int levelNumber,
                                        int loopCount, int totalPlays) {
  Report(world, "level_start", StartParams(levelName, levelNumber, loopCount, totalPlays));
}

void SendAnalyticsEvent::SendLevelEnd(engine::World& world, const std::string& levelName, int levelNumber,
                                      int loopCount, int totalPlays, int secondsOnLevel,
                                      LevelFinishResult finishResult) {
  // Starts from the same parameters as the start event, so a field added there appears in both.
  Params params = StartParams(levelName, levelNumber, loopCount, totalPlays);
  params.emplace_back("result", ResultName(finishResult));
  params.emplace_back("time", secondsOnLevel);
  params.emplace_back("progress", 100);
  params.emplace_back("continue", 0);
  Report(world, "level_finish", params);
}

}  // namespace Analytics
