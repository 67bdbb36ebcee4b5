/*
 * Runs the executable through the shell and hands back its exit code and stderr, which travels
 * through a file in a temporary folder that is deleted before returning.
 */
#include "run_haunt.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace apptest {

RunResult RunHaunt(const std::string& args) {
  std::filesystem::path err = FreshFolder("stderr") / "stderr.txt";
  std::string command = std::string(HAUNT_EXE) + " " + args + " 2>" + err.string() + " >/dev/null";
  int status = std::system(command.c_str());
  RunResult r;
  // The exit code stays -1 when the shell did not exit normally.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  r.stderrText = text.str();
  std::filesystem::remove_all(err.parent_path());
  return r;
}

std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> out;
  std::ifstream in(file);
  // A blank or malformed line makes parse throw, while a file that cannot be opened yields an
  // empty list.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

std::filesystem::path FreshFolder(const std::string& name) {
  static int counter = 0;
  // The process id keeps parallel test processes apart, and the counter keeps repeated calls
  // apart.
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            ("haunt_app_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace apptest
