// Text files: reading numbers, writing lines, replacing files only when complete, letter case,
// and every failure coming back as a value.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_terminal.h"
#include "console/internal/beneath.h"
#include "support/child_process.h"
#include "support/small_disk.h"
#include "support/temporary_directory.h"

namespace trasfo::console {
namespace {

namespace fs = std::filesystem;

using testing::TemporaryDirectory;

std::string contents_of(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using testing::in_child_process;

class TextFileTest : public ::testing::Test {
  protected:
    fs::path file(std::string_view name) const { return directory.path() / name; }

    TemporaryDirectory directory;
    Console console{std::make_unique<HeadlessTerminal>(), directory.path()};
};

// ---------------------------------------------------------------------------------------------
// Reading numbers

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<float> numbers;
};

TEST_F(TextFileTest, ReadsNumberAfterNumberThenReportsTheEnd) {
    const ReadCase cases[] = {
        {"plain number lines", " 220 \r\n .7 \r\n\r\n1.5E+03\r\n", {220, 0.7f, 0, 1500}},
        {"LF line ends", "220\n10000\n", {220, 10000}},
        {"LF line ends with an empty line", "1\n\n2\n", {1, 0, 2}},
        {"no line end at the end", " 220 \r\n 10000", {220, 10000}},
        {"one line, commas and spaces", "1,2 3 , -4.5\r\n", {1, 2, 3, -4.5f}},
        {"D exponent and a sign", "-2.5D-1\r\n", {-0.25f}},
        {"text without digits", "abc\r\n", {0}},
        {"conversion stops at a stranger", "12x5\r\n", {12}},
        {"empty number before a comma", ",7\r\n", {0, 7}},
        {"lone CR", "3\r4", {3, 4}},
        {"trailing spaces after the last line", "5\r\n   ", {5}},
        {"empty file", "", {}},
        {"a number of 4096 characters", std::string(4095, '0') + "7\r\n", {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(file("in.dat"), c.bytes);
        FileReader in = console.open_text_file("in.dat");
        ASSERT_TRUE(in.ok());
        for (float expected : c.numbers) {
            const NumberRead read = in.read_number();
            ASSERT_TRUE(read.ok()) << static_cast<int>(read.error);
            EXPECT_EQ(read.value, expected);
        }
        EXPECT_EQ(in.read_number().error, FileError::end_of_file);
        EXPECT_EQ(in.read_number().error, FileError::end_of_file);
    }
}

TEST_F(TextFileTest, ANumberLongerThanAnyNumberStopsTheReadingThere) {
    write_bytes(file("in.dat"), " 1 \r\n" + std::string(4097, '9') + "\r\n 2 \r\n");
    FileReader in = console.open_text_file("in.dat");
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in.read_number().value, 1);
    EXPECT_EQ(in.read_number().error, FileError::number_too_long);
    EXPECT_EQ(in.read_number().error, FileError::end_of_file);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(TextFileTest, PrintsWriteTheScreenTextsWithCrLfAndNothingAfterTheLastLine) {
    FileLines out(console.create_text_file("out.txt"));
    out.number(220);
    out.bytes(plain_number_text(-1.5f) + ' ');
    out.text("");
    out.formatted("Watt\t###.#  ", {45.5f});
    out.text("ULTIMO.dat");
    EXPECT_TRUE(out.status().ok());
    ASSERT_TRUE(out.finish().ok());
    EXPECT_EQ(contents_of(file("out.txt")), " 220 \r\n-1.5 \r\nWatt\t 45.5  \r\nULTIMO.dat\r\n");
}

TEST_F(TextFileTest, WrittenNumbersReadBackAsTheSameSingles) {
    const std::vector<float> values = {220, 0.7f, 1.0f / 3, -0.035f, 12345678, 1.5e-7f, 0};
    FileLines out(console.create_text_file("round.dat"));
    for (float value : values) {
        out.number(value);
    }
    ASSERT_TRUE(out.finish().ok());
    FileReader in = console.open_text_file("round.dat");
    for (float value : values) {
        EXPECT_EQ(in.read_number().value, number_from_text(plain_number_text(value)));
    }
}

TEST_F(TextFileTest, TheTargetKeepsItsOldTextUntilTheNewFileIsClosed) {
    write_bytes(file("design.dat"), "old\r\n");
    FileLines out(console.create_text_file("design.dat"));
    out.text("new");
    ASSERT_TRUE(out.status().ok());
    EXPECT_EQ(contents_of(file("design.dat")), "old\r\n");
    ASSERT_TRUE(out.finish().ok());
    EXPECT_EQ(contents_of(file("design.dat")), "new\r\n");
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"design.dat"});
}

TEST_F(TextFileTest, WritingThroughASymlinkReplacesTheFileItPointsTo) {
    fs::create_directory(file("kept"));
    write_bytes(file("kept/real.dat"), "old\r\n");
    fs::create_symlink("kept/real.dat", file("link.dat"));
    FileLines out(console.create_text_file("link.dat"));
    out.text("new");
    ASSERT_TRUE(out.finish().ok());
    EXPECT_TRUE(fs::is_symlink(file("link.dat")));
    EXPECT_EQ(contents_of(file("kept/real.dat")), "new\r\n");
    EXPECT_EQ(names_in(file("kept")), std::vector<std::string>{"real.dat"});
}

TEST_F(TextFileTest, AReplacedFileKeepsItsPermissions) {
    write_bytes(file("design.dat"), "old\r\n");
    fs::permissions(file("design.dat"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(console.create_text_file("design.dat").finish().ok());
    EXPECT_EQ(fs::status(file("design.dat")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TextFileTest, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    constexpr uid_t nobody = 65534;
    write_bytes(file("design.dat"), "old\r\n");
    ASSERT_EQ(::chown(file("design.dat").c_str(), nobody, nobody), 0);
    FileLines out(console.create_text_file("design.dat"));
    out.text("new");
    ASSERT_TRUE(out.finish().ok());
    struct stat replaced {};
    ASSERT_EQ(::stat(file("design.dat").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, nobody);
    EXPECT_EQ(replaced.st_gid, nobody);
    EXPECT_EQ(contents_of(file("design.dat")), "new\r\n");
}

// A symbolic link planted in the directory, under the name written or under another spelling
// of it, must not carry a write out of the directory; one that stays inside is followed. A name
// that names a directory is resolved beneath that directory: a link there may not climb out of
// it either. Both ways of opening a step give the same.
TEST_F(TextFileTest, AWriteNeverFollowsALinkOutOfTheDirectory) {
    TemporaryDirectory elsewhere;
    write_bytes(elsewhere.path() / "profile", "user's own\n");
    fs::create_directory(file("sub"));
    fs::create_directory(file("inner"));
    fs::create_symlink(elsewhere.path() / "profile", file("ULTIMO.DAT"));
    fs::create_symlink("../" + elsewhere.path().filename().string() + "/profile",
                       file("relative.dat"));
    fs::create_symlink("../param.dat", file("sub/up.dat"));
    fs::create_symlink(elsewhere.path() / "new.dat", file("dangling.dat"));
    fs::create_symlink("../inner", file("sub/in"));
    fs::create_symlink("sub/in/../param.dat", file("inward.dat"));  // inner/.. is here
    struct Case {
        const char* name;
        FileError error;
    };
    const Case cases[] = {
        {"ultimo.dat", FileError::link_outside},   {"ULTIMO.DAT", FileError::link_outside},
        {"relative.dat", FileError::link_outside}, {"sub/up.dat", FileError::link_outside},
        {"dangling.dat", FileError::link_outside}, {"sub/in/kept.dat", FileError::none},
        {"inward.dat", FileError::none},
    };
    for (const StepOpening opening : {StepOpening::kernel_beneath, StepOpening::plain}) {
        Console opened(std::make_unique<HeadlessTerminal>(), directory.path(), opening);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.error == FileError::link_outside) {
                EXPECT_EQ(opened.open_text_file(c.name).status().error, c.error);
            }
            FileLines out(opened.create_text_file(c.name));
            EXPECT_EQ(out.status().error, c.error);
            out.text("design");
            EXPECT_EQ(out.finish().error, c.error);
        }
    }
    EXPECT_EQ(contents_of(elsewhere.path() / "profile"), "user's own\n");
    EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"profile"});
    EXPECT_EQ(contents_of(file("inner/kept.dat")), "design\r\n");
    EXPECT_EQ(contents_of(file("param.dat")), "design\r\n");
}

// ---------------------------------------------------------------------------------------------
// Names: letter case, code page 437

TEST_F(TextFileTest, ANameMissingAsGivenFindsTheFileThatDiffersOnlyInLetterCase) {
    write_bytes(file("PARAM.DAT"), " 80 \r\n");
    EXPECT_EQ(resolve_file_name(directory.path(), "param.dat"), file("PARAM.DAT"));
    EXPECT_EQ(resolve_file_name(directory.path(), "nuovo.dat"), file("nuovo.dat"));

    write_bytes(file("param.dat"), " 90 \r\n");
    EXPECT_EQ(resolve_file_name(directory.path(), "param.dat"), file("param.dat"));
    EXPECT_EQ(resolve_file_name(directory.path(), "Param.dat"), file("PARAM.DAT"));

    // Only a-z fold: an accented capital is another letter.
    write_bytes(file("\xC3\x89.dat"), "");                                             // É.dat
    EXPECT_EQ(resolve_file_name(directory.path(), "\x82.dat"), file("\xC3\xA9.dat"));  // é.dat
}

TEST_F(TextFileTest, SavingUnderTwoSpellingsLeavesOneFile) {
    for (const char* name : {"ULTIMO.dat", "ultimo.dat"}) {
        FileLines out(console.create_text_file(name));
        out.text(name);
        ASSERT_TRUE(out.finish().ok());
    }
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"ULTIMO.dat"});
    EXPECT_EQ(contents_of(file("ULTIMO.dat")), "ultimo.dat\r\n");

    ASSERT_TRUE(console.open_text_file("Ultimo.DAT").ok());
}

TEST_F(TextFileTest, NamesReachTheFileSystemAsUtf8WhileTheTextStaysCp437) {
    FileLines out(console.create_text_file("perch\x82.txt"));
    out.text("perch\x82");
    ASSERT_TRUE(out.finish().ok());
    EXPECT_EQ(contents_of(file("perch\xC3\xA9.txt")), "perch\x82\r\n");
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(TextFileTest, OpeningAndCreatingReportWhyTheyFailed) {
    fs::create_directory(file("cartella.dat"));
    const std::string long_name(300, 'a');
    struct Case {
        const char* name;
        FileError on_open;
        FileError on_create;
    };
    const Case cases[] = {
        {"mancante.dat", FileError::not_found, FileError::none},
        {"cartella.dat", FileError::is_directory, FileError::is_directory},
        {"manca/file.dat", FileError::not_found, FileError::name_refused},
        {long_name.c_str(), FileError::name_refused, FileError::name_refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(console.open_text_file(c.name).status().error, c.on_open);
        EXPECT_EQ(console.create_text_file(c.name).finish().error, c.on_create);
    }
    EXPECT_EQ(console.open_text_file(std::string_view("a\0b", 3)).status().error,
              FileError::name_refused);
    EXPECT_EQ(names_in(directory.path()),
              (std::vector<std::string>{"cartella.dat", "mancante.dat"}));
}

// Opening a pipe for writing would wait for a reader for good; no write ever opens one.
TEST_F(TextFileTest, ANameThatIsNoRegularFileIsRefusedForWritingWithoutWaiting) {
    ASSERT_EQ(::mkfifo(file("pipe.dat").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(file("ULTIMO.DAT").c_str(), 0600), 0);
    fs::create_symlink("pipe.dat", file("param.dat"));
    const int outcome = in_child_process([this] {
        ::alarm(20);  // a guard: a write that waits ends here instead of hanging the test
        for (const char* name : {"pipe.dat", "ultimo.dat", "param.dat"}) {
            if (console.create_text_file(name).status().error != FileError::not_a_file) {
                return 1;
            }
        }
        return 0;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(fs::status(file("pipe.dat")).type(), fs::file_type::fifo);
    EXPECT_EQ(names_in(directory.path()),
              (std::vector<std::string>{"ULTIMO.DAT", "param.dat", "pipe.dat"}));
}

TEST_F(TextFileTest, OnlyARegularFileIsOpenedForReading) {
    // A pipe would hold the program until someone writes; /dev/zero would never end.
    ASSERT_EQ(::mkfifo(file("tubo.dat").c_str(), 0600), 0);
    // typed as it is: a link to it would lead out of the directory
    // A socket cannot be opened at all (ENXIO): a file it is not, either.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = file("presa.dat").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const char* name : {"tubo.dat", "/dev/zero", "presa.dat"}) {
        SCOPED_TRACE(name);
        FileReader in = console.open_text_file(name);
        EXPECT_EQ(in.status().error, FileError::not_a_file);
        EXPECT_EQ(in.read_number().error, FileError::not_a_file);
    }
    EXPECT_EQ(console.create_text_file("presa.dat").status().error, FileError::not_a_file);
    ::close(socket);
}

TEST_F(TextFileTest, AFullDiskFailsTheWriteAndTheOldFileSurvives) {
    testing::SmallDisk disk(directory.path());
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small disk";
    }
    write_bytes(file("design.dat"), "old\r\n");
    disk.fill();
    FileLines out(console.create_text_file("design.dat"));
    ASSERT_TRUE(out.status().ok());
    for (int line = 0; line < 2000 && out.status().ok(); ++line) {
        out.text("a line of a report");
    }
    EXPECT_EQ(out.finish().error, FileError::disk_full);
    EXPECT_EQ(contents_of(file("design.dat")), "old\r\n");
    EXPECT_EQ(names_in(directory.path()),
              (std::vector<std::string>{testing::SmallDisk::filler_name, "design.dat"}));
}

TEST_F(TextFileTest, TheFileSizeLimitIsADiskFullAndTheOldFileSurvives) {
    write_bytes(file("design.dat"), "old\r\n");
    const int outcome = in_child_process([this] {
        const rlimit limit{8, 8};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 100;
        }
        FileLines out(console.create_text_file("design.dat"));
        if (!out.status().ok()) {
            return 101;
        }
        for (int line = 0; line < 10; ++line) {
            out.number(220);
        }
        return static_cast<int>(out.finish().error);
    });
    EXPECT_EQ(outcome, static_cast<int>(FileError::disk_full));
    EXPECT_EQ(contents_of(file("design.dat")), "old\r\n");
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"design.dat"});
}

TEST_F(TextFileTest, AReadOnlyDirectoryOrFileRefusesTheNewFileAndKeepsTheOldOne) {
    constexpr int cannot_drop_privileges = 200;
    write_bytes(file("design.dat"), "old\r\n");
    fs::create_directory(file("open"));
    fs::permissions(file("open"), fs::perms::all);
    write_bytes(file("open/fixed.dat"), "old\r\n");
    fs::permissions(file("open/fixed.dat"), fs::perms::owner_read | fs::perms::others_read);
    testing::make_read_only(directory.path());
    const int outcome = in_child_process([this] {
        if (!testing::give_up_root()) {
            return cannot_drop_privileges;
        }
        if (console.create_text_file("open/fixed.dat").status().error !=
            FileError::permission_denied) {
            return 100;  // a read-only file in a writable directory
        }
        return static_cast<int>(console.create_text_file("design.dat").status().error);
    });
    if (outcome == cannot_drop_privileges) {
        GTEST_SKIP() << "cannot run as an unprivileged user";
    }
    EXPECT_EQ(outcome, static_cast<int>(FileError::permission_denied));
    EXPECT_EQ(contents_of(file("design.dat")), "old\r\n");
    EXPECT_EQ(contents_of(file("open/fixed.dat")), "old\r\n");
}

TEST_F(TextFileTest, AWorkingDirectoryThatIsGoneIsSaidSo) {
    const int outcome = in_child_process([this] {
        const fs::path gone = file("gone");
        fs::create_directory(gone);
        if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) {
            return 100;
        }
        Console here(std::make_unique<HeadlessTerminal>(), ".");
        const FileError created = here.create_text_file("ultimo.dat").status().error;
        const FileError opened = here.open_text_file("param.dat").status().error;
        return created == FileError::directory_missing && opened == FileError::directory_missing
                   ? 0
                   : 1;
    });
    EXPECT_EQ(outcome, 0);
}

// Temporaries carry the host and the process that write them; a start-up removes those whose
// process on this host has ended, and nothing else.
TEST_F(TextFileTest, TemporariesOfEndedProgramsOfThisHostAreRemoved) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string here = std::string(".trasfo-") + host + "-";
    const std::string stale = here + std::to_string(ended) + "-17.tmp";
    const std::string running = here + std::to_string(::getppid()) + "-17.tmp";
    const std::string other_host = ".trasfo-altro-" + std::to_string(ended) + "-17.tmp";
    for (const std::string& name :
         {stale, running, other_host, std::string(".trasfo-note.tmp"), std::string("design.dat")}) {
        write_bytes(file(name), "x");
    }

    FileWriter out = console.create_text_file("design.dat");
    ASSERT_TRUE(out.ok());
    std::vector<std::string> writing = names_in(directory.path());
    const std::string ours = here + std::to_string(::getpid()) + "-";
    EXPECT_EQ(std::count_if(writing.begin(), writing.end(),
                            [&](const std::string& name) { return name.starts_with(ours); }),
              1);
    console.remove_stale_temporaries();  // a temporary of this very program stays too
    ASSERT_TRUE(out.finish().ok());

    std::vector<std::string> kept = {other_host, running, ".trasfo-note.tmp", "design.dat"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names_in(directory.path()), kept);
}

// Every .trasfo-…tmp under a directory, at any depth (links not followed).
std::vector<std::string> temporaries_under(const fs::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".trasfo-")) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Another process swaps two names again and again (RENAME_EXCHANGE) while designs are saved
// through them: a write lands beneath the directory or not at all, and leaves no temporary.
TEST_F(TextFileTest, ASwapBetweenTheCheckAndTheRenameNeverMovesTheWriteOutside) {
    struct Race {
        const char* what;
        const char* saved;    // the name saved under
        const char* swapped;  // swapped with "decoy"
        void (*plant)(const fs::path& place, const fs::path& outside);
    };
    const Race races[] = {
        {"a directory on the link's way swapped with a link outside", "v.dat", "sub",
         [](const fs::path& place, const fs::path& outside) {
             fs::create_directory(place / "sub");
             fs::create_symlink("sub/v.dat", place / "v.dat");
             fs::create_symlink(outside, place / "decoy");
         }},
        {"the name itself swapped with a link outside", "v.dat", "v.dat",
         [](const fs::path& place, const fs::path& outside) {
             write_bytes(place / "v.dat", "old\r\n");
             fs::create_symlink(outside / "v.dat", place / "decoy");
         }},
    };
    constexpr int saves = 300;
    for (const StepOpening opening : {StepOpening::kernel_beneath, StepOpening::plain}) {
        for (const Race& race : races) {
            SCOPED_TRACE(race.what);
            TemporaryDirectory here;
            TemporaryDirectory outside;
            write_bytes(outside.path() / "v.dat", "user's own\n");
            race.plant(here.path(), outside.path());
            const pid_t swapper = ::fork();
            if (swapper == 0) {
                const fs::path a = here.path() / race.swapped;
                const fs::path b = here.path() / "decoy";
                for (long swap = 0; swap < 2'000'000; ++swap) {
                    ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
                }
                ::_exit(0);
            }
            Console racing(std::make_unique<HeadlessTerminal>(), here.path(), opening);
            // Under a heavy load the swapper may win every round for a while: go on past the
            // count, within a bound, until one save has got through.
            int written = 0;
            for (int save = 0; save < saves || (written == 0 && save < 20 * saves); ++save) {
                FileLines out(racing.create_text_file(race.saved));
                out.text("design");
                written += out.finish().ok() ? 1 : 0;
            }
            ::kill(swapper, SIGKILL);
            ASSERT_EQ(::waitpid(swapper, nullptr, 0), swapper);
            EXPECT_GT(written, 0) << "no save got through the race";
            EXPECT_EQ(names_in(outside.path()), std::vector<std::string>{"v.dat"});
            EXPECT_EQ(contents_of(outside.path() / "v.dat"), "user's own\n");
            EXPECT_EQ(temporaries_under(here.path()), std::vector<std::string>{});
        }
    }
}

// Refuses openat2 with `number` from now on in this process, as a container's filter or an
// older kernel does; false when no filter could be set.
bool refuse_openat2(int number) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned>(number) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0 &&
           ::syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) == -1 && errno == number;
}

// Where openat2 is refused (EPERM) or missing (ENOSYS), the steps are opened the plain way and
// the links are judged the same.
TEST_F(TextFileTest, WithoutOpenat2TheStepsAreOpenedThePlainWayWithTheSameVerdicts) {
    TemporaryDirectory elsewhere;
    fs::create_directory(file("sub"));
    fs::create_symlink(elsewhere.path() / "profile", file("out.dat"));
    fs::create_symlink("sub/../sub/in.dat", file("in.dat"));
    for (const int number : {EPERM, ENOSYS}) {
        SCOPED_TRACE(number);
        const int outcome = in_child_process([this, number] {
            if (!refuse_openat2(number)) {
                return 100;
            }
            Console filtered(std::make_unique<HeadlessTerminal>(), directory.path());
            FileLines in(filtered.create_text_file("in.dat"));
            in.text("design");
            if (!in.finish().ok() ||
                filtered.create_text_file("out.dat").status().error != FileError::link_outside) {
                return 101;
            }
            return filtered.open_text_file("out.dat").status().error == FileError::link_outside
                       ? 0
                       : 102;
        });
        if (outcome == 100) {
            GTEST_SKIP() << "cannot filter system calls here";
        }
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(contents_of(file("sub/in.dat")), "design\r\n");
        fs::remove(file("sub/in.dat"));
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// A typed name names its directory, relative or absolute, links and all; its last part is
// resolved beneath that directory, so a link planted there cannot lead the write out of it.
TEST_F(TextFileTest, ATypedNameWritesWhereItSaysAndNeverPastItsOwnDirectory) {
    TemporaryDirectory root;
    TemporaryDirectory beyond;
    const fs::path work = root.path() / "lavoro";
    const fs::path elsewhere = root.path() / "altrove";
    const fs::path outside = beyond.path();
    for (const fs::path& made : {work, elsewhere, elsewhere / "sub"}) {
        fs::create_directory(made);
    }
    write_bytes(outside / "profile", "user's own\n");
    fs::create_symlink(outside / "profile", root.path() / "esce.dat");  // for ../esce
    fs::create_symlink("../../" + outside.filename().string() + "/profile",
                       elsewhere / "esce.dat");                      // for …/altrove/esce
    fs::create_symlink("sub/dentro.dat", elsewhere / "dentro.dat");  // stays in altrove
    fs::create_symlink(elsewhere, work / "sub");                     // a directory link
    fs::create_symlink("../lavoro/x.dat", elsewhere / "sopra.dat");  // leaves altrove
    struct Case {
        std::string typed;
        FileError error;
        fs::path written;  // where the design lands; empty for a refusal
    };
    const Case cases[] = {
        {"../nome", FileError::none, root.path() / "nome.dat"},
        {"../esce", FileError::link_outside, {}},
        {elsewhere.string() + "/nome", FileError::none, elsewhere / "nome.dat"},
        {elsewhere.string() + "/esce", FileError::link_outside, {}},
        {elsewhere.string() + "/dentro", FileError::none, elsewhere / "sub/dentro.dat"},
        {"sub/nome", FileError::none, elsewhere / "nome.dat"},
        {"sub/sopra", FileError::link_outside, {}},
        {"sub/esce", FileError::link_outside, {}},
        {"sub/", FileError::name_refused, {}},
        {"sub/.", FileError::name_refused, {}},
        {"sub/..", FileError::name_refused, {}},
        {".", FileError::name_refused, {}},
        {"..", FileError::name_refused, {}},
        {"manca/nome", FileError::name_refused, {}},
    };
    Console here(std::make_unique<HeadlessTerminal>(), work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::remove(c.written.empty() ? work / "none" : c.written);
        FileLines out(here.create_typed_file(c.typed, ".dat"));
        out.text("design");
        EXPECT_EQ(out.finish().error, c.error);
        if (!c.written.empty()) {
            EXPECT_EQ(contents_of(c.written), "design\r\n");
            EXPECT_TRUE(here.open_typed_file(c.typed, ".dat").ok());
        } else if (c.error == FileError::link_outside) {
            EXPECT_EQ(here.open_typed_file(c.typed, ".dat").status().error, c.error);
        }
    }
    EXPECT_EQ(names_in(outside), std::vector<std::string>{"profile"});
    EXPECT_EQ(contents_of(outside / "profile"), "user's own\n");
    EXPECT_EQ(names_in(work), std::vector<std::string>{"sub"});
    EXPECT_EQ(check_typed_name("").error, FileError::none);  // the ending alone: ".dat"
}

// The clean-up removes a name only when it is exactly one of this host's temporaries, a regular
// file with one link, owned by this user, whose process has ended.
TEST_F(TextFileTest, TheCleanUpRemovesOnlyItsOwnTemporaries) {
    char host_name[256] = {};
    ASSERT_EQ(::gethostname(host_name, sizeof host_name - 1), 0);
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string host = std::string(".trasfo-") + host_name + "-";
    const std::string dead = host + std::to_string(ended);
    const std::string alive = host + std::to_string(::getppid());
    enum class Kind { file, hard_link, symlink, folder, other_owner };
    struct Case {
        std::string name;
        Kind kind;
        bool removed;
    };
    const Case cases[] = {
        {dead + "-17.tmp", Kind::file, true},
        {dead + "-0017.tmp", Kind::file, true},
        {alive + "-17.tmp", Kind::file, false},
        {".trasfo-altro-" + std::to_string(ended) + "-17.tmp", Kind::file, false},
        {dead + "-notes.tmp", Kind::file, false},
        {dead + "-.tmp", Kind::file, false},
        {dead + "-my design.tmp", Kind::file, false},
        {dead + "-12abc.tmp", Kind::file, false},
        {dead + "-17-18.tmp", Kind::file, false},
        {dead + "-+17.tmp", Kind::file, false},
        {host + "-" + std::to_string(ended) + "-17.tmp", Kind::file, false},
        {host + "+" + std::to_string(ended) + "-17.tmp", Kind::file, false},
        {dead + "-18.tmp", Kind::hard_link, false},
        {dead + "-19.tmp", Kind::symlink, false},
        {dead + "-20.tmp", Kind::folder, false},
        {dead + "-21.tmp", Kind::other_owner, false},
    };
    const bool root = ::geteuid() == 0;
    std::vector<std::string> kept = {"keep.dat", "other.dat"};
    write_bytes(file("keep.dat"), "x");
    write_bytes(file("other.dat"), "x");
    for (const Case& c : cases) {
        switch (c.kind) {
            case Kind::file:
                write_bytes(file(c.name), "x");
                break;
            case Kind::hard_link:
                fs::create_hard_link(file("keep.dat"), file(c.name));
                break;
            case Kind::symlink:
                fs::create_symlink("other.dat", file(c.name));
                break;
            case Kind::folder:
                fs::create_directory(file(c.name));
                break;
            case Kind::other_owner:
                if (!root) {
                    continue;  // only root can plant another user's file
                }
                write_bytes(file(c.name), "x");
                ASSERT_EQ(::chown(file(c.name).c_str(), 65534, 65534), 0);
                break;
        }
        if (!c.removed) {
            kept.push_back(c.name);
        }
    }
    std::sort(kept.begin(), kept.end());
    console.remove_stale_temporaries();
    EXPECT_EQ(names_in(directory.path()), kept);

    // In a directory anyone may write to, an ordinary user's clean-up leaves root's temporary
    // and removes only the user's own.
    if (root) {
        const std::string roots = dead + "-22.tmp";
        write_bytes(file(roots), "x");
        fs::permissions(directory.path(), fs::perms::all);
        const int outcome = in_child_process([this] {
            if (!testing::give_up_root()) {
                return 100;
            }
            Console user(std::make_unique<HeadlessTerminal>(), directory.path());
            user.remove_stale_temporaries();
            return 0;
        });
        EXPECT_EQ(outcome, 0);
        std::erase(kept, dead + "-21.tmp");
        kept.push_back(roots);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(names_in(directory.path()), kept);
    }
}

// The writer owns its descriptors: each is closed once, by finish() or by the end of the writer
// that was not finished, however it was moved; the first failure is the one every later step
// reports.
TEST_F(TextFileTest, AWriterClosesItsDescriptorsOnceAndKeepsItsFirstFailure) {
    auto open_descriptors = [] {
        std::vector<std::string> open;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            open.push_back(entry.path().filename().string());
        }
        std::sort(open.begin(), open.end());
        return open;
    };
    (void)console.open_text_file("warm.dat");  // the working directory is opened once, here
    const std::vector<std::string> before = open_descriptors();
    {
        FileWriter first = console.create_text_file("a.dat");
        FileWriter moved(std::move(first));
        FileWriter assigned = console.create_text_file("b.dat");
        assigned = std::move(moved);  // b.dat's temporary is given up here
        ASSERT_TRUE(assigned.write("x\r\n").ok());
        ASSERT_TRUE(assigned.finish().ok());
        // A descriptor closed twice would close this one, which now has the freed number.
        const UniqueFd reused(::open(file("a.dat").c_str(), O_RDONLY | O_CLOEXEC));
        FileWriter unfinished = console.create_text_file("c.dat");
        (void)unfinished.finish();
        ASSERT_GE(::fcntl(reused.get(), F_GETFD), 0);
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(names_in(directory.path()), (std::vector<std::string>{"a.dat", "c.dat"}));

    // A failure while writing: every later write and the finish report it, nothing is renamed.
    const int outcome = in_child_process([this] {
        const rlimit limit{4, 4};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 100;
        }
        FileWriter out = console.create_text_file("a.dat");
        if (out.write("12345678").error != FileError::disk_full) {
            return 101;
        }
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool sticks = out.write("1").error == FileError::disk_full;
        return sticks && out.finish().error == FileError::disk_full ? 0 : 102;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(contents_of(file("a.dat")), "x\r\n");
    // A creation failure is the writer's failure from the start.
    FileWriter refused = console.create_text_file("manca/a.dat");
    EXPECT_EQ(refused.write("x").error, FileError::name_refused);
    EXPECT_EQ(refused.finish().error, FileError::name_refused);
    EXPECT_EQ(names_in(directory.path()), (std::vector<std::string>{"a.dat", "c.dat"}));
}

}  // namespace
}  // namespace trasfo::console
