/*
 * Checks SettingsStore, a table of integer settings kept in memory and in an SQLite file, by
 * closing and reopening it and by looking at the file through a second, raw connection. One group
 * of tests damages the file beforehand and expects it to be moved aside, logged and replaced by an
 * empty store. Another locks the file or takes its folder away and expects the store to go on from
 * memory. The last ones cover refused writes and nested transactions, which must reach the disk
 * together or not at all. Stores and raw connections are closed before a file's bytes are
 * compared.
 */
#include "engine/platform/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <regex>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"
#include "tests/platform/platform_test_support.hpp"

namespace {

using engine::SettingsStore;
using platform_test::Listing;
using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;
namespace fs = std::filesystem;

// A raw connection to a store file, to see what really is on disk and to lock it.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    // SQLite normally hands back a connection even when opening fails, so the message can be read
    // from it and the destructor still has to close it.
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
    // On success error is still null, which sqlite3_free accepts.
    sqlite3_free(error);
  }
  // Takes each key with its byte count, so a key containing a NUL arrives whole. Values are read
  // as 64 bits, so one outside the range of int would show up as it is. SQLite's default ordering
  // compares bytes, which matches the order of sorted std::string keys.
  std::vector<std::pair<std::string, int64_t>> Rows() {
    std::vector<std::pair<std::string, int64_t>> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT key, value FROM settings ORDER BY key", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      rows.emplace_back(
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0)),
          sqlite3_column_int64(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest() { log_.SetEcho(false); }

  // Each call makes a new store on the same folder but with the same log, so LogLines gathers the
  // lines of the stores opened during one test.
  std::unique_ptr<SettingsStore> Open() { return SettingsStore::Open(dir_.path(), &log_); }
  fs::path StoreFile() const { return dir_ / "settings.db"; }
  const std::vector<std::string>& LogLines() const { return log_.lines(); }

  // The order of these members matters: the trace is built from the time and the log from the
  // trace.
  TempDir dir_;
  engine::Time time_;
  engine::Trace trace_{time_};
  engine::ErrorLog log_{trace_};
};

// Keys that would break SQL put together from text, plus the empty key, non-ASCII text and both
// ends of the int range. The last key is given its length, 10, because a plain literal would stop
// at the NUL after three characters. "Coins" has to stay first, since the test below changes entry
// 0.
const std::vector<std::pair<std::string, int>> kOddValues = {
    {"Coins", 300},   {"Intro", 1},      {"negative", -42},
    {"max", INT_MAX}, {"min", INT_MIN},  {"", 5},
    {"it's", 6},      {"\"quoted\"", 7}, {"x'); DROP TABLE settings; --", 8},
    {"% _ * ?1", 9},  {"ключ", 10},      {std::string("nul\0inside", 10), 11},
};

TEST_F(SettingsStoreTest, ValuesSurviveANewStoreOnTheSameFolderAndSitInARealSqliteFile) {
  {
    auto store = Open();
    for (const auto& [key, value] : kOddValues) store->SetInt(key, value);
    store->SetInt("Coins", 250);  // the last write wins
  }
  auto expected = kOddValues;
  // Entry 0 is "Coins", written a second time as 250. The change comes before the sort, which
  // moves the entries.
  expected[0].second = 250;
  std::sort(expected.begin(), expected.end());

  auto reopened = Open();
  EXPECT_TRUE(reopened->persistent());
  for (const auto& [key, value] : expected) EXPECT_EQ(reopened->GetInt(key, 0), value) << key;
  EXPECT_EQ(reopened->All(), expected);

  RawDb raw(StoreFile());
  std::vector<std::pair<std::string, int64_t>> onDisk(expected.begin(), expected.end());
  EXPECT_EQ(raw.Rows(), onDisk);
  EXPECT_TRUE(LogLines().empty());
}

// Asking for a missing key must not store the default: one key remains after the lookups.
TEST_F(SettingsStoreTest, MissingKeysGiveTheDefault) {
  auto store = Open();
  store->SetInt("LevelIndex", 4);
  EXPECT_EQ(store->GetInt("TotalNextLevel", 1), 1);
  EXPECT_EQ(store->GetInt("LoopCount", -7), -7);
  EXPECT_FALSE(store->HasKey("TotalNextLevel"));
  EXPECT_TRUE(store->HasKey("LevelIndex"));
  EXPECT_FALSE(store->HasKey("levelindex"));  // keys are case-sensitive
  EXPECT_EQ(store->All().size(), 1u);
}

TEST_F(SettingsStoreTest, AGoodFileIsNeverTouchedByOpeningIt) {
  // The temporary store is destroyed at the end of this statement, so the file is closed before
  // its bytes are read.
  Open()->SetInt("LevelIndex", 3);
  const std::string before = ReadFile(StoreFile());

  auto store = Open();
  EXPECT_EQ(store->GetInt("LevelIndex", 2), 3);
  // Closed before comparing, so that a write made on closing would be noticed too. The folder
  // listing then shows that no journal file was left beside the store.
  store.reset();

  EXPECT_EQ(ReadFile(StoreFile()), before);
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"settings.db"});
  EXPECT_TRUE(LogLines().empty());
}

// Gives stamps such as 20261223T120000, the form the names of moved files end in.
std::string UtcStamp(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  return text;
}

// Makes a real store with enough rows to span several pages.
void MakeBigStore(const fs::path& file) {
  RawDb raw(file);
  raw.Exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
  // Inserts 2000 rows, from key-00001-padding-padding to key-02000-padding-padding, in one
  // statement.
  raw.Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO settings SELECT printf('key-%05d-padding-padding', i), i FROM n");
}

// A store whose key index has lost its only row: the table holds "Coins", the index "Coint".
void MakeStoreWithAStaleIndex(const fs::path& file) {
  // The temporary connection closes at the end of the statement, so the file is complete when it
  // is read back.
  RawDb(file).Exec(
      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
      "INSERT INTO settings VALUES ('Coins', 5)");
  std::string bytes = ReadFile(file);
  const size_t inIndex = bytes.rfind("Coins");  // the index page comes after the table's
  // The key must occur twice, once in the table and once in its index. With a single copy, the
  // edit below would change the table itself.
  ASSERT_NE(inIndex, bytes.find("Coins"));
  // Offset 4 is the "s" of "Coins". Swapping one letter keeps the length, so the page remains well
  // formed and only the match between index and table is lost.
  bytes[inIndex + 4] = 't';
  WriteFile(file, bytes);
}

struct DamageCase {
  const char* label;
  void (*make)(const fs::path& file);
  const char* reason;  // a word the log line must carry
};

class DamagedStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

// The damaged file must turn up byte for byte under its new name, and the single log line must
// give the old path, the new name and the reason. The new store then has to behave like any other:
// empty, saved to disk, and reopened without a second log line.
TEST_P(DamagedStoreTest, IsMovedAsideLoggedOnceAndPlayGoesOnFromDefaults) {
  GetParam().make(StoreFile());
  // Read before opening, since Open moves the file.
  const std::string damaged = ReadFile(StoreFile());

  auto store = Open();

  ASSERT_EQ(LogLines().size(), 1u);
  const std::string& line = LogLines()[0];
  EXPECT_NE(line.find(StoreFile().string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
  // SQLite can report several faults on separate lines; the log entry still has to be a single
  // line.
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;

  const auto names = Listing(dir_.path());
  ASSERT_EQ(names.size(), 2u);
  // The list is sorted, and "settings.db" is the start of the other name, so it comes first.
  EXPECT_EQ(names[0], "settings.db");
  EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(settings\.db\.broken-\d{8}T\d{6})"))) << names[1];
  EXPECT_NE(line.find(names[1]), std::string::npos) << line;
  EXPECT_EQ(ReadFile(dir_ / names[1]), damaged);

  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->GetInt("LevelIndex", 2), 2);
  EXPECT_TRUE(store->All().empty());
  store->SetInt("LevelIndex", 5);
  store.reset();
  EXPECT_EQ(Open()->GetInt("LevelIndex", 2), 5);
  EXPECT_EQ(LogLines().size(), 1u);  // the fresh store is a good one
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"GarbageBytes", [](const fs::path& f) { WriteFile(f, std::string(3000, '\x5a') + "not sqlite"); },
                   "not a database"},
        DamageCase{"TruncatedRealStore",
                   [](const fs::path& f) {
                     MakeBigStore(f);
                     // The header at the start survives, but pages that it and the tree refer to
                     // are gone, so the file still looks like a database at first.
                     fs::resize_file(f, fs::file_size(f) / 2);
                   },
                   "malformed"},
        DamageCase{"SomeoneElsesTable",
                   [](const fs::path& f) { RawDb(f).Exec("CREATE TABLE players (name TEXT, score REAL)"); },
                   "not a settings store"},
        DamageCase{"SettingsTableOfAnotherLayout",
                   [](const fs::path& f) { RawDb(f).Exec("CREATE TABLE settings (key TEXT, value TEXT)"); },
                   "not a settings store"},
        DamageCase{"KeysThatIgnoreCase",
                   [](const fs::path& f) {
                     // The columns match, but under NOCASE "Coins" and "coins" would be the same
                     // row, while the store treats them as two keys.
                     RawDb(f).Exec(
                         "CREATE TABLE settings (key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, value INTEGER NOT "
                         "NULL)");
                   },
                   "not a settings store"},
        DamageCase{"ATriggerOnTheSettings",
                   [](const fs::path& f) {
                     // The table itself is as expected, but this trigger would empty it after each
                     // insert, so checking the columns alone is not enough.
                     RawDb(f).Exec(
                         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                         "CREATE TRIGGER forget AFTER INSERT ON settings BEGIN DELETE FROM settings; END");
                   },
                   "not a settings store"},
        // Found by the fuzzer: a write would add a second "Coins", and the old one is read back.
        DamageCase{"IndexMissingARow", MakeStoreWithAStaleIndex, "integrity check"},
        // Found by the fuzzer: SQLite reports this file's faults over several lines.
        DamageCase{"RowsOutOfOrder",
                   [](const fs::path& f) {
                     fs::copy_file(
                         fs::path(HAUNT_SOURCE_DIR) / "tests/fixtures/fuzz/settings_store_integrity_report_lines.db",
                         f);
                   },
                   "integrity check"},
        DamageCase{"ValueBeyond32Bits",
                   [](const fs::path& f) {
                     RawDb raw(f);
                     raw.Exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
                     // 4294967296 is 2 to the power of 32; cut to 32 bits it would read as 0. The
                     // log must name the key at fault, and the file is set aside whole, the valid
                     // "Coins" row included.
                     raw.Exec("INSERT INTO settings VALUES ('Coins', 10), ('LevelIndex', 4294967296)");
                   },
                   "\"LevelIndex\""}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(SettingsStoreTest, DamagedStoresNeverOverwriteEarlierOnes) {
  // Whichever of the next seconds the move happens in, its first-choice name is already taken.
  std::vector<fs::path> earlier;
  // Takes the names for the current second and the two after it, so a clock tick between here and
  // Open does not free the first choice.
  for (int ahead = 0; ahead < 3; ++ahead) {
    earlier.push_back(dir_ / ("settings.db.broken-" + UtcStamp(std::time(nullptr) + ahead)));
    WriteFile(earlier.back(), "earlier " + std::to_string(ahead));
  }
  WriteFile(StoreFile(), "garbage");

  auto store = Open();

  for (size_t i = 0; i < earlier.size(); ++i) EXPECT_EQ(ReadFile(earlier[i]), "earlier " + std::to_string(i));
  const auto names = Listing(dir_.path());
  // With its first choice taken, the moved file is expected under the same stamp with "-2" added.
  const auto counted = std::find_if(names.begin(), names.end(), [](const std::string& name) {
    return std::regex_match(name, std::regex(R"(settings\.db\.broken-\d{8}T\d{6}-2)"));
  });
  ASSERT_NE(counted, names.end()) << ::testing::PrintToString(names);
  EXPECT_EQ(ReadFile(dir_ / *counted), "garbage");
  EXPECT_TRUE(store->persistent());
}

// SQLite cannot open a folder as a database. The folder must be moved with its contents, and a
// regular file must take its place.
TEST_F(SettingsStoreTest, AFolderInPlaceOfTheStoreIsMovedAside) {
  fs::create_directory(StoreFile());
  WriteFile(StoreFile() / "inside", "kept");

  auto store = Open();

  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("unable to open"), std::string::npos) << LogLines()[0];
  const auto names = Listing(dir_.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(ReadFile(dir_ / names[1] / "inside"), "kept");
  EXPECT_TRUE(store->persistent());
  EXPECT_TRUE(fs::is_regular_file(StoreFile()));
}

// A lock says nothing about damage, so the file must stay where it is. The new store cannot read
// the saved 40 and starts empty: "Coins" gives the default 0, and the 50 written later stays in
// memory.
TEST_F(SettingsStoreTest, AStoreLockedByAnotherProgramIsLeftAloneAndPlayGoesOnInMemory) {
  Open()->SetInt("Coins", 40);
  const std::string before = ReadFile(StoreFile());
  RawDb other(StoreFile());
  other.Exec("BEGIN EXCLUSIVE");

  auto store = Open();

  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("locked"), std::string::npos) << LogLines()[0];
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->GetInt("Coins", 0), 0);
  store->SetInt("Coins", 50);
  EXPECT_EQ(store->GetInt("Coins", 0), 50);
  // The store is closed while the lock still holds, so closing it cannot bring the 50 to disk. The
  // rollback then leaves the file as it was.
  store.reset();
  other.Exec("ROLLBACK");
  EXPECT_EQ(ReadFile(StoreFile()), before);
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"settings.db"});
}

// Tries a folder that does not exist and a plain file in a folder's place. Each store adds one
// line to the shared log, hence two, and opening must not create the missing folder.
TEST_F(SettingsStoreTest, NoFolderToWriteInMeansPlayFromMemoryWithOneLogLine) {
  const fs::path missing = dir_ / "missing";
  WriteFile(dir_ / "file", "");
  for (const fs::path& dataDir : {missing, dir_ / "file"}) {
    auto store = SettingsStore::Open(dataDir, &log_);
    EXPECT_FALSE(store->persistent());
    store->SetInt("Intro", 1);
    EXPECT_EQ(store->GetInt("Intro", 0), 1);
  }
  ASSERT_EQ(LogLines().size(), 2u);
  EXPECT_NE(LogLines()[0].find((missing / "settings.db").string()), std::string::npos) << LogLines()[0];
  EXPECT_NE(LogLines()[0].find("not saved"), std::string::npos) << LogLines()[0];
  EXPECT_FALSE(fs::exists(missing));
}

// Two writes meet a locked file and are kept in memory, with one log line between them. After the
// lock is gone, the next write, "Intro", must take "Coins" = 20 and "LevelIndex" = 3 to disk with
// it.
TEST_F(SettingsStoreTest, WritesTheDiskRefusesAreKeptAndCatchUpLater) {
  auto store = Open();
  std::vector<std::pair<std::string, int>> observed;
  // Called for each SetInt, whether or not the disk accepts the value.
  store->SetWriteObserver([&](std::string_view key, int value) { observed.emplace_back(key, value); });
  store->SetInt("Coins", 10);
  {
    RawDb other(StoreFile());
    other.Exec("BEGIN EXCLUSIVE");
    store->SetInt("Coins", 20);
    store->SetInt("LevelIndex", 3);
    other.Exec("ROLLBACK");
  }
  EXPECT_EQ(store->GetInt("Coins", 0), 20);
  EXPECT_EQ(store->GetInt("LevelIndex", 0), 3);
  ASSERT_EQ(LogLines().size(), 1u);  // once per kind of failure, not once per write
  EXPECT_NE(LogLines()[0].find("cannot save \"Coins\""), std::string::npos) << LogLines()[0];

  store->SetInt("Intro", 1);
  store.reset();

  const std::vector<std::pair<std::string, int>> all = {{"Coins", 20}, {"Intro", 1}, {"LevelIndex", 3}};
  EXPECT_EQ(Open()->All(), all);
  // In the order of the calls, with both values of "Coins", whereas the saved rows above are in
  // key order and hold just the last value.
  const std::vector<std::pair<std::string, int>> writes = {
      {"Coins", 10}, {"Coins", 20}, {"LevelIndex", 3}, {"Intro", 1}};
  EXPECT_EQ(observed, writes);
}

TEST_F(SettingsStoreTest, ATransactionReachesTheDiskWholeWhenTheOutermostOneEnds) {
  auto store = Open();
  std::vector<std::pair<std::string, int>> observed;
  store->SetWriteObserver([&](std::string_view key, int value) { observed.emplace_back(key, value); });
  // A separate connection sees only what has been committed, so it can tell memory and disk apart
  // while the transaction is open.
  RawDb disk(StoreFile());
  {
    SettingsStore::Transaction outer(*store);
    store->SetInt("LoopCount", 2);
    {
      // The end of this inner transaction must not commit anything; the check for an empty table
      // comes after it.
      SettingsStore::Transaction inner(*store);
      store->SetInt("LevelIndex", 2);
    }
    store->SetInt("LevelIndex", 3);
    EXPECT_EQ(store->GetInt("LevelIndex", 0), 3) << "memory takes each write at once";
    EXPECT_TRUE(disk.Rows().empty()) << "nothing is on disk before the outermost transaction ends";
  }
  EXPECT_EQ(disk.Rows(), (std::vector<std::pair<std::string, int64_t>>{{"LevelIndex", 3}, {"LoopCount", 2}}));
  // The observer is told of each write as it is made, so "LevelIndex" appears with 2 and then 3,
  // although only 3 was saved.
  EXPECT_EQ(observed,
            (std::vector<std::pair<std::string, int>>{{"LoopCount", 2}, {"LevelIndex", 2}, {"LevelIndex", 3}}));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(SettingsStoreTest, ATransactionTheDiskRefusesLeavesNoneOfItsWritesAndCatchesUpLater) {
  auto store = Open();
  store->SetInt("TotalPlays", 1);
  {
    RawDb other(StoreFile());
    other.Exec("BEGIN EXCLUSIVE");
    {
      // Ends while the other connection still holds its lock, so the commit is what fails here.
      SettingsStore::Transaction transition(*store);
      store->SetInt("TotalPlays", 2);
      store->SetInt("TotalNextLevel", 3);
    }
    other.Exec("ROLLBACK");
    // The old value 1 and the absent "TotalNextLevel" show that neither write got through alone.
    // The rollback has to come first, because this connection is the one that held the lock.
    EXPECT_EQ(other.Rows(), (std::vector<std::pair<std::string, int64_t>>{{"TotalPlays", 1}}));
  }
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("cannot save \"TotalPlays\""), std::string::npos) << LogLines()[0];

  // An ordinary write after the failure must also bring the two refused values to disk, as the
  // reopened store shows.
  store->SetInt("Coins", 5);
  store.reset();
  EXPECT_EQ(Open()->All(),
            (std::vector<std::pair<std::string, int>>{{"Coins", 5}, {"TotalNextLevel", 3}, {"TotalPlays", 2}}));
}

}  // namespace
