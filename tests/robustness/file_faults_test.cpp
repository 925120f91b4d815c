// Hostile files and directories met by the whole program: every failure is one message and a
// key, the files stay as they were, and the program goes on taking keys.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "robustness.h"
#include "support/small_disk.h"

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
        {"a report where a pipe stands",
         [](const fs::path& d) { ::mkfifo((d / "tubo.txt").c_str(), 0600); }, "ftubo\r ",
         "Errore: impossibile scrivere tubo.txt (non è un file) - premere un tasto"},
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

// What this process has read so far, in bytes, by its own count.
std::size_t bytes_read_by_this_process() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::size_t count = 0;
    while (io >> field >> count) {
        if (field == "rchar:") {
            return count;
        }
    }
    return 0;
}

// A sparse file of a gigabyte, all NUL bytes, is one "number" a gigabyte long: the load gives up
// after the longest number's worth of bytes instead of reading it all.
TEST(FileFaults, AGiantDesignFileIsGivenUpAfterTheLongestNumber) {
    if (bytes_read_by_this_process() == 0) {
        GTEST_SKIP() << "no read count in /proc/self/io";
    }
    Session session;
    const fs::path giant = session.directory.path() / "enorme.dat";
    write_file(giant, "");
    fs::resize_file(giant, std::uintmax_t{1} << 30);
    session.terminal->type_text("lenorme\r ");
    session.terminal->press(key::right);
    const std::string outcome = in_child_process([&]() -> std::string {
        ::alarm(60);  // a guard against a hang, not the measure
        const std::size_t before = bytes_read_by_this_process();
        session.run();
        const std::size_t read = bytes_read_by_this_process() - before;
        std::string problems;
        if (read > 64 * 1024) {
            problems += "read " + std::to_string(read) + " bytes\n";
        }
        const std::vector<std::string> expected = {
            "Errore: impossibile leggere enorme.dat (file incompleto) - premere un tasto"};
        if (failure_messages(*session.terminal) != expected) {
            problems += "no message of an incomplete file\n";
        }
        if (session.app.design.value(3) != stepped_voltage) {
            problems += "the key after the failure did not step the value\n";
        }
        return problems;
    });
    EXPECT_EQ(outcome, "");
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
         {0, 0, 0, 0},  // no number is that long: the reading gives up at once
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

// Links planted in the directory, behind the names the program writes by itself and behind a
// typed one, lead to a file of the user's elsewhere: every write through them is refused.
TEST(FileFaults, NoWriteGoesThroughALinkOutOfTheDirectory) {
    TemporaryDirectory elsewhere;
    const fs::path profile = elsewhere.path() / "profile";
    write_file(profile, "user's own\n");
    Session session(std::nullopt);
    const fs::path& directory = session.directory.path();
    for (const char* name : {"ULTIMO.DAT", "param.dat", "fuori.dat"}) {
        fs::create_symlink(profile, directory / name);
    }
    session.terminal->type_text("mprova\r s\r mfuori\r ");
    session.terminal->press(key::right);
    session.run();

    const std::string tail = " (link fuori cartella) - premere un tasto";
    EXPECT_EQ(failure_messages(*session.terminal),
              (std::vector<std::string>{"Errore: impossibile scrivere ultimo.dat" + tail,
                                        "Errore: impossibile scrivere param.dat" + tail,
                                        "Errore: impossibile scrivere fuori.dat" + tail}));
    EXPECT_EQ(session.app.design.value(3), stepped_voltage);
    EXPECT_EQ(directory_picture(elsewhere.path()),
              (std::map<std::string, std::string>{{"profile", "user's own\n"}}));
    EXPECT_TRUE(fs::is_symlink(directory / "ULTIMO.DAT"));
}

// The directory trasfo was started in is deleted while it runs: the save, the report and the
// setup screen's param.dat each say so, rather than blaming the name.
TEST(FileFaults, ADeletedWorkingDirectoryIsSaidSoByEachWrite) {
    TemporaryDirectory parent;
    const fs::path started_in = parent.path() / "lavoro";
    fs::create_directory(started_in);
    const std::string outcome = in_child_process([&]() -> std::string {
        if (::chdir(started_in.c_str()) != 0) {
            return "cannot enter the directory";
        }
        write_file("param.dat", usual_parameters);
        auto recording = std::make_unique<RecordingTerminal>();
        RecordingTerminal& terminal = *recording;
        console::Console console(std::move(recording), ".");
        app::Application app(console);
        fs::remove_all(started_in);
        terminal.type_text("mprova\r fr\r s\r ");
        terminal.press(key::right);
        terminal.press(key::esc);
        app::start_up(app);
        const std::string tail = " (cartella inesistente) - premere un tasto";
        const std::vector<std::string> expected = {
            "Errore: impossibile scrivere prova.dat" + tail,
            "Errore: impossibile scrivere r.txt" + tail,
            "Errore: impossibile scrivere param.dat" + tail,
        };
        std::string problems;
        for (const std::string& message : failure_messages(terminal)) {
            problems += message + "\n";
        }
        return failure_messages(terminal) == expected ? "" : "messages:\n" + problems;
    });
    EXPECT_EQ(outcome, "");
}

// A directory where nothing can be written, in a child process that keeps the limit or the
// lowered privileges to itself: the save, the report and the setup screen's param.dat fail one
// after the other, and the program goes on.
struct HostileDirectory {
    const char* what;
    bool read_only;
    bool full_disk;
    bool (*restrict)();  // in the child; false when the restriction cannot be had
    const char* reason;
};

TEST(FileFaults, ADirectoryThatRefusesEveryWriteFailsEachCommandAndNothingElse) {
    const HostileDirectory cases[] = {
        {"a read-only directory", true, false, give_up_root, "permesso negato"},
        {"the file size limit", false, false,
         [] {
             const rlimit limit{16, 16};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         "disco pieno"},
        {"a full disk", false, true, [] { return true; }, "disco pieno"},
    };
    const std::string cannot_restrict = "cannot restrict";
    for (const HostileDirectory& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        const fs::path& directory = session.directory.path();
        std::unique_ptr<SmallDisk> disk;
        if (c.full_disk) {
            disk = std::make_unique<SmallDisk>(directory);
            if (!disk->mounted()) {
                GTEST_SKIP() << "cannot mount a small disk";
            }
            write_file(directory / "param.dat", usual_parameters);
            disk->fill();
        }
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
