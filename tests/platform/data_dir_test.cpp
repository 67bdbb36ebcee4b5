/*
 * Checks which data folder ResolveDataDir picks from a flag, XDG_DATA_HOME and HOME, and that the
 * folder exists afterwards. Each case places its paths inside a fresh temporary folder and sets
 * both variables for its own duration. Two further tests cover a folder that cannot be created and
 * a call with nothing to choose from.
 */
#include "engine/platform/data_dir.hpp"

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.hpp"

namespace {

using platform_test::ScopedEnv;
using platform_test::TempDir;
namespace fs = std::filesystem;

// Paths are relative to the test's temp folder; "" for XDG_DATA_HOME means set but empty.
struct DataDirCase {
  const char* label;
  std::optional<std::string> flag;
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::string expected;
};

class DataDirTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDirTest, ChoosesAndCreatesTheFolder) {
  const DataDirCase& c = GetParam();
  TempDir temp;
  auto inTemp = [&](const std::optional<std::string>& relative) -> std::optional<std::string> {
    // Unset and empty pass through unchanged; joining "" to the temporary folder would turn it
    // into a real path.
    if (!relative || relative->empty()) return relative;
    if (relative->front() == '.') return relative;  // kept relative on purpose
    return (temp.path() / *relative).string();
  };
  ScopedEnv xdg("XDG_DATA_HOME", inTemp(c.xdg));
  ScopedEnv home("HOME", inTemp(c.home));

  const fs::path dir = engine::ResolveDataDir(inTemp(c.flag));

  EXPECT_EQ(dir, temp.path() / c.expected);
  EXPECT_TRUE(fs::is_directory(dir));
}

// A flag is used as given, while the variables get a suffix: "xdg" leads to xdg/haunt, and "home"
// to home/.local/share/haunt.
INSTANTIATE_TEST_SUITE_P(
    ResolutionOrder, DataDirTest,
    ::testing::Values(
        DataDirCase{"FlagWinsOverEverything", "given/deep", "xdg", "home", "given/deep"},
        DataDirCase{"XdgDataHome", std::nullopt, "xdg", "home", "xdg/haunt"},
        DataDirCase{"EmptyXdgFallsBackToHome", std::nullopt, "", "home", "home/.local/share/haunt"},
        DataDirCase{"UnsetXdgFallsBackToHome", std::nullopt, std::nullopt, "home", "home/.local/share/haunt"},
        DataDirCase{"RelativeXdgIsIgnored", std::nullopt, "./relative", "home", "home/.local/share/haunt"}),
    [](const auto& test) { return std::string(test.param.label); });

// A regular file stands where a parent folder is needed, so creation fails even for a user with
// full rights.
TEST(DataDirErrors, FolderThatCannotBeCreatedNamesPathAndReason) {
  TempDir temp;
  platform_test::WriteFile(temp / "file", "not a folder");
  const std::string wanted = (temp / "file" / "haunt").string();
  try {
    engine::ResolveDataDir(wanted);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(wanted), std::string::npos) << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// An empty flag counts as no flag, so both calls must throw.
TEST(DataDirErrors, NothingToGoOnIsAnError) {
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  EXPECT_THROW(engine::ResolveDataDir(std::nullopt), std::runtime_error);
  EXPECT_THROW(engine::ResolveDataDir(std::string()), std::runtime_error);
}

}  // namespace
