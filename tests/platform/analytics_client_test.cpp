/*
 * Runs AnalyticsClient against a real file in a temporary folder, with a manual clock and the zone
 * pinned to UTC so that time stamps can be compared exactly. Reported events wait in the client's
 * buffer, a flush appends them as one JSON object per line, and the tests read the file back to
 * see what arrived and in which order. Two parameterised suites make the file unwritable in
 * different ways and expect the waiting events to stay buffered until a later flush succeeds.
 * Limits, environment variables and alarms belong to the whole process, so each is put back before
 * the next test.
 */
#include "engine/platform/analytics_client.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "tests/platform/platform_test_support.hpp"

namespace {

using engine::AnalyticsClient;
using Json = nlohmann::ordered_json;
using platform_test::ReadLines;
using platform_test::TempDir;
namespace fs = std::filesystem;

// 2026-12-23T12:00:00.123 UTC.
const engine::Clock::TimePoint kStart =
    engine::Clock::TimePoint(std::chrono::seconds(1798027200)) + std::chrono::milliseconds(123);

// The order matters: the first test walks the written object and this list side by side by index.
// Integers and strings are mixed so that both kinds of value are checked.
const AnalyticsClient::Params kFinishParams = {
    {"level_number", 3},       {"level_name", "Stairs"},
    {"level_count", 7},        {"level_diff", "default"},
    {"level_loop", 1},         {"level_random", 0},
    {"level_type", "default"}, {"game_mode", "default"},
    {"result", "Win"},         {"time", 42},
    {"progress", 100},         {"continue", 0},
};

// Caps the size of files this process writes, as a full disk would; put back at the end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Past the limit a write fails with EFBIG instead of ending the process.
    savedHandler_ = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
    // so lowering that too would leave the destructor unable to restore it.
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the signal handler. In the other order, a write in between could
  // meet the low limit with the default action in force, which ends the process.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t savedHandler_ = SIG_DFL;
};

// The outbox is stamped in local time; the tests pin the local zone to UTC.
class UtcTimeZone {
 public:
  // The C library reads TZ when tzset runs, so the variable has to be set first.
  UtcTimeZone() : env_(std::make_unique<platform_test::ScopedEnv>("TZ", "UTC0")) { tzset(); }
  ~UtcTimeZone() {
    // Resetting the pointer restores the old TZ now. Left to the member's own destruction, that
    // would happen after this body, and tzset would read the pinned zone again.
    env_.reset();
    tzset();
  }
  UtcTimeZone(const UtcTimeZone&) = delete;
  UtcTimeZone& operator=(const UtcTimeZone&) = delete;

 private:
  std::unique_ptr<platform_test::ScopedEnv> env_;
};

// Members are destroyed in reverse order, so client_ goes first, while its clock, its folder and
// the pinned zone still exist for anything it writes on the way out. They are public because the
// block and unblock functions below are plain functions that reach them through a reference to the
// test.
class AnalyticsClientTest : public ::testing::Test {
 public:
  fs::path Outbox() const { return dir_ / "analytics.jsonl"; }
  // Json::parse throws on a malformed line, so a test that calls this also checks that each line
  // is complete JSON.
  std::vector<Json> OutboxLines() const {
    std::vector<Json> lines;
    for (const auto& line : ReadLines(Outbox())) lines.push_back(Json::parse(line));
    return lines;
  }
  std::vector<std::string> OutboxEvents() const {
    std::vector<std::string> names;
    for (const auto& line : OutboxLines()) names.push_back(line["event"]);
    return names;
  }

  UtcTimeZone utc_;
  TempDir dir_;
  // Empty until a test calls emplace, which starts the limit; reset ends it early, and otherwise
  // the fixture's destruction does.
  std::optional<FileSizeLimit> sizeLimit_;
  engine::ManualClock clock_{kStart};
  AnalyticsClient client_{dir_ / "analytics.jsonl", clock_};
};

// The line already in the file must survive, which shows that a flush appends rather than
// rewrites. The ordered JSON type keeps keys as they stand in the file, so comparing them in
// sequence really tests the order written.
TEST_F(AnalyticsClientTest, WritesEventsInOrderWithParametersInInsertionOrder) {
  platform_test::WriteFile(Outbox(), "{\"time\": \"earlier\", \"event\": \"kept\", \"params\": {}}\n");
  client_.ReportEvent("level_finish", kFinishParams);
  // Shows that the fraction carries over: 12:00:00.123 plus 1.5 seconds is the 12:00:01.623
  // expected below.
  clock_.Advance(1.5);
  client_.ReportEvent("level_start", {{"level_number", -4}, {"level_name", "Metro"}});
  client_.Flush();

  const auto lines = OutboxLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "kept");

  const Json& finish = lines[1];
  std::vector<std::string> fields;
  for (const auto& item : finish.items()) fields.push_back(item.key());
  EXPECT_EQ(fields, (std::vector<std::string>{"time", "event", "params"}));
  EXPECT_EQ(finish["time"], "2026-12-23T12:00:00.123");
  EXPECT_EQ(finish["event"], "level_finish");
  // An ASSERT, because the loop below indexes kFinishParams once per written parameter and must
  // not run past its end.
  ASSERT_EQ(finish["params"].size(), kFinishParams.size());
  size_t index = 0;
  for (const auto& [key, value] : finish["params"].items()) {
    const auto& [expectedKey, expectedValue] = kFinishParams[index++];
    EXPECT_EQ(key, expectedKey);
    if (std::holds_alternative<int32_t>(expectedValue)) {
      // Checks the JSON type as well as the value: 3 must be written as a number, not as the text
      // "3".
      EXPECT_TRUE(value.is_number_integer()) << key;
      EXPECT_EQ(value, std::get<int32_t>(expectedValue)) << key;
    } else {
      EXPECT_EQ(value, std::get<std::string>(expectedValue)) << key;
    }
  }

  EXPECT_EQ(lines[2]["time"], "2026-12-23T12:00:01.623");
  EXPECT_EQ(lines[2]["params"].dump(), R"({"level_number":-4,"level_name":"Metro"})");
  EXPECT_EQ(client_.bufferedCount(), 0u);
}

// The first flush must not even create the file. Later, the second of two flushes in a row has
// nothing left to write, so the event appears once.
TEST_F(AnalyticsClientTest, FlushWithNothingBufferedWritesNothing) {
  client_.Flush();
  EXPECT_FALSE(fs::exists(Outbox()));

  client_.ReportEvent("level_start", {});
  client_.Flush();
  client_.Flush();
  EXPECT_EQ(OutboxEvents(), std::vector<std::string>{"level_start"});
}

// The byte 0xFF cannot occur in UTF-8. The expected text has EF BF BD in its place, the encoding
// of the replacement character U+FFFD, with the text around it unchanged.
TEST_F(AnalyticsClientTest, TextThatIsNotUtf8StillMakesAValidLine) {
  client_.ReportEvent("level_start", {{"level_name", std::string("bad \xff byte")}});
  client_.Flush();
  ASSERT_EQ(OutboxLines().size(), 1u);
  EXPECT_EQ(OutboxLines()[0]["params"]["level_name"], "bad \xEF\xBF\xBD byte");
}

// Ways the outbox can become unwritable, and how they are put right.
struct BlockedOutbox {
  const char* label;
  // Plain function pointers take only lambdas without captures, so whatever a case needs comes
  // through the fixture.
  void (*block)(AnalyticsClientTest& test);
  void (*unblock)(AnalyticsClientTest& test);
  // Text that the exception's message must contain, next to the path of the outbox.
  const char* reason;
};

class BlockedOutboxTest : public AnalyticsClientTest, public ::testing::WithParamInterface<BlockedOutbox> {};

// "second" is buffered when the flush fails and "third" joins it afterwards, hence the count of 2.
// Once the fault is gone, one flush must write both behind "first", and the extra flush shows that
// neither is written again.
TEST_P(BlockedOutboxTest, ThrowsAndALaterFlushWritesEveryEventExactlyOnce) {
  client_.ReportEvent("first", {{"n", 1}});
  client_.Flush();
  GetParam().block(*this);

  client_.ReportEvent("second", {{"n", 2}});
  try {
    client_.Flush();
    ADD_FAILURE() << "expected the flush to fail";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(Outbox().string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  }
  client_.ReportEvent("third", {{"n", 3}});
  EXPECT_EQ(client_.bufferedCount(), 2u);

  GetParam().unblock(*this);
  client_.Flush();
  client_.Flush();

  EXPECT_EQ(OutboxEvents(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(client_.bufferedCount(), 0u);
}

// The label becomes the end of the test's name. In the size case, a limit of 1 byte is already
// below the length of the file holding "first", so an append is refused at its first byte.
INSTANTIATE_TEST_SUITE_P(Failures, BlockedOutboxTest,
                         ::testing::Values(BlockedOutbox{"OutboxIsAFolder",
                                                         [](AnalyticsClientTest& test) {
                                                           // Moved rather than deleted, because the test
                                                           // expects "first" to be in the file at the end.
                                                           fs::rename(test.Outbox(), test.dir_ / "moved");
                                                           fs::create_directory(test.Outbox());
                                                         },
                                                         [](AnalyticsClientTest& test) {
                                                           // The folder has to go first, since a file cannot be
                                                           // renamed onto a folder.
                                                           fs::remove(test.Outbox());
                                                           fs::rename(test.dir_ / "moved", test.Outbox());
                                                         },
                                                         "Is a directory"},
                                           BlockedOutbox{"FileSizeLimitReached",
                                                         [](AnalyticsClientTest& test) { test.sizeLimit_.emplace(1); },
                                                         [](AnalyticsClientTest& test) { test.sizeLimit_.reset(); },
                                                         "File too large"}),
                         [](const auto& test) { return std::string(test.param.label); });

// The limit leaves room for 10 more bytes while the new line holds over 200, so the system can
// accept the start of the line and refuse the rest. The file must then be back at its old length,
// or the retry would land behind a fragment.
TEST_F(AnalyticsClientTest, ALineTheDiskTakesOnlyInPartIsTakenBack) {
  client_.ReportEvent("first", {});
  client_.Flush();
  const auto sizeAfterFirst = fs::file_size(Outbox());
  sizeLimit_.emplace(sizeAfterFirst + 10);

  client_.ReportEvent("second", {{"padding", std::string(200, 'x')}});
  EXPECT_THROW(client_.Flush(), std::runtime_error);
  // Measured before anything else is flushed, so it shows what the failed flush itself left
  // behind.
  const auto sizeAfterFailure = fs::file_size(Outbox());
  sizeLimit_.reset();

  EXPECT_EQ(sizeAfterFailure, sizeAfterFirst);
  client_.Flush();
  EXPECT_EQ(OutboxEvents(), (std::vector<std::string>{"first", "second"}));
}

// A report is observed as "analytics" with its parameters, a flush as "send" with an array of the
// event names it covers. A flush with an empty buffer is observed too, with an empty name and an
// empty array, which is why the last expected text has two spaces in a row.
TEST_F(AnalyticsClientTest, ObserverSeesEachReportAndEachSendRequest) {
  std::vector<std::string> seen;
  client_.SetObserver([&](std::string_view kind, std::string_view name, const Json& params) {
    seen.push_back(std::string(kind) + " " + std::string(name) + " " + params.dump());
  });
  client_.ReportEvent("level_finish", {{"result", "Win"}, {"time", 0}});
  client_.Flush();
  client_.ReportEvent("level_start", {{"level_number", 2}});
  client_.ReportEvent("level_start", {{"level_number", 3}});
  client_.Flush();
  client_.Flush();

  EXPECT_EQ(seen, (std::vector<std::string>{
                      R"(analytics level_finish {"result":"Win","time":0})",
                      R"(send level_finish ["level_finish"])",
                      R"(analytics level_start {"level_number":2})",
                      R"(analytics level_start {"level_number":3})",
                      R"(send level_start ["level_start","level_start"])",
                      R"(send  [])",
                  }));
}

TEST_F(AnalyticsClientTest, EventsStillBufferedAtShutdownAreWritten) {
  {
    // Shares its file with the fixture's client_, which has nothing buffered here, so the line
    // found afterwards can only come from this client's destruction.
    AnalyticsClient shortLived(Outbox(), clock_);
    shortLived.ReportEvent("level_finish", {{"result", "Leave"}});
  }
  EXPECT_EQ(OutboxEvents(), std::vector<std::string>{"level_finish"});
}

// The file starts with a fragment that has no line end. The next event must begin on a line of its
// own, and the flush after it must not add an empty line: three lines in all.
TEST_F(AnalyticsClientTest, ALastLineCutOffByACrashGetsItsEndBeforeTheNextEvent) {
  platform_test::WriteFile(Outbox(), "{\"time\": \"2026-12-23T11:59:59.000\", \"event\": \"lev");
  client_.ReportEvent("level_start", {{"level_number", 1}});
  client_.Flush();
  client_.ReportEvent("level_finish", {});
  client_.Flush();

  // Read as plain text, because the fragment in the first line is not valid JSON and OutboxLines
  // would throw on it.
  const std::vector<std::string> lines = ReadLines(Outbox());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{\"time\": \"2026-12-23T11:59:59.000\", \"event\": \"lev");
  EXPECT_EQ(Json::parse(lines[1])["event"], "level_start");
  EXPECT_EQ(Json::parse(lines[2])["event"], "level_finish");
}

// Has no undo function: the test clears each fault by deleting the data folder and making it anew.
struct BrokenOutbox {
  const char* label;
  void (*breakIt)(const fs::path& outbox);
  const char* reason;
};

class BrokenOutboxTest : public AnalyticsClientTest, public ::testing::WithParamInterface<BrokenOutbox> {};

// The first failing flush throws and the next two stay quiet, yet both events remain buffered. A
// flush that works writes them and also ends the silence, so the same fault throws again for
// "third".
TEST_P(BrokenOutboxTest, SaysSoOnceWithoutBlockingAndCatchesUpWhenItWorksAgain) {
  // A folder inside the temporary one, so that a case can delete it whole.
  const fs::path outbox = dir_ / "data" / "analytics.jsonl";
  fs::create_directory(dir_ / "data");
  AnalyticsClient client(outbox, clock_);
  GetParam().breakIt(outbox);
  // A flush that blocks ends the test program rather than hanging it.
  alarm(10);

  client.ReportEvent("first", {});
  try {
    client.Flush();
    ADD_FAILURE() << "expected the first failing flush to throw";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(outbox.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  }
  client.ReportEvent("second", {});
  EXPECT_NO_THROW(client.Flush()) << "the same failure again is not reported again";
  EXPECT_NO_THROW(client.Flush());
  EXPECT_EQ(client.bufferedCount(), 2u);

  fs::remove_all(dir_ / "data");
  fs::create_directory(dir_ / "data");
  client.Flush();
  EXPECT_EQ(client.bufferedCount(), 0u);
  EXPECT_EQ(ReadLines(outbox).size(), 2u);

  GetParam().breakIt(outbox);
  client.ReportEvent("third", {});
  EXPECT_THROW(client.Flush(), std::runtime_error) << "a failure after a working flush is news again";
  // Cancels the pending alarm, which would otherwise end the program during a later test.
  alarm(0);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenOutboxTest,
                         ::testing::Values(BrokenOutbox{"DataFolderGone",
                                                        [](const fs::path& outbox) {
                                                          fs::remove_all(outbox.parent_path());
                                                        },
                                                        "No such file or directory"},
                                           BrokenOutbox{"FolderInItsPlace",
                                                        [](const fs::path& outbox) {
                                                          // Runs twice in the test, and the file may not exist
                                                          // yet the first time; fs::remove then just returns
                                                          // false.
                                                          fs::remove(outbox);
                                                          fs::create_directory(outbox);
                                                        },
                                                        "Is a directory"},
                                           BrokenOutbox{"FifoInItsPlace",
                                                        [](const fs::path& outbox) {
                                                          fs::remove(outbox);
                                                          // Opening a FIFO for writing normally waits for a
                                                          // reader. None exists here, so this is the case the
                                                          // alarm guards against.
                                                          ASSERT_EQ(mkfifo(outbox.c_str(), 0644), 0);
                                                        },
                                                        "not a regular file"}),
                         [](const auto& test) { return std::string(test.param.label); });

}  // namespace
