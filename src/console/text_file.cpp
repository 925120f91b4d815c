// Text files: one open at a time, CR LF line ends, failures returned as values. A file being
// written goes into a temporary beside its target and replaces the target only when complete.
#include "console/internal/text_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <string>
#include <system_error>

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

struct ErrorText {
    FileError error;
    std::string_view text;  // code page 437
};

constexpr ErrorText error_texts[] = {
    {FileError::none, "nessun errore"},
    {FileError::not_found, "file inesistente"},
    {FileError::is_directory, "\x8A una cartella"},
    {FileError::not_a_file, "non \x8A un file"},
    {FileError::permission_denied, "permesso negato"},
    {FileError::name_refused, "nome non valido"},
    {FileError::link_outside, "link fuori cartella"},
    {FileError::directory_missing, "cartella inesistente"},
    {FileError::disk_full, "disco pieno"},
    {FileError::write_failed, "errore di scrittura"},
    {FileError::read_failed, "errore di lettura"},
    {FileError::end_of_file, "file incompleto"},
    {FileError::number_too_long, "file incompleto"},
    {FileError::no_file_open, "nessun file aperto"},
};

// A number's text longer than this is no number of any file the program writes: the reading
// stops there instead of running on through a giant file.
constexpr std::size_t longest_number_text = 4096;

bool same_ignoring_letter_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The path a chain of symbolic links ends at (which may not exist yet); the path itself when it
// is no link. Writing replaces the file a link points to and keeps the link.
fs::path follow_links(fs::path path) {
    constexpr int most_links = 40;
    for (int step = 0; step < most_links; ++step) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            break;
        }
        fs::path link = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

fs::path directory_of(const fs::path& file) {
    fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

struct Temporary {
    UniqueFd descriptor;
    fs::path path;
};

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

struct TemporaryOwner {
    std::string host;
    pid_t pid = 0;
};

// Whose temporary a directory entry is; nothing for any other name.
std::optional<TemporaryOwner> temporary_owner(std::string_view name) {
    if (!name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix)) {
        return std::nullopt;
    }
    name.remove_prefix(temporary_prefix.size());
    name.remove_suffix(temporary_suffix.size());
    const std::size_t number_dash = name.rfind('-');
    if (number_dash == std::string_view::npos || number_dash == 0) {
        return std::nullopt;
    }
    const std::size_t pid_dash = name.rfind('-', number_dash - 1);
    if (pid_dash == std::string_view::npos || pid_dash == 0) {
        return std::nullopt;
    }
    const std::string_view pid_text = name.substr(pid_dash + 1, number_dash - pid_dash - 1);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pid_text.begin(), pid_text.end(), pid);
    if (error != std::errc() || end != pid_text.end() || pid <= 0) {
        return std::nullopt;
    }
    return TemporaryOwner{std::string(name.substr(0, pid_dash)), pid};
}

bool process_runs(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// A new empty file in the directory, under a name no other file has; descriptor -1 and errno
// set when the directory does not allow it.
Temporary create_temporary_in(const fs::path& directory) {
    constexpr int attempts = 100;
    const auto seed = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string owner =
        std::string(temporary_prefix) + host_name() + "-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        fs::path path =
            directory / (owner + std::to_string(seed + attempt) + std::string(temporary_suffix));
        UniqueFd descriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (descriptor.valid()) {
            return {std::move(descriptor), path};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

// Makes the rename into the directory last through a crash, where the file system allows it.
void sync_directory(const fs::path& directory) {
    const UniqueFd descriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.valid()) {
        // A file system that cannot sync a directory keeps the rename as well as it can.
        [[maybe_unused]] const int synced = ::fsync(descriptor.get());
    }
}

bool holds_nul(std::string_view name) {
    return name.find('\0') != std::string_view::npos;
}

// A deleted working directory still opens as "." but holds no names any more.
bool directory_is_gone(const fs::path& directory) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    return status.st_nlink == 0;
}

bool lies_within(const fs::path& path, const fs::path& directory) {
    auto inside = path.begin();
    for (auto part = directory.begin(); part != directory.end(); ++part, ++inside) {
        if (inside == path.end() || *inside != *part) {
            return false;
        }
    }
    return inside != path.end();
}

// Whether reaching the target from the name went through a symbolic link to somewhere outside
// the directory and the folders below it. A planted link (an unpacked old disk) could otherwise
// aim a write at any file of the user's.
bool leads_outside(const fs::path& directory, const fs::path& given, const fs::path& target) {
    std::error_code error;
    const fs::path home = fs::canonical(directory, error);
    if (error) {
        return false;  // no directory to leave; creating the file fails on its own
    }
    const fs::path reached = fs::weakly_canonical(target, error);
    if (error) {
        return false;
    }
    const fs::path as_named = (home / given.lexically_relative(directory)).lexically_normal();
    return reached != as_named && !lies_within(reached, home);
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

}  // namespace

std::string_view describe(FileError error) {
    for (const auto& entry : error_texts) {
        if (entry.error == error) {
            return entry.text;
        }
    }
    return "errore sconosciuto";
}

fs::path resolve_file_name(const fs::path& directory, std::string_view cp437_name) {
    const fs::path given = directory / fs::path(cp437_to_utf8(cp437_name));
    std::error_code error;
    const fs::file_status status = fs::symlink_status(given, error);
    if (fs::exists(status) || status.type() != fs::file_type::not_found) {
        return given;
    }
    const std::string wanted = given.filename().string();
    if (wanted.empty()) {
        return given;
    }
    // Several spellings of the name: the first in byte order, so the choice never varies.
    std::string match;
    for (auto entry = fs::directory_iterator(directory_of(given), error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (same_ignoring_letter_case(name, wanted) && (match.empty() || name < match)) {
            match = std::move(name);
        }
    }
    return match.empty() ? given : given.parent_path() / match;
}

// ---------------------------------------------------------------------------------------------

std::optional<std::uint8_t> FileReader::peek() {
    if (position_ == size_) {
        if (ended_) {
            return std::nullopt;
        }
        ssize_t count;
        do {
            count = ::read(descriptor_.get(), buffer_.data(), buffer_.size());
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

FileWriter::~FileWriter() {
    abandon();
}

void FileWriter::abandon() {
    descriptor_.reset();
    if (!temporary_.empty()) {
        // A temporary that cannot be removed now is a stale one for the next start-up to remove.
        [[maybe_unused]] const int removed = ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

FileStatus FileWriter::write(std::string_view bytes) {
    while (error_ == FileError::none && !bytes.empty()) {
        ssize_t count = ::write(descriptor_.get(), bytes.data(), bytes.size());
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
    // Devices cannot be synced (EINVAL); that is no failure of the write.
    if (error_ == FileError::none && ::fsync(descriptor_.get()) != 0 && errno != EINVAL) {
        error_ = error_from_errno(errno, Access::writing);
    }
    if (error_ == FileError::none) {
        if (descriptor_.close() != 0) {
            error_ = error_from_errno(errno, Access::writing);
        }
    }
    if (error_ == FileError::none && !temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error_ = error_from_errno(errno, Access::writing);
        } else {
            temporary_.clear();
            sync_directory(directory_of(target_));
        }
    }
    abandon();
    return {error_};
}

// ---------------------------------------------------------------------------------------------

FileStatus Console::close_files() {
    if (!file_) {
        return {};
    }
    FileStatus status;
    if (auto* writer = std::get_if<FileWriter>(&file_->file)) {
        status = writer->finish();
    }
    file_.reset();
    return status;
}

void Console::remove_stale_temporaries() {
    const std::string host = host_name();
    std::error_code error;
    for (auto entry = fs::directory_iterator(directory_, error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const auto owner = temporary_owner(entry->path().filename().string());
        std::error_code kind_error;
        if (owner && owner->host == host && owner->pid != ::getpid() &&
            entry->is_regular_file(kind_error) && !entry->is_symlink(kind_error) &&
            !process_runs(owner->pid)) {
            // One that cannot be removed stays for a later start; nothing else depends on it.
            [[maybe_unused]] const int removed = ::unlink(entry->path().c_str());
        }
    }
}

FileStatus Console::create_text_file(std::string_view name) {
    // A file left open by a caller that did not close it is finished here; its outcome is the
    // business of whoever skipped the close.
    (void)close_files();
    // Past the file size limit a write is to fail (and count as a full disk), not to kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    if (holds_nul(name)) {
        return {FileError::name_refused};
    }

    const fs::path given = resolve_file_name(directory_, name);
    const fs::path target = follow_links(given);
    if (leads_outside(directory_, given, target)) {
        return {FileError::link_outside};
    }
    struct stat existing;
    bool replaces_file = false;
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return {FileError::is_directory};
        }
        // A pipe, a device or a socket is never opened for writing: opening a pipe waits for
        // a reader that may never come.
        if (!S_ISREG(existing.st_mode)) {
            return {FileError::not_a_file};
        }
        // A file its owner made read-only stays as it is, though renaming could replace it.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return {creation_error_from_errno(errno)};
        }
        replaces_file = true;
    } else if (errno != ENOENT) {
        return {creation_error_from_errno(errno)};
    }

    Temporary temporary = create_temporary_in(directory_of(target));
    if (!temporary.descriptor.valid()) {
        const int number = errno;
        return {number == ENOENT && directory_is_gone(directory_)
                    ? FileError::directory_missing
                    : creation_error_from_errno(number)};
    }
    if (replaces_file) {
        take_over_attributes(temporary.descriptor.get(), existing);
    }
    file_ = std::make_unique<OpenFile>(std::in_place_type<FileWriter>,
                                       std::move(temporary.descriptor), target, temporary.path);
    return {};
}

FileStatus Console::open_text_file(std::string_view name) {
    (void)close_files();
    if (holds_nul(name)) {
        return {FileError::name_refused};
    }
    const FileStatus opened = open_for_reading(resolve_file_name(directory_, name));
    if (opened.error == FileError::not_found && directory_is_gone(directory_)) {
        return {FileError::directory_missing};
    }
    return opened;
}

FileStatus Console::open_named_text_file(const fs::path& path) {
    (void)close_files();
    return open_for_reading(path);
}

FileStatus Console::open_for_reading(const fs::path& path) {
    // Without waiting: a named pipe would otherwise hold the program until someone writes.
    UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!descriptor.valid()) {
        return {error_from_errno(errno, Access::reading)};
    }
    // Only a regular file ends: a device such as /dev/zero or a pipe could be read forever.
    struct stat opened {};
    if (::fstat(descriptor.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const bool directory = S_ISDIR(opened.st_mode);
        return {directory ? FileError::is_directory : FileError::not_a_file};
    }
    // A regular file never keeps a read waiting, so a failure here changes nothing.
    [[maybe_unused]] const int blocking =
        ::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK);
    file_ = std::make_unique<OpenFile>(std::in_place_type<FileReader>, std::move(descriptor));
    return {};
}

// Spaces, then the number's text up to a space, a comma or a line end (CR LF, or a lone LF as
// Linux editors write it), then spaces and one comma or one line end.
NumberRead Console::read_number() {
    FileReader* reader = file_ ? std::get_if<FileReader>(&file_->file) : nullptr;
    if (reader == nullptr) {
        return {0, FileError::no_file_open};
    }
    auto skip_spaces = [reader] {
        while (reader->peek() == ' ') {
            reader->take();
        }
    };

    skip_spaces();
    if (!reader->peek()) {
        FileError error = reader->error();
        return {0, error == FileError::none ? FileError::end_of_file : error};
    }
    std::string text;
    for (auto c = reader->peek(); c && *c != ' ' && *c != ',' && *c != '\r' && *c != '\n';
         c = reader->peek()) {
        if (text.size() == longest_number_text) {
            reader->give_up();
            return {0, FileError::number_too_long};
        }
        text += static_cast<char>(*c);
        reader->take();
    }
    skip_spaces();
    if (auto c = reader->peek(); c == ',' || c == '\n') {
        reader->take();
    } else if (c == '\r') {
        reader->take();
        if (reader->peek() == '\n') {
            reader->take();
        }
    }
    if (reader->error() != FileError::none) {
        return {0, reader->error()};
    }
    return {number_from_text(text), FileError::none};
}

FileStatus Console::write_to_file(std::string_view bytes, LineEnd end_line) {
    FileWriter* writer = file_ ? std::get_if<FileWriter>(&file_->file) : nullptr;
    if (writer == nullptr) {
        return {FileError::no_file_open};
    }
    std::string line(bytes);
    if (end_line == LineEnd::yes) {
        line += "\r\n";
    }
    return writer->write(line);
}

FileStatus Console::print_text(ToFile, std::string_view text, LineEnd end_line) {
    return write_to_file(text, end_line);
}

FileStatus Console::print_number(ToFile, float value, LineEnd end_line) {
    return write_to_file(plain_number_text(value) + ' ', end_line);
}

FileStatus Console::print_formatted(ToFile, std::string_view format,
                                    std::initializer_list<FormatItem> items, LineEnd end_line) {
    return write_to_file(format_items(format, std::span(items.begin(), items.size())), end_line);
}

}  // namespace trasfo::console
