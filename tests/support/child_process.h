// Running part of a test in a child process: for what must not touch the test program itself
// (a file size limit, giving up root).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace trasfo::testing {

// The body runs in a child process; its exit status comes back (-1 when it did not exit).
int in_child_process(const std::function<int()>& body);

// Root writes anywhere: in a child, becomes an unprivileged user so that permissions apply.
// False when that is not possible.
bool give_up_root();

// Takes the write permission of a directory away from everyone (give_up_root makes it count).
void make_read_only(const std::filesystem::path& directory);

// A live child process of `parent` (zombies left out), 0 if it has none.
pid_t child_of(pid_t parent);

}  // namespace trasfo::testing
