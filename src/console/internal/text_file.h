// The open text file of the console (private to the console): a file being read through a
// small buffer, or a file being written beside its target and put in its place when complete.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "console/console.h"
#include "console/unique_fd.h"

namespace trasfo::console {

// Reads a file byte by byte from its start. Owns the descriptor.
class FileReader {
  public:
    explicit FileReader(UniqueFd descriptor) : descriptor_(std::move(descriptor)) {}

    // The next byte, left in place; nothing at the end of the file or after a read error.
    std::optional<std::uint8_t> peek();
    // Takes the byte that peek() gave.
    void take() { ++position_; }
    // read_failed once a read went wrong, else none.
    FileError error() const { return error_; }
    // Reads no more: from now on the file seems to end here.
    void give_up() {
        ended_ = true;
        position_ = size_;
    }

  private:
    UniqueFd descriptor_;
    std::array<char, 4096> buffer_{};
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
    FileError error_ = FileError::none;
};

// Writes a file. With a temporary, the bytes go into the temporary and finish() renames it over
// the target once everything is written and on the disk; without one (a device), they go
// straight into the target. The first failure sticks: every later write and finish() report it.
class FileWriter {
  public:
    FileWriter(UniqueFd descriptor, std::filesystem::path target, std::filesystem::path temporary)
        : descriptor_(std::move(descriptor)),
          target_(std::move(target)),
          temporary_(std::move(temporary)) {}
    // A file that was not finished is abandoned: its temporary is removed, the target untouched.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    FileStatus write(std::string_view bytes);
    FileStatus finish();

  private:
    void abandon();

    UniqueFd descriptor_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when writing straight into the target
    FileError error_ = FileError::none;
};

struct Console::OpenFile {
    template <class File, class... Arguments>
    explicit OpenFile(std::in_place_type_t<File> kind, Arguments&&... arguments)
        : file(kind, std::forward<Arguments>(arguments)...) {}

    std::variant<FileReader, FileWriter> file;
};

}  // namespace trasfo::console
