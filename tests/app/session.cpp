#include "session.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trasfo::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trasfo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TemporaryDirectory::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {
std::unique_ptr<RecordingTerminal> make_terminal(RecordingTerminal*& keep) {
    auto terminal = std::make_unique<RecordingTerminal>();
    keep = terminal.get();
    return terminal;
}
}  // namespace

Session::Session(std::optional<std::string> parameter_file)
    : console(make_terminal(terminal), directory.path()), app(console) {
    if (parameter_file) {
        directory.write("param.dat", *parameter_file);
    }
}

void Session::run() {
    terminal->press(console::key::esc);
    app::start_up(app);
}

}  // namespace trasfo::testing
