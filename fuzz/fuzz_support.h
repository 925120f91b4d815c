// What the fuzzers share: a check that stops the run with its reason, the fuzz input as floats,
// and one scratch directory for the files the fuzzers make.
#pragma once

#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace trasfo::fuzz {

// libFuzzer keeps the input that made a check fail, as it does for a crash.
inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) {
        std::fprintf(stderr, "check failed: %.*s %.*s\n", static_cast<int>(what.size()),
                     what.data(), static_cast<int>(detail.size()), detail.data());
        std::abort();
    }
}

// The input as 32-bit patterns, four bytes each; a short tail is left out.
inline std::vector<float> floats_of(const std::uint8_t* data, std::size_t size) {
    std::vector<float> values;
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, data + at, 4);
        values.push_back(std::bit_cast<float>(bits));
    }
    return values;
}

// A directory for the whole run, removed at its end. libFuzzer calls the fuzzer without any
// state of ours, so the directory lives in a function-local object.
class ScratchDirectory {
  public:
    static const std::filesystem::path& path() {
        static ScratchDirectory directory;
        return directory.path_;
    }

    static void write(const std::string& name, const std::uint8_t* data, std::size_t size) {
        std::ofstream(path() / name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // Removes everything the last input left.
    static void clear() {
        for (const auto& entry : std::filesystem::directory_iterator(path())) {
            std::filesystem::remove_all(entry.path());
        }
    }

  private:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trasfo-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "a scratch directory");
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path path_;
};

}  // namespace trasfo::fuzz
