// The design of a normal start-up on a headless console in a temporary directory, with the
// results of its calculation, for the commands of the files room.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "console/console.h"
#include "support/child_process.h"
#include "support/design_state.h"
#include "support/recording_terminal.h"
#include "support/screen_picture.h"
#include "support/temporary_directory.h"

namespace trasfo::files {

namespace fs = std::filesystem;

using testing::RecordingTerminal;
using testing::TemporaryDirectory;

using testing::in_child_process;

class FilesTest : public ::testing::Test {
  protected:
    FilesTest() {
        app.setup_copy = app.active_copy = {80, 1.35f, 4.5f, 1.3f};
        app.design.name = "ULTIMO";
        design::set_default_design(app.design);
        recalculate();
    }

    void recalculate() {
        app.results = calc::calculate(app.design, app.active_copy, calc::italian_mains_hz);
    }

    fs::path file(std::string_view name) const { return directory.path() / name; }
    std::string contents_of(std::string_view name) const {
        std::ifstream stream(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }
    void write_file(std::string_view name, std::string_view bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::vector<std::string> files_in_directory() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The screen of the last wait for a key, and its row 25 as the failure message shows it.
    const console::Screen& last_screen() const { return terminal.screens.back(); }
    std::string message_row() const {
        std::string row = testing::row_text(last_screen(), 25);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
    bool message_in_failure_colours() const {
        return testing::colours_at(last_screen(), 25, 1) ==
               console::Colours{console::colour::bright_white, console::colour::red};
    }

    TemporaryDirectory directory;
    std::unique_ptr<RecordingTerminal> owned_terminal = std::make_unique<RecordingTerminal>();
    RecordingTerminal& terminal = *owned_terminal;
    console::Console console{std::move(owned_terminal), directory.path()};
    testing::DesignState app{console};
};

}  // namespace trasfo::files
