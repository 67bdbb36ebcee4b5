/*
 * Loads small JSON scenes with a NavAgent walker and checks when it sets off, stops and picks its
 * next point. NavMeshAgentMoving passes destinations to the agent and raises two hooks, one at the
 * stop and one a second later; GetNextWaypoint, bound to the first, sends the walker on. Walk logs
 * the times of both hooks, and the tests compare them with the agent and trigger events in the
 * trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/navigation/nav_agent.hpp"
#include "game/movement/get_next_waypoint.hpp"
#include "game/movement/nav_mesh_agent_moving.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

using Movement::GetNextWaypoint;
using Movement::NavMeshAgentMoving;

// A floor with a walker at the origin (feet on the floor) and points along +z. The walker's
// animator has no controller, so the trace names every trigger it is sent.
std::string WalkerScene(const std::string& walkerExtras, const std::string& extraObjects = "") {
  // Both arguments are pasted into the JSON as they are. walkerExtras lands inside the braces of
  // the last component and extraObjects after the last object, so text given for either has to
  // begin with a comma.
  return R"([
    {"id": "floor", "components": [{"type": "BoxCollider", "center": [0, -0.5, 0], "size": [40, 1, 40],
                                    "navigation": "walkable"}]},
    {"id": "walker", "position": [0, 0, 0], "components": [
      {"type": "RigidBody", "isKinematic": true},
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
      {"type": "NavAgent", "speed": 4, "acceleration": 10, "stoppingDistance": 0.2},
      {"type": "Animator"},
      {"type": "Movement.NavMeshAgentMoving", "agent": "@walker", "ani": "@walker")" +
         walkerExtras + R"(}]},
    {"id": "near", "position": [0, 0, 1.5]},
    {"id": "pointA", "position": [0, 0, 6]},
    {"id": "far", "position": [0, 0, 15]})" +
         extraObjects + "]";
}

// A loaded scene plus the times at which the two stop hooks fired. The hooks capture this, so a
// Walk has to stay where it was built and is not to be copied or moved.
struct Walk {
  GameWorld g;
  std::vector<double> stops, stopsSec;

  explicit Walk(const std::string& scene) {
    g.LoadScene(scene);
    NavMeshAgentMoving& moving = walker();
    moving.OnAnimationStop.Add([this] { stops.push_back(g.Now()); });
    moving.OnAnimationStopSec.Add([this] { stopsSec.push_back(g.Now()); });
  }
  NavMeshAgentMoving& walker() { return g.Get<NavMeshAgentMoving>("walker"); }
  engine::NavAgent& agent() { return g.Get<engine::NavAgent>("walker"); }
  std::vector<std::string> AgentEvents() {
    std::vector<std::string> out;
    // Flattens each event to its value, followed by the target when it has one, as in "destination
    // pointA" or plain "stop".
    for (const Json& e : g.Trace("agent", "walker"))
      out.push_back(e["value"].get<std::string>() + (e.contains("target") ? " " + e["target"].get<std::string>() : ""));
    return out;
  }
  // Sends the walker toward `far` and runs until it is well under way.
  void SetOff() {
    // At speed 4 and acceleration 10, full speed takes about 0.4 s, so half a second is enough to
    // be walking while `far`, 15 units off, is still distant.
    walker().SetDestination(&g.Find("far").transform());
    g.Run(0.5);
  }
};

TEST(AgentNavigationTest, ArrivalFiresMoveThenTheStopAnimationAndBothHooksASecondApart) {
  Walk w(WalkerScene(R"(, "destination": "@pointA", "animationOnStop": "Crouch")"));
  // Set while it walks: the next stop uses it.
  w.g.RunFrames(1);
  // The scene asked for Crouch; only JumpFwd may appear in the triggers, which shows the value is
  // read at the stop and not when the walk begins.
  w.walker().SetAnimationOnStop(Gameplay::AnimatorConstants::Animations::JumpFwd);
  w.g.Run(6);

  EXPECT_EQ(w.g.Triggers("walker"), (std::vector<std::string>{"Move", "Move", "JumpFwd"}));
  EXPECT_EQ(w.AgentEvents(), (std::vector<std::string>{"destination pointA", "stop"}));
  const std::vector<Json> stop = w.g.Trace("agent", "walker");
  const std::vector<Json> triggers = w.g.Trace("trigger", "walker");
  // The two stop triggers share the stop's frame.
  EXPECT_EQ(triggers[1]["frame"], stop[1]["frame"]);
  // Index 0 of the agent's events is the destination and index 1 the stop; index 0 of the triggers
  // is the Move of setting off, so 1 and 2 belong to the stop.
  EXPECT_EQ(triggers[2]["frame"], stop[1]["frame"]);
  ASSERT_EQ(w.stops.size(), 1u);
  ASSERT_EQ(w.stopsSec.size(), 1u);
  EXPECT_NEAR(w.stopsSec[0] - w.stops[0], 1.0, 1e-6);
  EXPECT_NEAR(w.g.Find("walker").transform().position().z, 6.f, 0.5f);
}

// With its own position as destination the walker is already there, so neither the Move trigger
// nor the hooks may fire, even after the second that the later hook waits.
TEST(AgentNavigationTest, AWalkerSentWhereItStandsNeverMovesOrStops) {
  Walk w(WalkerScene(R"(, "destination": "@walker")"));
  w.g.Run(3);
  EXPECT_TRUE(w.g.Triggers("walker").empty());
  EXPECT_TRUE(w.stops.empty());
  EXPECT_TRUE(w.stopsSec.empty());
}

// Stops made by switching the agent off: it reads as stopped in the frame it is switched off.
TEST(AgentNavigationTest, OnlyTheLatestStopKeepsItsSecondHook) {
  // Walking on does not cancel the second hook, which comes 1 s after the stop. A new stop
  // replaces the pending one: stopping again at 0.5 s moves it to 0.5 + 1 = 1.5 s, and the first
  // stop's own hook is dropped.
  struct Case {
    const char* name;
    bool stopsAgain;  // a second stop 0.5 s after the first
    double secAfterFirstStop;
  } cases[] = {{"walks on after the first stop", false, 1.0}, {"stops again 0.5 s later", true, 1.5}};
  for (const Case& c : cases) {
    Walk w(WalkerScene(""));
    w.SetOff();
    w.agent().SetEnabled(false);
    w.g.RunFrames(1);
    ASSERT_EQ(w.stops.size(), 1u) << c.name;
    w.agent().SetEnabled(true);
    w.SetOff();
    if (c.stopsAgain) {
      w.agent().SetEnabled(false);
      w.g.RunFrames(1);
    }
    // Long enough for a pending hook to fire, yet too short to arrive: about 3 s of walking in all
    // at speed 4 is at most 12 units, short of `far` at 15, so no arrival adds a stop.
    w.g.Run(2);
    EXPECT_EQ(w.stops.size(), c.stopsAgain ? 2u : 1u) << c.name;
    ASSERT_EQ(w.stopsSec.size(), 1u) << c.name;
    // The second stop is noticed one frame after the half second of walking, so the result may lie
    // a frame late; one and a half frames of tolerance covers that.
    EXPECT_NEAR(w.stopsSec[0] - w.stops[0], c.secAfterFirstStop, 1.5 * w.g.frameTime) << c.name;
  }
}

TEST(AgentNavigationTest, ADisabledAgentIgnoresNewDestinations) {
  Walk w(WalkerScene(""));
  w.agent().SetEnabled(false);
  w.walker().SetDestination(&w.g.Find("pointA").transform());
  w.g.Run(2);
  EXPECT_TRUE(w.AgentEvents().empty());
  EXPECT_NEAR(w.g.Find("walker").transform().position().z, 0.f, 0.01f);
}

// The route bound to the walker's own arrival, as patrol scenes do.
// With no `firstPoint`, the walker stands until the route is first asked.
std::string Patrol(const std::string& waypoints, const std::string& firstPoint = "") {
  // The text closes the NavMeshAgentMoving component and opens a GetNextWaypoint one, whose
  // closing brace comes from WalkerScene. The array passed as waypoints must therefore be
  // complete, brackets included.
  std::string destination = firstPoint.empty() ? "" : R"(, "destination": ")" + firstPoint + "\"";
  return WalkerScene(destination + R"(,
      "OnAnimationStop": [{"target": "@walker:Movement.GetNextWaypoint", "method": "SetNextWaypoint"}]},
      {"type": "Movement.GetNextWaypoint", "waypoints": )" +
                     waypoints);
}

TEST(AgentNavigationTest, TwoWaypointsMakeAClosedRoute) {
  Walk w(Patrol(R"(["@pointA", "@far"])", "@pointA"));
  // The legs are 6, 9 and 9 units, 24 in all, or about 6 s at speed 4 plus the starts and stops,
  // so 12 s leaves room for the six events checked. More may follow, as the route does not end.
  w.g.Run(12);
  std::vector<std::string> events = w.AgentEvents();
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 6),
            (std::vector<std::string>{"destination pointA", "stop", "destination far", "stop", "destination pointA",
                                      "stop"}));
}

// `near` is 1.5 units from the walker and is skipped, while `pointA` at 6 is sent. The event is
// counted straight after the call, with no frame in between.
TEST(AgentNavigationTest, OneWaypointIsWalkedToOnlyFromTwoUnitsAway) {
  struct Case {
    const char* point;
    bool sent;
  } cases[] = {{"near", false}, {"pointA", true}};
  for (const Case& c : cases) {
    Walk w(Patrol(std::string(R"(["@)") + c.point + R"("])"));
    w.g.RunFrames(1);
    w.g.Get<GetNextWaypoint>("walker").SetNextWaypoint();
    EXPECT_EQ(w.AgentEvents().size(), c.sent ? 1u : 0u) << c.point;
  }
}

TEST(AgentNavigationTest, ALockedRouteSendsNothing) {
  Walk w(Patrol(R"(["@pointA", "@far"])"));
  w.g.RunFrames(1);
  GetNextWaypoint& route = w.g.Get<GetNextWaypoint>("walker");
  route.locked = true;
  route.SetNextWaypoint();
  EXPECT_TRUE(w.AgentEvents().empty());
}

// Each scene must fail while loading, with a message that contains the given text: an empty route,
// a route on an object without the walking component, and an animation number outside the
// enumeration. Only a part of the message is compared, so its surroundings may change.
TEST(AgentNavigationTest, ARouteNeedsAPointAndAWalker) {
  struct Case {
    const char* objects;
    const char* message;
  } cases[] = {
      {R"([{"id": "w", "components": [{"type": "NavAgent"}, {"type": "Animator"},
            {"type": "Movement.NavMeshAgentMoving", "agent": "@w", "ani": "@w"},
            {"type": "Movement.GetNextWaypoint", "waypoints": []}]}])",
       "Movement.GetNextWaypoint.waypoints: the route needs at least one point"},
      {R"([{"id": "w", "components": [{"type": "Movement.GetNextWaypoint", "waypoints": ["@w"]}]}])",
       "the object has no Movement.NavMeshAgentMoving"},
      {R"([{"id": "w", "components": [{"type": "NavAgent"}, {"type": "Animator"},
            {"type": "Movement.NavMeshAgentMoving", "agent": "@w", "ani": "@w", "animationOnStop": 29}]}])",
       "animationOnStop"},
  };
  for (const Case& c : cases) {
    GameWorld g;
    try {
      g.LoadScene(c.objects);
      ADD_FAILURE() << "loaded: " << c.message;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace game::testing
