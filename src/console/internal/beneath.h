// Finding a file beneath a directory (private to the console): every step is taken from an open
// directory descriptor, and every symbolic link is read and followed here, so that no link and
// no directory swapped in between can lead the step out of the directory.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "console/text_file.h"
#include "console/unique_fd.h"

namespace trasfo::console {

// An open directory and the path it had when it was opened: the path tells an absolute link
// that stays beneath the directory from one that leaves it.
struct BaseDirectory {
    int descriptor = -1;
    std::string path;
};

// Where a name leads: the entry `name` in the directory `directory`, which may not exist yet.
struct Place {
    UniqueFd directory;
    std::string name;
};

// A step the file system refused, with its errno value.
struct SystemError {
    int number = 0;
};

using Resolution = std::variant<Place, FileError, SystemError>;

// Follows a single name (no '/') beneath the base: links whose targets stay beneath are followed
// to their end, a target outside gives link_outside, a step refused its errno value. When no entry
// has the name but one differs from it only in the letter case of a-z, that one is taken.
Resolution resolve_beneath(const BaseDirectory& base, std::string_view name,
                           StepOpening opening = StepOpening::kernel_beneath);

// The opened directory's path, as the system knows it; `fallback` when it cannot say.
std::string path_of_directory(int descriptor, std::string fallback);

// The entry of the directory whose name equals `name` but for the letter case of a-z: the first
// in byte order, so the choice never varies; `name` itself when there is none.
std::string matching_entry(int directory, std::string_view name);

}  // namespace trasfo::console
