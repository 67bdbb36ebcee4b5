#include "game/analytics/send_analytics_event.hpp"

#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/platform/analytics_client.hpp"

namespace Analytics {

namespace {

using Params = engine::AnalyticsClient::Params;

Params StartParams(const std::string& levelName, int levelNumber, int loopCount, int totalPlays) {
  return {{"level_number", levelNumber}, {"level_name", levelName}, {"level_count", totalPlays},
          {"level_diff", "default"},     {"level_loop", loopCount}, {"level_random", 0},
          {"level_type", "default"},     {"game_mode", "default"}};
}

engine::AnalyticsClient& Client() {
  engine::AnalyticsClient* client = engine::AnalyticsClient::Shared();
  if (!client) throw std::runtime_error("analytics: no analytics client");
  return *client;
}

void Report(engine::ErrorLog& log, const char* event, const Params& params) {
  try {
    engine::AnalyticsClient& client = Client();
    client.ReportEvent(event, params);
    client.Flush();
  } catch (const std::exception& e) {
    log.Error(e.what());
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
  return "Leave";
}

void SendAnalyticsEvent::SendLevelStart(engine::ErrorLog& log, const std::string& levelName, int levelNumber,
                                        int loopCount, int totalPlays) {
  Report(log, "level_start", StartParams(levelName, levelNumber, loopCount, totalPlays));
}

void SendAnalyticsEvent::SendLevelEnd(engine::ErrorLog& log, const std::string& levelName, int levelNumber,
                                      int loopCount, int totalPlays, int secondsOnLevel,
                                      LevelFinishResult finishResult) {
  Params params = StartParams(levelName, levelNumber, loopCount, totalPlays);
  params.emplace_back("result", ResultName(finishResult));
  params.emplace_back("time", secondsOnLevel);
  params.emplace_back("progress", 100);
  params.emplace_back("continue", 0);
  Report(log, "level_finish", params);
}

}  // namespace Analytics
