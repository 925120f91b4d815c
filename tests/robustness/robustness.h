// What the robustness tests share: the failure messages a session showed, a picture of a
// directory to compare before and after, and a body run in a child process.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session.h"
#include "support/child_process.h"

namespace trasfo::testing {

// The failure messages on row 25 of the frames, in order, without their trailing spaces.
std::vector<std::string> failure_messages(const RecordingTerminal& terminal);

// Every entry of a directory with what it holds: a file's bytes, a link's target, or a mark for
// a directory (whose entries follow under their own paths) or for a pipe or device.
std::map<std::string, std::string> directory_picture(const std::filesystem::path& directory);

// The text the body returns, from a child process: empty when all went well. A child that did
// not exit on its own gives a text saying so.
std::string in_child_process(const std::function<std::string()>& body);

}  // namespace trasfo::testing
