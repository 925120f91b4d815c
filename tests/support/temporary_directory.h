// A temporary directory for a test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace trasfo::testing {

// The whole file; empty when there is none.
std::string read_whole_file(const std::filesystem::path& path);

class TemporaryDirectory {
  public:
    TemporaryDirectory();
    // Gives the directory its write permission back first, for tests that took it away.
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    // The whole file; empty when there is none.
    std::string read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace trasfo::testing
