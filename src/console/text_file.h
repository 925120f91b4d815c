// The console's text files as objects: a writer and a reader that own their descriptors, the
// reasons a file operation fails, the results the caller must check, and the lines a file is
// written in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_text.h"
#include "console/unique_fd.h"

namespace trasfo::console {

enum class FileError {
    none,
    not_found,          // no such file
    is_directory,       // a directory stands where the file should be
    not_a_file,         // a device or a pipe stands where the file should be
    permission_denied,  // the file or its directory may not be read or written
    name_refused,       // the file system refuses the name (too long, a missing directory)
    link_outside,       // a symbolic link leads out of the directory the name is in
    directory_missing,  // the working directory itself no longer exists
    disk_full,          // no room left, or the file size limit reached
    write_failed,       // any other failure while writing
    read_failed,        // any other failure while reading
    end_of_file,        // the file ended before the number
    number_too_long,    // a number's text runs on past any number's length: no design file
};

struct [[nodiscard]] FileStatus {
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

struct [[nodiscard]] NumberRead {
    float value = 0;
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

// How each step of finding a file is opened: by openat2 with the kernel's own check that it
// stays beneath the directory, or by openat without following a link. Either way the links are
// read and followed by the program. A kernel without openat2, or a filter that forbids it, gives
// the second way at the first step.
enum class StepOpening { kernel_beneath, plain };

// The directory file names are taken relative to, opened once: its descriptor, the path it had
// then, and how steps beneath it are opened.
struct WorkingDirectory {
    UniqueFd descriptor;
    std::string path;
    StepOpening opening = StepOpening::kernel_beneath;
};

// A name as the user typed it (code page 437), before an ending is appended: refused when its
// last part is empty, "." or "..", since it names a directory and no file ("sub/" would
// otherwise become the file "sub/.dat"). The empty name itself is the ending alone (".dat").
FileStatus check_typed_name(std::string_view cp437_name);

// A file being written. The bytes go into a temporary created beside the target, in the
// target's own directory, which the writer holds open; finish() syncs the temporary and renames
// it over the target inside that directory. The first failure sticks: a writer whose creation
// failed, or whose write failed, reports that failure from every later write and from finish().
// One that is not finished is abandoned: its temporary is removed, the target untouched.
class [[nodiscard]] FileWriter {
  public:
    explicit FileWriter(FileError failure) : error_(failure) {}
    FileWriter(UniqueFd file, UniqueFd directory, std::string temporary, std::string target)
        : file_(std::move(file)),
          directory_(std::move(directory)),
          temporary_(std::move(temporary)),
          target_(std::move(target)) {}
    ~FileWriter();
    FileWriter(FileWriter&& other) noexcept;
    FileWriter& operator=(FileWriter&& other) noexcept;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    FileStatus status() const { return {error_}; }
    bool ok() const { return error_ == FileError::none; }
    FileStatus write(std::string_view bytes);
    FileStatus finish();

  private:
    void abandon();

    UniqueFd file_;
    UniqueFd directory_;
    std::string temporary_;  // names in directory_; empty once renamed or removed
    std::string target_;
    FileError error_ = FileError::none;
};

// A file being read from its start, byte by byte through a small buffer. A reader whose opening
// failed reports that failure from every read.
class [[nodiscard]] FileReader {
  public:
    explicit FileReader(FileError failure) : error_(failure), ended_(true) {}
    explicit FileReader(UniqueFd file) : file_(std::move(file)) {}

    FileStatus status() const { return {opening_error()}; }
    bool ok() const { return status().ok(); }
    // Spaces, then a number's text up to a space, a comma or a line end (CR LF, or a lone LF as
    // Linux editors write it), then spaces and one comma or one line end.
    NumberRead read_number();

  private:
    FileError opening_error() const { return file_.valid() ? FileError::none : error_; }
    // The next byte, left in place; nothing at the end of the file or after a read error.
    std::optional<std::uint8_t> peek();
    void take() { ++position_; }
    void skip_spaces();
    // Reads no more: from now on the file seems to end here.
    void give_up() {
        ended_ = true;
        position_ = size_;
    }

    UniqueFd file_;
    std::array<char, 4096> buffer_{};
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    FileError error_ = FileError::none;
    bool ended_ = false;
};

// Opens a file for reading by its path as given, links followed, outside any directory's rules:
// a file of the user's configuration or one installed with the program.
FileReader open_named_file(const std::filesystem::path& path);

// Writes a file line by line, each line ended by CR LF, numbers and formats as the screen shows
// them. After the first failure nothing more is written; finish() gives that failure, or the
// outcome of putting the file in place.
class [[nodiscard]] FileLines {
  public:
    explicit FileLines(FileWriter writer) : writer_(std::move(writer)) {}

    void text(std::string_view text);
    void number(float value);
    void formatted(std::string_view format, std::initializer_list<FormatItem> items);
    void blank(int count = 1);
    // Bytes as they are, line ends included.
    void bytes(std::string_view bytes) { (void)writer_.write(bytes); }

    FileStatus status() const { return writer_.status(); }
    FileStatus finish() { return writer_.finish(); }

  private:
    FileWriter writer_;
};

// The file in the directory that a name stands for: the name itself when such a file exists or
// no other matches; otherwise the existing file whose name differs only in the case of a-z.
std::filesystem::path resolve_file_name(const std::filesystem::path& directory,
                                        std::string_view cp437_name);

}  // namespace trasfo::console
