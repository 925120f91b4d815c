#include "platform/internal/command.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    for (const std::string& entry : command_environment()) {
        if (entry.starts_with("PATH=")) {
            found = true;
            EXPECT_TRUE(entry.ends_with("/libexec/trasfo")) << entry;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace trasfo::platform
