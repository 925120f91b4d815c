#include "support/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>

namespace trasfo::testing {

SmallDisk::SmallDisk(std::filesystem::path directory) : directory_(std::move(directory)) {
    if (::mount("tmpfs", directory_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0777") !=
        0) {
        return;
    }
    mounted_ = true;
}

void SmallDisk::fill() const {
    const int filler =
        ::open((directory_ / filler_name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::array<char, 4096> block{};
    while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {
    }
    if (filler >= 0) {
        ::close(filler);
    }
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        ::umount2(directory_.c_str(), MNT_DETACH);
    }
}

}  // namespace trasfo::testing
