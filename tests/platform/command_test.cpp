#include "platform/internal/command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/child_process.h"
#include "support/temporary_directory.h"

namespace trasfo::platform {
namespace {

TEST(Command, TheHelperDirectoryGoesAtTheEndOfPath) {
    EXPECT_EQ(path_with("/home/u/bin:/usr/bin", "/opt/t/libexec/trasfo"),
              "/home/u/bin:/usr/bin:/opt/t/libexec/trasfo");
    EXPECT_EQ(path_with("", "/h"), "/h");
    EXPECT_EQ(path_with(nullptr, "/h"), "/usr/local/bin:/usr/bin:/bin:/h");
}

TEST(Command, TheHelpersOfTheBuildTreeAreFoundBesideTheProgram) {
    // The test programs live in build/tests; the helpers in build/libexec/trasfo.
    const auto found = helper_directory();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::filesystem::canonical(*found),
              std::filesystem::canonical(std::filesystem::path(TRASFO_BINARY_DIR) / "libexec" /
                                         "trasfo"));
}

TEST(Command, TheCommandsEnvironmentHasThePathWithTheHelpers) {
    bool found = false;
    for (const std::string& entry : command_environment(read_settings().environment)) {
        if (entry.starts_with("PATH=")) {
            found = true;
            EXPECT_TRUE(entry.ends_with("/libexec/trasfo")) << entry;
        }
    }
    EXPECT_TRUE(found);
}

// The environment given, not the process's own, with the helpers at the end of its PATH or of
// the system's default one.
TEST(Command, TheCommandsEnvironmentIsTheOneReadAtStartUp) {
    const std::string helpers = helper_directory().value().string();
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"A=1", "PATH=/opt/x", "B="}, {"A=1", "PATH=/opt/x:" + helpers, "B="}},
        {{"A=1"}, {"A=1", "PATH=/usr/local/bin:/usr/bin:/bin:" + helpers}},
        {{"PATH="}, {"PATH=" + helpers}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command_environment(c.given), c.expected);
    }
}

TEST(Command, TheOutcomeIsTheExitStatusOrTheSignalThatEndedTheCommand) {
    struct Case {
        const char* command_line;
        console::CommandOutcome outcome;
    };
    const Case cases[] = {
        {"true", {0, 0}},
        {"exit 3", {3, 0}},
        {"kill -TERM $$", {128 + SIGTERM, 0}},
        {"lis velcor.dok", {127, 0}},  // not on this PATH
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(run_shell_command(c.command_line, {"PATH=/nessuna/cartella"}, STDERR_FILENO),
                  c.outcome);
    }
}

TEST(Command, NoFreeDescriptorsIsSaidInsteadOfAFailingShell) {
    const int outcome = testing::in_child_process([] {
        const rlimit limit{6, 6};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return 100;
        }
        return run_shell_command("true", {}, STDERR_FILENO).start_error;
    });
    EXPECT_EQ(outcome, EMFILE);
}

bool process_has_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    return !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
}

// A SIGTERM while a command waits (a pager, a viewer waiting for Enter) must not be held up
// until the command ends: the command, and what it started, are ended, and the wait returns.
TEST(Command, AnEndingSignalEndsTheCommandAndEverythingItStarted) {
    testing::TemporaryDirectory directory;
    const std::filesystem::path pid_file = directory.path() / "pid";
    int wake[2];
    ASSERT_EQ(::pipe(wake), 0);
    std::thread sender([&] {
        while (!std::filesystem::exists(pid_file)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        [[maybe_unused]] const auto written = ::write(wake[1], "t", 1);
    });
    const CommandWatch watch{wake[0], [&] {
                                 char byte = 0;
                                 [[maybe_unused]] const auto got = ::read(wake[0], &byte, 1);
                                 return SIGTERM;
                             }};
    const std::string command_line = "sleep 600 & echo $! > '" + pid_file.string() + ".new'; mv '" +
                                     pid_file.string() + ".new' '" + pid_file.string() + "'; wait";
    const console::CommandOutcome outcome = run_shell_command(
        command_line, command_environment(read_settings().environment), STDERR_FILENO, watch);
    sender.join();
    ::close(wake[0]);
    ::close(wake[1]);
    EXPECT_EQ(outcome, (console::CommandOutcome{128 + SIGTERM, 0}));
    pid_t sleeper = 0;
    std::ifstream(pid_file) >> sleeper;
    ASSERT_GT(sleeper, 0);
    // Reaping the orphan is init's business: it may stay a zombie for a moment.
    for (int look = 0; look < 200 && !process_has_ended(sleeper); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(process_has_ended(sleeper));
}

}  // namespace
}  // namespace trasfo::platform
