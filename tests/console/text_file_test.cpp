// Text files: reading numbers, writing lines, replacing files only when complete, letter case,
// and every failure coming back as a value.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_terminal.h"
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
        ASSERT_TRUE(console.open_text_file("in.dat").ok());
        for (float expected : c.numbers) {
            const NumberRead read = console.read_number();
            ASSERT_TRUE(read.ok()) << describe(read.error);
            EXPECT_EQ(read.value, expected);
        }
        EXPECT_EQ(console.read_number().error, FileError::end_of_file);
        EXPECT_EQ(console.read_number().error, FileError::end_of_file);
    }
}

TEST_F(TextFileTest, ANumberLongerThanAnyNumberStopsTheReadingThere) {
    write_bytes(file("in.dat"), " 1 \r\n" + std::string(4097, '9') + "\r\n 2 \r\n");
    ASSERT_TRUE(console.open_text_file("in.dat").ok());
    EXPECT_EQ(console.read_number().value, 1);
    EXPECT_EQ(console.read_number().error, FileError::number_too_long);
    EXPECT_EQ(console.read_number().error, FileError::end_of_file);
    EXPECT_EQ(describe(FileError::number_too_long), "file incompleto");
}

TEST_F(TextFileTest, ReadingOrWritingWithoutThatKindOfFileOpenFails) {
    EXPECT_EQ(console.read_number().error, FileError::no_file_open);
    EXPECT_EQ(console.print_text(to_file, "x", LineEnd::yes).error, FileError::no_file_open);

    ASSERT_TRUE(console.create_text_file("out.txt").ok());
    EXPECT_EQ(console.read_number().error, FileError::no_file_open);
    ASSERT_TRUE(console.close_files().ok());

    write_bytes(file("in.dat"), "1\r\n");
    ASSERT_TRUE(console.open_text_file("in.dat").ok());
    EXPECT_EQ(console.print_number(to_file, 1, LineEnd::yes).error, FileError::no_file_open);
    EXPECT_TRUE(console.close_files().ok());
    EXPECT_TRUE(console.close_files().ok());
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(TextFileTest, PrintsWriteTheScreenTextsWithCrLfAndNothingAfterTheLastLine) {
    ASSERT_TRUE(console.create_text_file("out.txt").ok());
    EXPECT_TRUE(console.print_number(to_file, 220, LineEnd::yes).ok());
    EXPECT_TRUE(console.print_number(to_file, -1.5f, LineEnd::no).ok());
    EXPECT_TRUE(console.print_text(to_file, "", LineEnd::yes).ok());
    EXPECT_TRUE(console.print_formatted(to_file, "Watt\t###.#  ", {45.5f}, LineEnd::yes).ok());
    EXPECT_TRUE(console.print_text(to_file, "ULTIMO.dat", LineEnd::yes).ok());
    ASSERT_TRUE(console.close_files().ok());
    EXPECT_EQ(contents_of(file("out.txt")), " 220 \r\n-1.5 \r\nWatt\t 45.5  \r\nULTIMO.dat\r\n");
}

TEST_F(TextFileTest, WrittenNumbersReadBackAsTheSameSingles) {
    const std::vector<float> values = {220, 0.7f, 1.0f / 3, -0.035f, 12345678, 1.5e-7f, 0};
    ASSERT_TRUE(console.create_text_file("round.dat").ok());
    for (float value : values) {
        ASSERT_TRUE(console.print_number(to_file, value, LineEnd::yes).ok());
    }
    ASSERT_TRUE(console.open_text_file("round.dat").ok());  // closes the written file first
    for (float value : values) {
        EXPECT_EQ(console.read_number().value, number_from_text(plain_number_text(value)));
    }
}

TEST_F(TextFileTest, TheTargetKeepsItsOldTextUntilTheNewFileIsClosed) {
    write_bytes(file("design.dat"), "old\r\n");
    ASSERT_TRUE(console.create_text_file("design.dat").ok());
    ASSERT_TRUE(console.print_text(to_file, "new", LineEnd::yes).ok());
    EXPECT_EQ(contents_of(file("design.dat")), "old\r\n");
    ASSERT_TRUE(console.close_files().ok());
    EXPECT_EQ(contents_of(file("design.dat")), "new\r\n");
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"design.dat"});
}

TEST_F(TextFileTest, WritingThroughASymlinkReplacesTheFileItPointsTo) {
    fs::create_directory(file("kept"));
    write_bytes(file("kept/real.dat"), "old\r\n");
    fs::create_symlink("kept/real.dat", file("link.dat"));
    ASSERT_TRUE(console.create_text_file("link.dat").ok());
    ASSERT_TRUE(console.print_text(to_file, "new", LineEnd::yes).ok());
    ASSERT_TRUE(console.close_files().ok());
    EXPECT_TRUE(fs::is_symlink(file("link.dat")));
    EXPECT_EQ(contents_of(file("kept/real.dat")), "new\r\n");
    EXPECT_EQ(names_in(file("kept")), std::vector<std::string>{"real.dat"});
}

TEST_F(TextFileTest, AReplacedFileKeepsItsPermissions) {
    write_bytes(file("design.dat"), "old\r\n");
    fs::permissions(file("design.dat"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(console.create_text_file("design.dat").ok());
    ASSERT_TRUE(console.close_files().ok());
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
    ASSERT_TRUE(console.create_text_file("design.dat").ok());
    ASSERT_TRUE(console.print_text(to_file, "new", LineEnd::yes).ok());
    ASSERT_TRUE(console.close_files().ok());
    struct stat replaced {};
    ASSERT_EQ(::stat(file("design.dat").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, nobody);
    EXPECT_EQ(replaced.st_gid, nobody);
    EXPECT_EQ(contents_of(file("design.dat")), "new\r\n");
}

// A symbolic link planted in the directory, under the name written or under another spelling
// of it, must not carry a write out of the directory; one that stays inside is followed.
TEST_F(TextFileTest, AWriteNeverFollowsALinkOutOfTheDirectory) {
    TemporaryDirectory elsewhere;
    write_bytes(elsewhere.path() / "profile", "user's own\n");
    fs::create_directory(file("sub"));
    fs::create_directory(file("inner"));
    fs::create_symlink(elsewhere.path() / "profile", file("ULTIMO.DAT"));
    fs::create_symlink("../" + elsewhere.path().filename().string() + "/profile",
                       file("relative.dat"));
    fs::create_symlink(elsewhere.path(), file("sub/out"));
    fs::create_symlink(elsewhere.path() / "new.dat", file("dangling.dat"));
    fs::create_symlink("../inner", file("sub/in"));
    fs::create_symlink("sub/in/../param.dat", file("inward.dat"));  // inner/.. is here
    struct Case {
        const char* name;
        FileError error;
    };
    const Case cases[] = {
        {"ultimo.dat", FileError::link_outside},   {"ULTIMO.DAT", FileError::link_outside},
        {"relative.dat", FileError::link_outside}, {"sub/out/profile", FileError::link_outside},
        {"dangling.dat", FileError::link_outside}, {"sub/in/kept.dat", FileError::none},
        {"inward.dat", FileError::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(console.create_text_file(c.name).error, c.error);
        (void)console.print_text(to_file, "design", LineEnd::yes);
        EXPECT_TRUE(console.close_files().ok());
    }
    EXPECT_EQ(contents_of(elsewhere.path() / "profile"), "user's own\n");
    EXPECT_EQ(names_in(elsewhere.path()), std::vector<std::string>{"profile"});
    EXPECT_EQ(contents_of(file("inner/kept.dat")), "design\r\n");
    EXPECT_EQ(contents_of(file("param.dat")), "design\r\n");
    EXPECT_EQ(describe(FileError::link_outside), "link fuori cartella");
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
        ASSERT_TRUE(console.create_text_file(name).ok());
        ASSERT_TRUE(console.print_text(to_file, name, LineEnd::yes).ok());
        ASSERT_TRUE(console.close_files().ok());
    }
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"ULTIMO.dat"});
    EXPECT_EQ(contents_of(file("ULTIMO.dat")), "ultimo.dat\r\n");

    ASSERT_TRUE(console.open_text_file("Ultimo.DAT").ok());
}

TEST_F(TextFileTest, NamesReachTheFileSystemAsUtf8WhileTheTextStaysCp437) {
    ASSERT_TRUE(console.create_text_file("perch\x82.txt").ok());
    ASSERT_TRUE(console.print_text(to_file, "perch\x82", LineEnd::yes).ok());
    ASSERT_TRUE(console.close_files().ok());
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
        EXPECT_EQ(console.open_text_file(c.name).error, c.on_open);
        EXPECT_EQ(console.create_text_file(c.name).error, c.on_create);
        (void)console.close_files();
    }
    EXPECT_EQ(console.open_text_file(std::string_view("a\0b", 3)).error, FileError::name_refused);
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
            if (console.create_text_file(name).error != FileError::not_a_file) {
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
    fs::create_symlink("/dev/zero", file("zero.dat"));
    // A socket cannot be opened at all (ENXIO): a file it is not, either.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = file("presa.dat").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const char* name : {"tubo.dat", "zero.dat", "presa.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(console.open_text_file(name).error, FileError::not_a_file);
        EXPECT_EQ(console.read_number().error, FileError::no_file_open);
    }
    EXPECT_EQ(console.create_text_file("presa.dat").error, FileError::not_a_file);
    ::close(socket);
}

TEST_F(TextFileTest, AFullDiskFailsTheWriteAndTheOldFileSurvives) {
    testing::SmallDisk disk(directory.path());
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small disk";
    }
    write_bytes(file("design.dat"), "old\r\n");
    disk.fill();
    ASSERT_TRUE(console.create_text_file("design.dat").ok());
    FileError error = FileError::none;
    for (int line = 0; line < 2000 && error == FileError::none; ++line) {
        error = console.print_text(to_file, "a line of a report", LineEnd::yes).error;
    }
    if (error == FileError::none) {
        error = console.close_files().error;
    }
    EXPECT_EQ(error, FileError::disk_full);
    (void)console.close_files();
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
        if (!console.create_text_file("design.dat").ok()) {
            return 101;
        }
        for (int line = 0; line < 10; ++line) {
            (void)console.print_number(to_file, 220, LineEnd::yes);
        }
        return static_cast<int>(console.close_files().error);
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
        if (console.create_text_file("open/fixed.dat").error != FileError::permission_denied) {
            return 100;  // a read-only file in a writable directory
        }
        return static_cast<int>(console.create_text_file("design.dat").error);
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
        const FileError created = here.create_text_file("ultimo.dat").error;
        const FileError opened = here.open_text_file("param.dat").error;
        return created == FileError::directory_missing && opened == FileError::directory_missing
                   ? 0
                   : 1;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(describe(FileError::directory_missing), "cartella inesistente");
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

    ASSERT_TRUE(console.create_text_file("design.dat").ok());
    std::vector<std::string> writing = names_in(directory.path());
    const std::string ours = here + std::to_string(::getpid()) + "-";
    EXPECT_EQ(std::count_if(writing.begin(), writing.end(),
                            [&](const std::string& name) { return name.starts_with(ours); }),
              1);
    console.remove_stale_temporaries();  // a temporary of this very program stays too
    ASSERT_TRUE(console.close_files().ok());

    std::vector<std::string> kept = {other_host, running, ".trasfo-note.tmp", "design.dat"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names_in(directory.path()), kept);
}

TEST(DescribeFileError, GivesItalianReasonsInCp437) {
    EXPECT_EQ(describe(FileError::not_found), "file inesistente");
    EXPECT_EQ(describe(FileError::is_directory), "\x8A una cartella");
    EXPECT_EQ(describe(FileError::disk_full), "disco pieno");
    EXPECT_EQ(describe(FileError::permission_denied), "permesso negato");
    EXPECT_EQ(describe(FileError::name_refused), "nome non valido");
}

}  // namespace
}  // namespace trasfo::console
