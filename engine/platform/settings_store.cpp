#include "engine/platform/settings_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/quote.hpp"

namespace engine {

namespace fs = std::filesystem;

struct SettingsConnection {
  sqlite3* db = nullptr;
  sqlite3_stmt* write = nullptr;
  fs::path file;

  SettingsConnection() = default;
  SettingsConnection(const SettingsConnection&) = delete;
  SettingsConnection& operator=(const SettingsConnection&) = delete;
  ~SettingsConnection() {
    sqlite3_finalize(write);
    sqlite3_close(db);
  }
};

namespace {

using Values = std::map<std::string, int, std::less<>>;

// Long enough to ride out another program's short transaction, short enough not to freeze play.
constexpr int kBusyTimeoutMs = 250;
constexpr const char* kCreateTable = "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
constexpr const char* kWriteValue = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";
constexpr const char* kFromMemory = "playing from defaults; progress is not saved this session";

// A failed SQLite step: its result code (SQLITE_OK when there is none) and a readable reason.
struct Problem {
  int code = SQLITE_OK;
  std::string reason;
  bool ok() const { return code == SQLITE_OK; }
};

Problem SqliteProblem(sqlite3* db, int code) {
  Problem problem{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
  const int primary = code & 0xff;
  const int systemError = db ? sqlite3_system_errno(db) : 0;
  if (systemError != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR))
    problem.reason += std::string(" (") + std::strerror(systemError) + ")";
  return problem;
}

Problem ContentProblem(std::string reason) { return {SQLITE_CORRUPT, std::move(reason)}; }

// Runs `sql`, handing each row to `onRow`; returns the first error, if any.
template <typename OnRow>
Problem Query(sqlite3* db, const char* sql, OnRow&& onRow) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) onRow(stmt);
  }
  Problem problem = rc == SQLITE_DONE ? Problem{} : SqliteProblem(db, rc);
  sqlite3_finalize(stmt);
  return problem;
}

Problem Execute(sqlite3* db, const char* sql) {
  return Query(db, sql, [](sqlite3_stmt*) {});
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column)) : std::string();
}

// The full check, not the quick one: a settings store is small, and the quick check does not see
// an index that has lost a row, which would let a write add a second row under the same key.
Problem CheckIntegrity(sqlite3* db) {
  std::string verdict;
  Problem problem = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
    // SQLite lists every fault it finds, over many lines; the first says enough.
    if (verdict.empty()) {
      verdict = ColumnText(stmt, 0);
      verdict.resize(std::min(verdict.size(), verdict.find('\n')));
    }
  });
  if (problem.ok() && verdict != "ok") return ContentProblem("fails its integrity check: " + verdict);
  return problem;
}

// A database with no tables is new (or was never written): it gets ours. Anything but our table
// and its key index, exactly as we create them, is somebody else's file: another collation, a
// trigger or a second table could make what is saved differ from what is read back.
Problem EnsureSchema(sqlite3* db) {
  std::string schema;
  Problem problem = Query(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name", [&](sqlite3_stmt* stmt) {
    schema += ColumnText(stmt, 0) + " " + ColumnText(stmt, 1) + " " + ColumnText(stmt, 2) + ";";
  });
  if (!problem.ok()) return problem;
  if (schema.empty()) return Execute(db, kCreateTable);
  if (schema != "table settings " + std::string(kCreateTable) + ";index sqlite_autoindex_settings_1 ;")
    return ContentProblem("is not a settings store (no settings table of the expected layout)");
  return problem;
}

bool IsInt32(sqlite3_int64 value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

Problem LoadValues(sqlite3* db, Values& values) {
  std::string badKey;
  bool badRow = false;
  Problem problem = Query(db, "SELECT key, value FROM settings", [&](sqlite3_stmt* stmt) {
    const bool good = sqlite3_column_type(stmt, 0) == SQLITE_TEXT && sqlite3_column_type(stmt, 1) == SQLITE_INTEGER &&
                      IsInt32(sqlite3_column_int64(stmt, 1));
    if (good) {
      values.emplace(ColumnText(stmt, 0), sqlite3_column_int(stmt, 1));
    } else if (!badRow) {
      badRow = true;
      badKey = ColumnText(stmt, 0);
    }
  });
  if (problem.ok() && badRow)
    return ContentProblem("holds a value that is not a 32-bit integer under \"" + badKey + "\"");
  return problem;
}

int WriteValue(sqlite3_stmt* write, const std::string& key, int value) {
  sqlite3_bind_text(write, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(write, 2, value);
  const int rc = sqlite3_step(write);
  sqlite3_reset(write);
  return rc;
}

// Problems that say nothing about the file itself: it is in use, or the machine is short of
// memory or disk. Such a file is left where it is.
bool IsPassing(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || primary == SQLITE_FULL;
}

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

std::string UtcStamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  return text;
}

fs::path WithSuffix(fs::path path, const std::string& suffix) { return path += suffix; }

// Renames the damaged store to a name that no file has yet, so no earlier one is overwritten.
fs::path MoveAside(const fs::path& file, std::error_code& error) {
  const std::string stem = ".broken-" + UtcStamp(std::chrono::system_clock::now());
  fs::path target = WithSuffix(file, stem);
  for (int counter = 2; Exists(target); ++counter) target = WithSuffix(file, stem + "-" + std::to_string(counter));
  fs::rename(file, target, error);
  return target;
}

void Report(ErrorLog* log, const std::string& line) {
  if (log) {
    log->Error(line);
  } else {
    std::fprintf(stderr, "error: %s\n", OneLine(line).c_str());
  }
}

struct Attempt {
  std::unique_ptr<SettingsConnection> connection;
  Values values;
  Problem problem;
};

Attempt Attach(const fs::path& file) {
  Attempt attempt;
  attempt.connection = std::make_unique<SettingsConnection>();
  SettingsConnection& connection = *attempt.connection;
  connection.file = file;
  const int rc = sqlite3_open_v2(file.c_str(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Problem& problem = attempt.problem;
  if (rc != SQLITE_OK) problem = SqliteProblem(connection.db, rc);
  if (problem.ok()) sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);
  // Every write (or Transaction) is one transaction on disk, and FULL makes it durable when it ends.
  if (problem.ok()) problem = Execute(connection.db, "PRAGMA synchronous = FULL");
  if (problem.ok()) problem = CheckIntegrity(connection.db);
  if (problem.ok()) problem = EnsureSchema(connection.db);
  if (problem.ok()) problem = LoadValues(connection.db, attempt.values);
  if (problem.ok()) {
    const int prepared = sqlite3_prepare_v2(connection.db, kWriteValue, -1, &connection.write, nullptr);
    if (prepared != SQLITE_OK) problem = SqliteProblem(connection.db, prepared);
  }
  if (!problem.ok()) {
    attempt.connection.reset();
    attempt.values.clear();
  }
  return attempt;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dataDir, ErrorLog* log) {
  const fs::path file = dataDir / kFileName;
  const bool existed = Exists(file);
  Attempt attempt = Attach(file);
  auto adopt = [log](Attempt& ready) {
    return std::unique_ptr<SettingsStore>(new SettingsStore(log, std::move(ready.connection), std::move(ready.values)));
  };
  auto inMemory = [log] { return std::unique_ptr<SettingsStore>(new SettingsStore(log, nullptr, {})); };
  if (attempt.problem.ok()) return adopt(attempt);

  const std::string problem = "settings store " + file.string() + ": " + attempt.problem.reason;
  if (!existed || IsPassing(attempt.problem.code)) {
    Report(log, problem + "; " + kFromMemory);
    return inMemory();
  }

  std::error_code moveError;
  const fs::path movedTo = MoveAside(file, moveError);
  if (moveError) {
    Report(log, problem + "; cannot move it aside (" + moveError.message() + "); " + kFromMemory);
    return inMemory();
  }
  const std::string moved = problem + "; moved aside to " + movedTo.filename().string();
  Attempt fresh = Attach(file);
  if (!fresh.problem.ok()) {
    Report(log, moved + "; cannot create a new one (" + fresh.problem.reason + "); " + kFromMemory);
    return inMemory();
  }
  Report(log, moved + "; starting again from defaults");
  return adopt(fresh);
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(nullptr, nullptr, {}));
}

SettingsStore::SettingsStore(ErrorLog* log, std::unique_ptr<SettingsConnection> connection, Values values)
    : log_(log), connection_(std::move(connection)), values_(std::move(values)) {}

SettingsStore::~SettingsStore() = default;

SettingsStore::Transaction::Transaction(SettingsStore& store) : store_(store) { ++store_.openTransactions_; }

SettingsStore::Transaction::~Transaction() {
  if (--store_.openTransactions_ == 0) store_.SaveUnsaved();
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  const auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, int>> SettingsStore::All() const { return {values_.begin(), values_.end()}; }

void SettingsStore::SetInt(std::string_view key, int value) {
  if (const auto found = values_.find(key); found != values_.end()) {
    found->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  if (connection_ && std::find(unsaved_.begin(), unsaved_.end(), key) == unsaved_.end()) unsaved_.emplace_back(key);
  if (openTransactions_ == 0) SaveUnsaved();
  if (observer_) observer_(key, value);
}

// Writes every value the disk has not taken yet in one transaction, oldest failures included, so
// a store that was briefly locked or full catches up with the session at the next write, and a
// crash leaves all of them on disk or none.
void SettingsStore::SaveUnsaved() {
  if (!connection_ || unsaved_.empty()) return;
  sqlite3* db = connection_->db;
  const std::string* failedKey = &unsaved_.front();
  Problem problem = Execute(db, "BEGIN IMMEDIATE");
  for (auto key = unsaved_.begin(); problem.ok() && key != unsaved_.end(); ++key) {
    failedKey = &*key;
    const int rc = WriteValue(connection_->write, *key, values_.find(*key)->second);
    if (rc != SQLITE_DONE) problem = SqliteProblem(db, rc);
  }
  if (problem.ok()) problem = Execute(db, "COMMIT");
  if (problem.ok()) {
    unsaved_.clear();
    return;
  }
  if (!sqlite3_get_autocommit(db)) Execute(db, "ROLLBACK");
  if (reportedWriteErrors_.insert(problem.code & 0xff).second) {
    Report(log_, "settings store " + connection_->file.string() + ": cannot save \"" + *failedKey +
                     "\": " + problem.reason + "; keeping it for this session");
  }
}

}  // namespace engine
