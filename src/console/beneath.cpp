// Finding a file beneath a directory: the links are read with readlinkat and followed here, one
// component at a time from an open directory descriptor; ".." is counted here and never opened,
// so that the walk can never climb above the directory it started from.
#include "console/internal/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <vector>

namespace trasfo::console {

namespace {

// As many links as the kernel follows in one path.
constexpr int most_links = 40;
// openat2 asks for a retry when a rename elsewhere raced its check; that cannot go on for long.
constexpr int most_retries = 64;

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

// One component beneath the directory, never following a link: a link comes back as itself, for
// the walk to read. errno tells why it failed (-1).
int open_step(int directory, const std::string& name, StepOpening& opening) {
    if (opening == StepOpening::kernel_beneath) {
        open_how how{};
        how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        for (int attempt = 0; attempt < most_retries; ++attempt) {
            const long opened = ::syscall(SYS_openat2, directory, name.c_str(), &how, sizeof how);
            if (opened >= 0) {
                return static_cast<int>(opened);
            }
            if (errno != EAGAIN) {
                break;
            }
        }
        // No openat2 in this kernel, or a container's filter forbids it: the plain way from now.
        if (errno != ENOSYS && errno != EPERM) {
            return -1;
        }
        opening = StepOpening::plain;
    }
    return ::openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// The components of a link's target, last first, so that the walk takes them from the back.
void push_components(std::string_view target, std::vector<std::string>& pending) {
    std::vector<std::string> parts;
    while (!target.empty()) {
        const std::size_t slash = target.find('/');
        const std::string_view part = target.substr(0, slash);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        target = slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

std::optional<std::string> link_target(int link) {
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) {
        return std::nullopt;
    }
    return std::string(target.data(), static_cast<std::size_t>(length));
}

// What of an absolute target lies beneath the base; nothing when it lies outside.
std::optional<std::string_view> beneath_base(std::string_view target, std::string_view base) {
    if (base == "/") {
        return target;
    }
    if (!target.starts_with(base) || (target.size() > base.size() && target[base.size()] != '/')) {
        return std::nullopt;
    }
    return target.substr(base.size());
}

// The directory as a descriptor that can be synced; the same directory, merely held, when it
// may not be read.
UniqueFd syncable(int directory) {
    UniqueFd readable(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return readable.valid() ? std::move(readable)
                            : UniqueFd(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
}

}  // namespace

std::string matching_entry(int directory, std::string_view name) {
    const std::string wanted(name);
    struct stat status {};
    if (::fstatat(directory, wanted.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT) {
        return wanted;
    }
    const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return wanted;
    }
    std::string match;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view found(entry->d_name);
        if (same_ignoring_letter_case(found, wanted) && (match.empty() || found < match)) {
            match = found;
        }
    }
    ::closedir(entries);
    return match.empty() ? wanted : match;
}

std::string path_of_directory(int descriptor, std::string fallback) {
    std::array<char, PATH_MAX> path{};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) == path.size() || path[0] != '/') {
        return fallback;
    }
    return {path.data(), static_cast<std::size_t>(length)};
}

Resolution resolve_beneath(const BaseDirectory& base, std::string_view name, StepOpening opening) {
    // The directories entered beneath the base, the deepest last; none while at the base.
    std::vector<UniqueFd> entered;
    auto current = [&] { return entered.empty() ? base.descriptor : entered.back().get(); };
    std::vector<std::string> pending = {matching_entry(base.descriptor, name)};
    int links = 0;
    while (!pending.empty()) {
        std::string part;
        part.swap(pending.back());
        pending.pop_back();
        if (part == "..") {
            if (entered.empty()) {
                return FileError::link_outside;
            }
            entered.pop_back();
            continue;
        }
        const bool last = pending.empty();
        UniqueFd step(open_step(current(), part, opening));
        if (!step.valid()) {
            if (errno == ENOENT && last) {
                return Place{syncable(current()), part};  // a file still to be made
            }
            return SystemError{errno};
        }
        struct stat status {};
        if (::fstat(step.get(), &status) != 0) {
            return SystemError{errno};
        }
        if (S_ISLNK(status.st_mode)) {
            const std::optional<std::string> target = link_target(step.get());
            if (++links > most_links) {
                return SystemError{ELOOP};
            }
            if (!target) {
                return SystemError{errno};
            }
            std::string_view rest = *target;
            if (rest.starts_with('/')) {
                const std::optional<std::string_view> inside = beneath_base(rest, base.path);
                if (!inside) {
                    return FileError::link_outside;
                }
                entered.clear();
                rest = *inside;
            }
            push_components(rest, pending);
            if (pending.empty()) {
                return SystemError{EISDIR};  // a link to the directory itself
            }
            continue;
        }
        if (last) {
            return Place{syncable(current()), part};
        }
        if (!S_ISDIR(status.st_mode)) {
            return SystemError{ENOTDIR};
        }
        entered.push_back(std::move(step));
    }
    return SystemError{EISDIR};
}

}  // namespace trasfo::console
