#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class ErrorLog;
struct SettingsConnection;  // the open database and its prepared write

// Persistent 32-bit integers by string key, kept in settings.db (SQLite) in the data folder.
//
// Every value is held in memory as well: reads never touch the disk, and a write that the disk
// refuses keeps its value for the rest of the session (and is tried again with the next write).
// Each write is its own transaction with synchronous=FULL, so it is durable when SetInt returns;
// writes that belong together go in one Transaction, so a crash keeps all of them or none.
//
// A store that cannot be used (not a database, corrupt, another schema, unreadable) is moved aside
// as settings.db.broken-<UTC time> and play goes on from defaults in a fresh one; a store that
// cannot be created at all (or is locked by another program) leaves play running from memory.
// Each such problem is one line in the error log; a readable store of ours is never renamed.
class SettingsStore {
 public:
  static constexpr std::string_view kFileName = "settings.db";

  using WriteObserver = std::function<void(std::string_view key, int value)>;

  // Gathers the SetInt calls made while it lives into one transaction on disk, written when the
  // outermost one ends; each value still takes effect in memory (and reaches the observer) at once.
  class Transaction {
   public:
    explicit Transaction(SettingsStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    SettingsStore& store_;
  };

  // `log` receives the store's problems and must outlive it; null sends them to stderr.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataDir, ErrorLog* log);
  // Nothing reaches the disk: for tests, and the fallback when no file can be used.
  static std::unique_ptr<SettingsStore> OpenInMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  // Every stored key and value, sorted by key (for state dumps).
  std::vector<std::pair<std::string, int>> All() const;

  // Called after every SetInt, whether or not the disk took the value.
  void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

  // False when play runs from memory only (no usable file).
  bool persistent() const { return connection_ != nullptr; }

 private:
  using Values = std::map<std::string, int, std::less<>>;

  SettingsStore(ErrorLog* log, std::unique_ptr<SettingsConnection> connection, Values values);

  void SaveUnsaved();

  ErrorLog* log_ = nullptr;
  std::unique_ptr<SettingsConnection> connection_;
  Values values_;
  std::vector<std::string> unsaved_;  // written in memory, not yet taken by the disk; in write order
  int openTransactions_ = 0;
  std::set<int> reportedWriteErrors_;
  WriteObserver observer_;
};

}  // namespace engine
