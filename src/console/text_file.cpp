// Text files: CR LF line ends, failures returned as values. A file being written goes into a
// temporary in its target's own directory, held open from the moment the name was resolved, and
// replaces the target only when complete, by a rename inside that same directory.
#include "console/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <string>
#include <system_error>
#include <variant>

#include "console/console.h"
#include "console/internal/beneath.h"

namespace trasfo::console {

namespace fs = std::filesystem;

namespace {

struct ErrnoMeaning {
    int number;
    FileError error;
};

// What the file system's error numbers mean to the user; any other number is a plain read or
// write failure.
constexpr ErrnoMeaning errno_meanings[] = {
    {ENOENT, FileError::not_found},         {EISDIR, FileError::is_directory},
    {EACCES, FileError::permission_denied}, {EPERM, FileError::permission_denied},
    {EROFS, FileError::permission_denied},  {ENAMETOOLONG, FileError::name_refused},
    {ENOTDIR, FileError::name_refused},     {ELOOP, FileError::name_refused},
    {ENOSPC, FileError::disk_full},         {EFBIG, FileError::disk_full},
    {EDQUOT, FileError::disk_full},         {ENXIO, FileError::not_a_file},
};

enum class Access { reading, writing };

FileError error_from_errno(int number, Access access) {
    for (const auto& meaning : errno_meanings) {
        if (meaning.number == number) {
            return meaning.error;
        }
    }
    return access == Access::reading ? FileError::read_failed : FileError::write_failed;
}

// Creating a file, a missing entry can only be a missing directory on the way to it.
FileError creation_error_from_errno(int number) {
    return number == ENOENT ? FileError::name_refused : error_from_errno(number, Access::writing);
}

FileError error_from_errno_for(int number, Access access) {
    return access == Access::writing ? creation_error_from_errno(number)
                                     : error_from_errno(number, access);
}

// A number's text longer than this is no number of any file the program writes: the reading
// stops there instead of running on through a giant file.
constexpr std::size_t longest_number_text = 4096;

// Temporaries are named .trasfo-HOST-PID-NUMBER.tmp: the host and the process that write them,
// so that a later start can tell the ones whose program is gone.
constexpr std::string_view temporary_prefix = ".trasfo-";
constexpr std::string_view temporary_suffix = ".tmp";

std::string host_name() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) {
        return "localhost";
    }
    std::string host(name.data());
    for (char& c : host) {
        if (c == '/') {
            c = '_';
        }
    }
    return host.empty() ? "localhost" : host;
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process whose temporary the name is, when it has exactly the form of one of this host's
// temporaries, ".trasfo-" HOST "-" PID "-" NUMBER ".tmp", with PID and NUMBER decimal digits.
std::optional<pid_t> temporary_of_host(std::string_view name, std::string_view host) {
    if (!name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix)) {
        return std::nullopt;
    }
    name.remove_prefix(temporary_prefix.size());
    name.remove_suffix(temporary_suffix.size());
    if (!name.starts_with(host) || name.size() == host.size() || name[host.size()] != '-') {
        return std::nullopt;
    }
    name.remove_prefix(host.size() + 1);
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !all_digits(name.substr(0, dash)) ||
        !all_digits(name.substr(dash + 1))) {
        return std::nullopt;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    if (error != std::errc() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

bool process_runs(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

struct Temporary {
    UniqueFd descriptor;
    std::string name;
};

// A new empty file in the directory, under a name no other file has; descriptor -1 and errno
// set when the directory does not allow it.
Temporary create_temporary_in(int directory) {
    constexpr int attempts = 100;
    const auto seed = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string owner =
        std::string(temporary_prefix) + host_name() + "-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = owner + std::to_string(seed + attempt) + std::string(temporary_suffix);
        UniqueFd descriptor(::openat(directory, name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (descriptor.valid()) {
            return {std::move(descriptor), std::move(name)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

bool holds_nul(std::string_view name) {
    return name.find('\0') != std::string_view::npos;
}

// A deleted directory still opens, but holds no names any more.
bool directory_is_gone(int directory) {
    struct stat status {};
    if (::fstat(directory, &status) != 0) {
        return errno == ENOENT;
    }
    return status.st_nlink == 0;
}

// A replacement has the mode, owner and group of the file it replaces, as far as this process
// may give them: an owner it may not give stays its own.
void take_over_attributes(int descriptor, const struct stat& replaced) {
    if (::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0) {
        [[maybe_unused]] const int group_only =
            ::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid);
    }
    // A mode this process may not give leaves the new file its own, as with the owner.
    [[maybe_unused]] const int mode_taken = ::fchmod(descriptor, replaced.st_mode & 07777);
}

// A name split at its last '/': the directory the user named (empty for none) and the file's
// own name in it.
struct TypedName {
    std::string directory;
    std::string last;
};

TypedName split_typed_name(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) {
        return {"", std::string(name)};
    }
    return {std::string(name.substr(0, slash == 0 ? 1 : slash)),
            std::string(name.substr(slash + 1))};
}

bool names_no_file(std::string_view last) {
    return last.empty() || last == "." || last == "..";
}

// The directory a name is resolved beneath: the working one, or the one the name itself names,
// opened into `opened`.
std::variant<BaseDirectory, FileError> base_of(const WorkingDirectory& working,
                                               const std::string& typed_directory, UniqueFd& opened,
                                               Access access) {
    if (!working.descriptor.valid()) {
        return FileError::directory_missing;
    }
    if (typed_directory.empty()) {
        return BaseDirectory{working.descriptor.get(), working.path};
    }
    // The directory the user named is taken as named, links and all.
    opened.reset(::openat(working.descriptor.get(), typed_directory.c_str(),
                          O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!opened.valid()) {
        const int number = errno;
        if (number == ENOENT && directory_is_gone(working.descriptor.get())) {
            return FileError::directory_missing;
        }
        return error_from_errno_for(number, access);
    }
    return BaseDirectory{opened.get(), path_of_directory(opened.get(), typed_directory)};
}

// Where a typed name leads: its last part resolved beneath the directory it names.
std::variant<Place, FileError> locate(const WorkingDirectory& working, std::string_view name,
                                      Access access) {
    const TypedName typed = split_typed_name(cp437_to_utf8(name));
    if (holds_nul(name) || names_no_file(typed.last)) {
        return FileError::name_refused;
    }
    UniqueFd typed_directory;
    const auto base = base_of(working, typed.directory, typed_directory, access);
    if (const auto* error = std::get_if<FileError>(&base)) {
        return *error;
    }
    Resolution found = resolve_beneath(std::get<BaseDirectory>(base), typed.last, working.opening);
    if (auto* place = std::get_if<Place>(&found)) {
        return std::move(*place);
    }
    if (const auto* error = std::get_if<FileError>(&found)) {
        return *error;
    }
    const int number = std::get<SystemError>(found).number;
    if (number == ENOENT && directory_is_gone(working.descriptor.get())) {
        return FileError::directory_missing;
    }
    return error_from_errno_for(number, access);
}

}  // namespace

FileStatus check_typed_name(std::string_view cp437_name) {
    // The empty answer with an empty design name is the file ".dat", as it always was.
    if (holds_nul(cp437_name) ||
        (!cp437_name.empty() && names_no_file(split_typed_name(cp437_name).last))) {
        return {FileError::name_refused};
    }
    return {};
}

fs::path resolve_file_name(const fs::path& directory, std::string_view cp437_name) {
    const fs::path given = directory / fs::path(cp437_to_utf8(cp437_name));
    const fs::path parent = given.parent_path().empty() ? fs::path(".") : given.parent_path();
    const UniqueFd opened(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string wanted = given.filename().string();
    if (!opened.valid() || wanted.empty()) {
        return given;
    }
    return given.parent_path() / matching_entry(opened.get(), wanted);
}

// ---------------------------------------------------------------------------------------------

FileWriter::~FileWriter() {
    abandon();
}

FileWriter::FileWriter(FileWriter&& other) noexcept
    : file_(std::move(other.file_)),
      directory_(std::move(other.directory_)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)),
      error_(other.error_) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    if (this != &other) {
        abandon();
        file_ = std::move(other.file_);
        directory_ = std::move(other.directory_);
        temporary_ = std::exchange(other.temporary_, {});
        target_ = std::move(other.target_);
        error_ = other.error_;
    }
    return *this;
}

void FileWriter::abandon() {
    file_.reset();
    if (!temporary_.empty()) {
        // A temporary that cannot be removed now is a stale one for the next start-up to remove.
        [[maybe_unused]] const int removed = ::unlinkat(directory_.get(), temporary_.c_str(), 0);
        temporary_.clear();
    }
    directory_.reset();
}

FileStatus FileWriter::write(std::string_view bytes) {
    while (error_ == FileError::none && !bytes.empty()) {
        const ssize_t count = ::write(file_.get(), bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            error_ = count < 0 ? error_from_errno(errno, Access::writing) : FileError::write_failed;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {error_};
}

FileStatus FileWriter::finish() {
    if (error_ == FileError::none && ::fsync(file_.get()) != 0) {
        error_ = error_from_errno(errno, Access::writing);
    }
    if (error_ == FileError::none && file_.close() != 0) {
        error_ = error_from_errno(errno, Access::writing);
    }
    if (error_ == FileError::none && !temporary_.empty()) {
        if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), target_.c_str()) !=
            0) {
            error_ = error_from_errno(errno, Access::writing);
        } else {
            temporary_.clear();
            // Makes the rename last through a crash, where the file system allows it.
            [[maybe_unused]] const int synced = ::fsync(directory_.get());
        }
    }
    abandon();
    return {error_};
}

// ---------------------------------------------------------------------------------------------

std::optional<std::uint8_t> FileReader::peek() {
    if (position_ == size_) {
        if (ended_) {
            return std::nullopt;
        }
        ssize_t count;
        do {
            count = ::read(file_.get(), buffer_.data(), buffer_.size());
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            ended_ = true;
            if (count < 0) {
                error_ = error_from_errno(errno, Access::reading);
            }
            return std::nullopt;
        }
        position_ = 0;
        size_ = static_cast<std::size_t>(count);
    }
    return static_cast<std::uint8_t>(buffer_[position_]);
}

void FileReader::skip_spaces() {
    while (peek() == ' ') {
        take();
    }
}

NumberRead FileReader::read_number() {
    skip_spaces();
    if (!peek()) {
        return {0, error_ == FileError::none ? FileError::end_of_file : error_};
    }
    std::string text;
    for (auto c = peek(); c && *c != ' ' && *c != ',' && *c != '\r' && *c != '\n'; c = peek()) {
        if (text.size() == longest_number_text) {
            give_up();
            return {0, FileError::number_too_long};
        }
        text += static_cast<char>(*c);
        take();
    }
    skip_spaces();
    if (auto c = peek(); c == ',' || c == '\n') {
        take();
    } else if (c == '\r') {
        take();
        if (peek() == '\n') {
            take();
        }
    }
    if (error_ != FileError::none) {
        return {0, error_};
    }
    return {number_from_text(text), FileError::none};
}

// ---------------------------------------------------------------------------------------------

void FileLines::text(std::string_view text) {
    if (writer_.ok()) {
        std::string line(text);
        line += "\r\n";
        (void)writer_.write(line);
    }
}

void FileLines::number(float value) {
    if (writer_.ok()) {
        text(plain_number_text(value) + ' ');
    }
}

void FileLines::formatted(std::string_view format, std::initializer_list<FormatItem> items) {
    if (writer_.ok()) {
        text(format_items(format, std::span(items.begin(), items.size())));
    }
}

void FileLines::blank(int count) {
    for (int line = 0; line < count; ++line) {
        text("");
    }
}

// ---------------------------------------------------------------------------------------------

void Console::remove_stale_temporaries() {
    const WorkingDirectory& directory = working_directory();
    if (!directory.descriptor.valid()) {
        return;
    }
    const int listing =
        ::openat(directory.descriptor.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    const std::string host = host_name();
    const pid_t own = ::getpid();
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(entries)) {
        // Most names fail at the first bytes; no path is built for any name.
        const std::optional<pid_t> pid = temporary_of_host(entry->d_name, host);
        if (!pid || *pid == own) {
            continue;
        }
        struct stat status {};
        if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == user &&
            !process_runs(*pid)) {
            // One that cannot be removed stays for a later start; nothing else depends on it.
            [[maybe_unused]] const int removed = ::unlinkat(::dirfd(entries), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

FileWriter Console::create_text_file(std::string_view name) {
    auto located = locate(working_directory(), name, Access::writing);
    if (const auto* error = std::get_if<FileError>(&located)) {
        return FileWriter(*error);
    }
    Place& place = std::get<Place>(located);
    const int directory = place.directory.get();

    struct stat existing {};
    bool replaces_file = false;
    if (::fstatat(directory, place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            // A link put there since the name was resolved: it is not followed.
            return FileWriter(FileError::link_outside);
        }
        if (S_ISDIR(existing.st_mode)) {
            return FileWriter(FileError::is_directory);
        }
        // A pipe, a device or a socket is never opened for writing: opening a pipe waits for
        // a reader that may never come.
        if (!S_ISREG(existing.st_mode)) {
            return FileWriter(FileError::not_a_file);
        }
        // A file its owner made read-only stays as it is, though renaming could replace it.
        if (::faccessat(directory, place.name.c_str(), W_OK, AT_EACCESS) != 0) {
            return FileWriter(creation_error_from_errno(errno));
        }
        replaces_file = true;
    } else if (errno != ENOENT) {
        return FileWriter(creation_error_from_errno(errno));
    }

    Temporary temporary = create_temporary_in(directory);
    if (!temporary.descriptor.valid()) {
        const int number = errno;
        return FileWriter(number == ENOENT && directory_is_gone(directory)
                              ? FileError::directory_missing
                              : creation_error_from_errno(number));
    }
    if (replaces_file) {
        take_over_attributes(temporary.descriptor.get(), existing);
    }
    return FileWriter(std::move(temporary.descriptor), std::move(place.directory),
                      std::move(temporary.name), std::move(place.name));
}

namespace {

// A file opened for reading, once it is known to be a regular one: only such a file ends, while
// a device such as /dev/zero or a pipe could be read forever.
FileReader reader_of_opened(UniqueFd descriptor) {
    struct stat opened {};
    if (::fstat(descriptor.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const bool directory = S_ISDIR(opened.st_mode);
        return FileReader(directory ? FileError::is_directory : FileError::not_a_file);
    }
    // A regular file never keeps a read waiting, so a failure here changes nothing.
    [[maybe_unused]] const int blocking =
        ::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK);
    return FileReader(std::move(descriptor));
}

}  // namespace

FileReader Console::open_text_file(std::string_view name) {
    auto located = locate(working_directory(), name, Access::reading);
    if (const auto* error = std::get_if<FileError>(&located)) {
        return FileReader(*error);
    }
    const Place& place = std::get<Place>(located);
    // Without waiting: a named pipe would otherwise hold the program until someone writes.
    UniqueFd descriptor(::openat(place.directory.get(), place.name.c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!descriptor.valid()) {
        const int number = errno;
        return FileReader(number == ENOENT && directory_is_gone(place.directory.get())
                              ? FileError::directory_missing
                              : error_from_errno(number, Access::reading));
    }
    return reader_of_opened(std::move(descriptor));
}

FileReader open_named_file(const fs::path& path) {
    // Without waiting: a named pipe would otherwise hold the program until someone writes.
    UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!descriptor.valid()) {
        return FileReader(error_from_errno(errno, Access::reading));
    }
    return reader_of_opened(std::move(descriptor));
}

FileWriter Console::create_typed_file(std::string_view typed_name, std::string_view ending) {
    if (const FileStatus checked = check_typed_name(typed_name); !checked.ok()) {
        return FileWriter(checked.error);
    }
    return create_text_file(std::string(typed_name) + std::string(ending));
}

FileReader Console::open_typed_file(std::string_view typed_name, std::string_view ending) {
    if (const FileStatus checked = check_typed_name(typed_name); !checked.ok()) {
        return FileReader(checked.error);
    }
    return open_text_file(std::string(typed_name) + std::string(ending));
}

}  // namespace trasfo::console
