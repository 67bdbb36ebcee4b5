#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The folder where progress, analytics and the log live: the --data-dir flag when given, else
// $XDG_DATA_HOME/haunt (when set to an absolute path), else $HOME/.local/share/haunt. The folder
// is created with its parents; one that cannot be created throws std::runtime_error naming the
// path and the reason.
std::filesystem::path ResolveDataDir(const std::optional<std::string>& flag);

}  // namespace engine
