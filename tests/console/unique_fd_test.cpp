#include "console/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace trasfo::console {
namespace {

bool is_open(int descriptor) {
    return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

// Both ends of a new pipe; the test owns them until it hands them over.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(ends), 0); }
    int ends[2] = {-1, -1};
};

TEST(UniqueFd, ClosesOnceWhenItsLastOwnerEnds) {
    Pipe pipe_ends;
    const int descriptor = pipe_ends.ends[0];
    {
        UniqueFd first(descriptor);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid());
        UniqueFd third;
        third = std::move(second);
        EXPECT_EQ(third.get(), descriptor);
        EXPECT_TRUE(is_open(descriptor));
    }
    EXPECT_FALSE(is_open(descriptor));
    close(pipe_ends.ends[1]);
}

TEST(UniqueFd, ClosingReportsAndReleasingKeepsTheDescriptorOpen) {
    Pipe pipe_ends;
    UniqueFd reading(pipe_ends.ends[0]);
    EXPECT_EQ(reading.close(), 0);
    EXPECT_FALSE(reading.valid());
    EXPECT_FALSE(is_open(pipe_ends.ends[0]));
    EXPECT_EQ(reading.close(), 0);  // nothing left to close

    UniqueFd writing(pipe_ends.ends[1]);
    const int released = writing.release();
    EXPECT_TRUE(is_open(released));
    writing.reset(released);  // owned again, and closed by reset()
    writing.reset();
    EXPECT_FALSE(is_open(released));
}

}  // namespace
}  // namespace trasfo::console
