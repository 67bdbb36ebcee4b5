#pragma once
// The two level events the analytics service receives: "level_start" and "level_finish".
#include <string>

namespace engine {
class World;
}

namespace Analytics {

class SendAnalyticsEvent {
 public:
  enum class LevelFinishResult : int32_t { Win = 0, Lose = 1, Leave = 2 };

  // Each reports its event through the world's analytics client and asks it to send at once.
  // Neither throws: any failure is written to the world's error log and the report is dropped.
  static void SendLevelStart(engine::World& world, const std::string& levelName, int levelNumber, int loopCount,
                             int totalPlays);
  static void SendLevelEnd(engine::World& world, const std::string& levelName, int levelNumber, int loopCount,
                           int totalPlays, int secondsOnLevel, LevelFinishResult finishResult);

  static const char* ResultName(LevelFinishResult result);
};

}  // namespace Analytics
