// read_number over arbitrary bytes: the bytes as a text file, read number after number until a
// read fails. Every number is finite, every read takes at least one byte, the reading ends at
// the end of the file (or at a number longer than any number), and a second reading gives the
// same numbers. The bytes as one text go through number_from_text too, which never gives an
// infinity or a NaN.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/headless_terminal.h"
#include "fuzz_support.h"

namespace {

using trasfo::fuzz::check;

std::vector<float> read_all(trasfo::console::Console& console, std::size_t size) {
    trasfo::console::FileReader file = console.open_text_file("numeri.dat");
    check(file.ok(), "the file opens");
    std::vector<float> numbers;
    for (;;) {
        const trasfo::console::NumberRead read = file.read_number();
        if (!read.ok()) {
            // A number's text past 4096 characters ends the reading too, without the rest.
            check(read.error == trasfo::console::FileError::end_of_file ||
                      (read.error == trasfo::console::FileError::number_too_long && size > 4096),
                  "the reading ends at the end of the file or at a number too long");
            break;
        }
        check(std::isfinite(read.value), "a number read is finite");
        numbers.push_back(read.value);
        check(numbers.size() <= size, "every number takes at least one byte");
    }
    check(file.read_number().error == trasfo::console::FileError::end_of_file,
          "the end stays the end");
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using trasfo::fuzz::ScratchDirectory;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(std::isfinite(trasfo::console::number_from_text(text)), "number_from_text is finite");

    ScratchDirectory::write("numeri.dat", data, size);
    trasfo::console::Console console(std::make_unique<trasfo::console::HeadlessTerminal>(),
                                     ScratchDirectory::path());
    const std::vector<float> first = read_all(console, size);
    const std::vector<float> second = read_all(console, size);
    check(first.size() == second.size(), "a second reading gives as many numbers");
    for (std::size_t i = 0; i < first.size(); ++i) {
        check(std::bit_cast<std::uint32_t>(first[i]) == std::bit_cast<std::uint32_t>(second[i]),
              "a second reading gives the same numbers");
    }
    return 0;
}
