#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The count has to outlive every object of the program, so it is the one global of these tests.
std::atomic<std::size_t> allocation_count{0};

}  // namespace

void* operator new(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace trasfo::testing {

std::size_t allocations_so_far() {
    return allocation_count.load();
}

}  // namespace trasfo::testing
