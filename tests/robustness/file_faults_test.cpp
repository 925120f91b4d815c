// Hostile files and directories met by the whole program: every failure is one message and a
// key, the files stay as they were, and the program goes on taking keys.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "robustness.h"

namespace trasfo::testing {
namespace {

namespace fs = std::filesystem;
namespace key = console::key;

constexpr std::size_t ten_megabytes = 10 * 1024 * 1024;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string random_bytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

bool all_finite(const design::Design& design) {
    return std::all_of(design.values.begin(), design.values.end(),
                       [](float value) { return std::isfinite(value); });
}

// The secondary 1 voltage after Right on the default design: the key after the failure acted.
constexpr float stepped_voltage = 4.1f;

struct FaultCase {
    const char* what;
    void (*prepare)(const fs::path& directory);
    std::string keys;     // the command, its answer and the key the message waits for
    std::string message;  // as row 25 shows it
};

TEST(FileFaults, AFailedLoadOrReportLeavesDesignAndFilesAsTheyWereAndTheProgramGoesOn) {
    const std::string long_name(255, 'a');
    const FaultCase cases[] = {
        {"a design file of 0 bytes", [](const fs::path& d) { write_file(d / "vuoto.dat", ""); },
         "lvuoto\r ", "Errore: impossibile leggere vuoto.dat (file incompleto) - premere un tasto"},
        {"a design file of 10 MB in one word",
         [](const fs::path& d) { write_file(d / "lungo.dat", std::string(ten_megabytes, 'x')); },
         "llungo\r ", "Errore: impossibile leggere lungo.dat (file incompleto) - premere un tasto"},
        {"a design name of 255 characters", [](const fs::path&) {}, "l" + long_name + "\r ",
         "Errore: impossibile leggere ...aaaaaaaa.dat (nome non valido) - premere un tasto"},
        {"a design name with a slash", [](const fs::path&) {}, "lno/x\r ",
         "Errore: impossibile leggere no/x.dat (file inesistente) - premere un tasto"},
        {"a report where a directory stands",
         [](const fs::path& d) { fs::create_directory(d / "cartella.txt"); }, "fcartella\r ",
         "Errore: impossibile scrivere cartella.txt (è una cartella) - premere un tasto"},
        {"a report into a missing directory", [](const fs::path&) {}, "fno/r\r ",
         "Errore: impossibile scrivere no/r.txt (nome non valido) - premere un tasto"},
        {"a report name of 255 characters", [](const fs::path&) {}, "f" + long_name + "\r ",
         "Errore: impossibile scrivere ...aaaaaaa.txt (nome non valido) - premere un tasto"},
        {"a report onto a full disk",
         [](const fs::path& d) { fs::create_symlink("/dev/full", d / "pieno.txt"); }, "fpieno\r ",
         "Errore: impossibile scrivere pieno.txt (disco pieno) - premere un tasto"},
    };
    design::Design expected;
    design::set_default_design(expected);
    expected.value(3) = stepped_voltage;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        c.prepare(session.directory.path());
        const auto before = directory_picture(session.directory.path());
        session.terminal->type_text(c.keys);
        session.terminal->press(key::right);
        session.run();

        EXPECT_EQ(failure_messages(*session.terminal), std::vector<std::string>{c.message});
        EXPECT_TRUE(session.terminal->script.empty());
        EXPECT_EQ(session.app.design.values, expected.values);
        EXPECT_EQ(session.app.design.name, "ULTIMO");
        EXPECT_EQ(directory_picture(session.directory.path()), before);
    }
}

TEST(FileFaults, TenMegabytesOfRandomBytesLoadAsSomeFiniteDesignThatTheFormShows) {
    Session session;
    write_file(session.directory.path() / "rumore.dat", random_bytes(ten_megabytes, 1));
    session.terminal->type_text("lrumore\r ");
    session.terminal->press(key::down);
    session.run();

    // Random bytes hold plenty of separators: eighteen numbers, whatever they read as.
    EXPECT_TRUE(failure_messages(*session.terminal).empty());
    EXPECT_EQ(session.app.design.name, "rumore");
    EXPECT_TRUE(all_finite(session.app.design));
    EXPECT_EQ(session.app.current_field, 4);  // the key after the load moved on
    EXPECT_EQ(row_text(session.last_frame(), 25).substr(0, 16), " Tasti da usare:");
}

TEST(FileFaults, AHostileParameterFileStillStartsTheProgram) {
    struct StartCase {
        const char* what;
        void (*prepare)(const fs::path& parameter_file);
        design::SetupParameters setup;
        const char* design_name;
    };
    const StartCase cases[] = {
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, {0, 0, 0, 0}, ""},
        {"10 MB of digits in one word",
         [](const fs::path& p) { write_file(p, std::string(ten_megabytes, '9')); },
         {3.4028235e38f, 0, 0, 0},
         ""},
        {"10 MB of text without digits",
         [](const fs::path& p) {
             write_file(p, std::string(ten_megabytes / 2, 'x') + "\r\n" +
                               std::string(ten_megabytes / 2, 'y'));
         },
         {0, 0, 0, 0},
         ""},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session session(std::nullopt);
        c.prepare(session.directory.path() / "param.dat");
        session.terminal->press(key::right);
        session.run();
        EXPECT_EQ(session.app.setup_copy, c.setup);
        EXPECT_EQ(session.app.design.name, c.design_name);
        EXPECT_EQ(session.app.design.value(3), stepped_voltage);
        EXPECT_EQ(row_text(session.last_frame(), 25).substr(0, 16), " Tasti da usare:");
    }

    Session session(random_bytes(ten_megabytes, 2));
    session.terminal->press(key::right);
    session.run();
    const design::SetupParameters& read = session.app.setup_copy;
    for (float value :
         {read.efficiency, read.section_index, read.transfer_index, read.fill_index}) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_EQ(session.app.design.name, "ULTIMO");
    EXPECT_EQ(row_text(session.last_frame(), 25).substr(0, 16), " Tasti da usare:");
}

// A directory where nothing can be written, in a child process that keeps the limit or the
// lowered privileges to itself: the save, the report and the setup screen's param.dat fail one
// after the other, and the program goes on.
struct HostileDirectory {
    const char* what;
    bool read_only;
    bool (*restrict)();  // in the child; false when the restriction cannot be had
    const char* reason;
};

TEST(FileFaults, ADirectoryThatRefusesEveryWriteFailsEachCommandAndNothingElse) {
    const HostileDirectory cases[] = {
        {"a read-only directory", true, give_up_root, "permesso negato"},
        {"the file size limit", false,
         [] {
             const rlimit limit{16, 16};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         "disco pieno"},
    };
    const std::string cannot_restrict = "cannot restrict";
    for (const HostileDirectory& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        const fs::path& directory = session.directory.path();
        const auto before = directory_picture(directory);
        if (c.read_only) {
            testing::make_read_only(directory);
        }
        const std::string outcome = in_child_process([&]() -> std::string {
            if (!c.restrict()) {
                return cannot_restrict;
            }
            session.terminal->type_text("mprova\r frapporto\r s\r ");
            session.terminal->press(key::right);
            session.run();
            const std::string tail = std::string(" (") + c.reason + ") - premere un tasto";
            const std::vector<std::string> expected = {
                "Errore: impossibile scrivere prova.dat" + tail,
                "Errore: impossibile scrivere rapporto.txt" + tail,
                "Errore: impossibile scrivere param.dat" + tail,
            };
            std::string problems;
            const std::vector<std::string> shown = failure_messages(*session.terminal);
            if (shown != expected) {
                problems += "messages:";
                for (const std::string& message : shown) {
                    problems += "\n  " + message;
                }
            }
            if (session.app.design.value(3) != stepped_voltage) {
                problems += "\nthe key after the failures did not step the value";
            }
            if (session.app.design.name != "ULTIMO") {
                problems += "\nthe design was renamed to " + session.app.design.name;
            }
            return problems;
        });
        fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add);
        if (outcome == cannot_restrict) {
            GTEST_SKIP() << "cannot set up " << c.what;
        }
        EXPECT_EQ(outcome, "");
        EXPECT_EQ(directory_picture(directory), before);
    }
}

}  // namespace
}  // namespace trasfo::testing
