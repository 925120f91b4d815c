// A full disk for a test: a small file system mounted over a directory, which fill() fills to
// the brim, so that the next write there finds no room. Mounting takes root; elsewhere
// mounted() is false.
#pragma once

#include <filesystem>

namespace trasfo::testing {

class SmallDisk {
  public:
    // Hides what the directory held until the disk is unmounted again by the destructor.
    explicit SmallDisk(std::filesystem::path directory);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Takes up every byte left, with one file of its own.
    void fill() const;

    // The file that takes up the room, left out of what a test compares.
    static constexpr const char* filler_name = ".riempitivo";

  private:
    std::filesystem::path directory_;
    bool mounted_ = false;
};

}  // namespace trasfo::testing
