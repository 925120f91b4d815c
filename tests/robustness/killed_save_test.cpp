// A program killed with SIGKILL in the middle of a save: the design file and "ultimo.dat" on the
// disk are each the old complete file or the new complete one, never a mix of the two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "console/headless_terminal.h"
#include "files/files.h"
#include "session.h"

namespace trasfo::testing {
namespace {

namespace fs = std::filesystem;

// Enter for every question: the save goes under the design name, and a failure message (there
// should be none) takes its key without the loop losing step.
class AlwaysEnter : public console::HeadlessTerminal {
  public:
    std::optional<console::Keystroke> next_keystroke() override {
        return console::Keystroke{13, console::key::enter};
    }
};

design::Design design_with(float secondary_voltage, float extra_watts) {
    design::Design design;
    design::set_default_design(design);
    design.value(3) = secondary_voltage;
    design.extra_watts = extra_watts;
    design.name = "prova";
    return design;
}

// Two designs whose files differ in their length too, so a mix cannot pass for either.
design::Design old_design() {
    return design_with(4, 0);
}
design::Design new_design() {
    return design_with(123.4567f, 12.5f);
}

std::string saved_file(const design::Design& design) {
    TemporaryDirectory directory;
    console::Console console(std::make_unique<AlwaysEnter>(), directory.path());
    app::Application app(console);
    app.design = design;
    files::save_design(app.console, app.design);
    return directory.read("prova.dat");
}

// Saves the two designs in turn until it is killed; says so on `ready` after the first save.
[[noreturn]] void save_in_a_loop(const fs::path& directory, int ready) {
    console::Console console(std::make_unique<AlwaysEnter>(), directory);
    app::Application app(console);
    const design::Design designs[] = {new_design(), old_design()};
    for (long save = 0;; ++save) {
        app.design = designs[save % 2];
        files::save_design(app.console, app.design);
        if (save == 0 && ::write(ready, "s", 1) != 1) {
            ::_exit(1);
        }
    }
}

// Starts a child saving in a loop in the directory and kills it at some moment of its saves.
// False when the child did not get through its first save or did not die of the kill.
bool kill_a_saving_child(const fs::path& directory, std::mt19937& random) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        save_in_a_loop(directory, ready[1]);
    }
    ::close(ready[1]);
    char signal_byte = 0;
    const bool started = ::read(ready[0], &signal_byte, 1) == 1;
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> temporaries_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".trasfo-")) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(KilledSave, TheNextStartUpRemovesTheTemporariesThatKillsLeft) {
    TemporaryDirectory directory;
    std::mt19937 random(7);
    constexpr int most_rounds = 400;
    for (int round = 0; round < most_rounds && temporaries_in(directory.path()).size() < 3;
         ++round) {
        ASSERT_TRUE(kill_a_saving_child(directory.path(), random));
    }
    ASSERT_FALSE(temporaries_in(directory.path()).empty()) << "no kill came during a write";

    console::Console console(std::make_unique<console::HeadlessTerminal>(), directory.path());
    app::Application app(console);
    app::start_up(app);  // no keys: the input ends at once, as Esc
    EXPECT_EQ(temporaries_in(directory.path()), std::vector<std::string>{});
    const std::set<std::string> complete_files = {saved_file(old_design()),
                                                  saved_file(new_design())};
    EXPECT_EQ(complete_files.count(directory.read("prova.dat")), 1u);
}

TEST(KilledSave, LeavesTheOldOrTheNewFileCompleteNeverAMix) {
    const std::string old_file = saved_file(old_design());
    const std::string new_file = saved_file(new_design());
    ASSERT_NE(old_file.size(), new_file.size());
    const std::set<std::string> complete_files = {old_file, new_file};

    TemporaryDirectory directory;
    directory.write("prova.dat", old_file);
    directory.write("ultimo.dat", old_file);
    std::mt19937 random(5);
    constexpr int rounds = 40;
    int rounds_killed_in_a_write = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(kill_a_saving_child(directory.path(), random))
            << "the saving child did not get through its first save, or outlived its kill";

        EXPECT_EQ(complete_files.count(directory.read("prova.dat")), 1u);
        EXPECT_EQ(complete_files.count(directory.read("ultimo.dat")), 1u);
        // A temporary left beside them shows that the kill came in the middle of a write.
        bool temporary_left = false;
        for (const auto& entry : fs::directory_iterator(directory.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "prova.dat" && name != "ultimo.dat") {
                EXPECT_EQ(name.rfind(".trasfo-", 0), 0u) << name;
                fs::remove(entry.path());
                temporary_left = true;
            }
        }
        rounds_killed_in_a_write += temporary_left ? 1 : 0;
    }
    RecordProperty("rounds_killed_in_a_write", rounds_killed_in_a_write);
    EXPECT_GT(rounds_killed_in_a_write, 0);
}

}  // namespace
}  // namespace trasfo::testing
