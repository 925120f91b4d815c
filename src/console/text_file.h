// What the console's text files report: the reasons a file operation fails, the results the
// caller must check, the file destination of printing, and how a file name is found.
#pragma once

#include <filesystem>
#include <string_view>

namespace trasfo::console {

enum class FileError {
    none,
    not_found,          // no such file
    is_directory,       // a directory stands where the file should be
    not_a_file,         // a device or a pipe stands where the file should be
    permission_denied,  // the file or its directory may not be read or written
    name_refused,       // the file system refuses the name (too long, a missing directory)
    link_outside,       // a symbolic link leads out of the working directory
    directory_missing,  // the working directory itself no longer exists
    disk_full,          // no room left, or the file size limit reached
    write_failed,       // any other failure while writing
    read_failed,        // any other failure while reading
    end_of_file,        // the file ended before the number
    number_too_long,    // a number's text runs on past any number's length: no design file
    no_file_open,       // a read or write without an open file of that kind
};

// What went wrong, in a few Italian words for the user ("file inesistente").
std::string_view describe(FileError error);

struct [[nodiscard]] FileStatus {
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

struct [[nodiscard]] NumberRead {
    float value = 0;
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

// The file destination of the print operations.
struct ToFile {};
inline constexpr ToFile to_file{};

// The file in the directory that a name stands for: the name itself when such a file exists or
// no other matches; otherwise the existing file whose name differs only in the case of a-z.
std::filesystem::path resolve_file_name(const std::filesystem::path& directory,
                                        std::string_view cp437_name);

}  // namespace trasfo::console
