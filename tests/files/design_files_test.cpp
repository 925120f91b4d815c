// Save (M) and load (L): the prompts, the nineteen-line design file and "ultimo.dat", the round
// trip, letter case, and failures that change nothing.
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>

#include "files/files.h"
#include "files_fixture.h"
#include "form/form.h"
#include "support/small_disk.h"

namespace trasfo::files {
namespace {

constexpr const char* default_design_lines =
    " 220 \r\n 10000 \r\n 4 \r\n .7 \r\n 2 \r\n 6.3 \r\n 2.2 \r\n 2 \r\n 0 \r\n 0 \r\n 2 \r\n"
    " 320 \r\n .035 \r\n 3 \r\n 320 \r\n .035 \r\n 3 \r\n 0 \r\n";

class DesignFilesTest : public FilesTest {
  protected:
    // For a child process: saves as "trasf"; 0 when the save failed for `reason` and kept the
    // design's name, another code for the check that did not hold.
    int failed_save_outcome(const std::string& reason) {
        terminal.type_text("trasf\r ");
        save_design(app.console, app.design);
        if (message_row() !=
            "Errore: impossibile scrivere trasf.dat (" + reason + ") - premere un tasto") {
            return 101;
        }
        return app.design.name == "ULTIMO" ? 0 : 102;
    }
};

TEST_F(DesignFilesTest, TheEmptyAnswerAfterStartUpSavesTheDefaultDesignInOneFile) {
    terminal.type_text("\r");
    save_design(app.console, app.design);
    // ULTIMO.dat and then "ultimo.dat": one file, written twice.
    EXPECT_EQ(files_in_directory(), std::vector<std::string>{"ULTIMO.dat"});
    EXPECT_EQ(contents_of("ULTIMO.dat"), std::string(default_design_lines) + "ULTIMO.dat\r\n");
    EXPECT_EQ(app.design.name, "ULTIMO");
}

TEST_F(DesignFilesTest, ANamedSaveWritesBothFilesAndRenamesTheDesign) {
    terminal.type_text("trasf\r");
    save_design(app.console, app.design);
    const std::string expected = std::string(default_design_lines) + "trasf.dat\r\n";
    EXPECT_EQ(contents_of("trasf.dat"), expected);
    EXPECT_EQ(contents_of("ultimo.dat"), expected);
    EXPECT_EQ(app.design.name, "trasf");
    EXPECT_EQ(testing::text_at(console.screen(), 1, 58, 6), "TRASF ");
}

TEST(FileCommandPrompts, StandOverTheDesignNameInTheirColoursAndColumns) {
    struct Case {
        void (*command)(testing::DesignState&);
        int column;
        console::Colours colours;
        const char* shown;
    };
    const console::Colours blue_on_grey{console::colour::blue, console::colour::light_grey};
    const console::Colours black_on_grey{console::colour::black, console::colour::light_grey};
    const Case cases[] = {
        {[](testing::DesignState& app) { save_design(app.console, app.design); }, 2, blue_on_grey,
         "Salva dati su file: ULTIMO"},
        {[](testing::DesignState& app) { load_design(app.console, app.design); }, 3, black_on_grey,
         "Load file dati: ULTIMO"},
        {[](testing::DesignState& app) { write_report(app.console, app.design, app.results); }, 2,
         blue_on_grey, "stampa prospetto su file: ULTIMO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TemporaryDirectory directory;
        auto owned_terminal = std::make_unique<RecordingTerminal>();
        RecordingTerminal& terminal = *owned_terminal;
        terminal.type_text("x");  // one key, then the input ends: the command is abandoned
        console::Console console(std::move(owned_terminal), directory.path());
        testing::DesignState app(console);
        app.design.name = "ULTIMO";
        c.command(app);

        const console::Screen& asking = terminal.screens.at(0);
        const int length = static_cast<int>(std::string_view(c.shown).size());
        EXPECT_EQ(testing::text_at(asking, 6, c.column, length), c.shown);
        EXPECT_EQ(testing::colours_at(asking, 6, c.column), c.colours);
        EXPECT_EQ(asking.cursor_row(), 6);
        EXPECT_EQ(asking.cursor_column(), c.column + length - 6);  // the entry starts at the name
        // An entry cut off by the end of the input writes and changes nothing.
        EXPECT_TRUE(fs::is_empty(directory.path()));
        EXPECT_EQ(app.design.name, "ULTIMO");
    }
}

TEST_F(DesignFilesTest, LoadingBringsBackTheSavedValuesAndExtraWatts) {
    app.design.value(3) = 7.5f;
    app.design.extra_watts = 0.5f;
    app.design.value(13) = 1.0f / 3;
    terminal.type_text("trasf\r");
    save_design(app.console, app.design);

    app.design.value(3) = 9;
    app.design.extra_watts = 0;
    app.design.value(13) = 1;
    terminal.type_text("\r");  // the design name, trasf since the save
    load_design(app.console, app.design);
    EXPECT_EQ(app.design.value(3), 7.5f);
    EXPECT_EQ(app.design.extra_watts, 0.5f);
    EXPECT_EQ(app.design.value(13), 0.3333333f);  // saved as .3333333
    EXPECT_EQ(app.design.value(4), 0.7f);
    EXPECT_EQ(app.design.name, "trasf");

    app.design.value(3) = 9;
    terminal.type_text("ultimo\r");
    load_design(app.console, app.design);
    EXPECT_EQ(app.design.value(3), 7.5f);
    EXPECT_EQ(app.design.name, "ultimo");
}

TEST_F(DesignFilesTest, ACommaAnswerIsAskedAgainAndAQuotedOneIsTakenWhole) {
    terminal.type_text("a,b\r\"  trasf, 2 \"\r");
    save_design(app.console, app.design);
    EXPECT_EQ(testing::text_at(terminal.screens.at(4), 8, 1, 15), "Redo from start");
    EXPECT_EQ(app.design.name, "  trasf, 2 ");
    EXPECT_EQ(files_in_directory(), (std::vector<std::string>{"  trasf, 2 .dat", "ultimo.dat"}));
}

TEST_F(DesignFilesTest, AnEmptyDesignNameSavesToDotDat) {
    app.design.name = "";
    terminal.type_text("\r");
    save_design(app.console, app.design);
    EXPECT_EQ(files_in_directory(), (std::vector<std::string>{".dat", "ultimo.dat"}));
    EXPECT_EQ(contents_of(".dat"), std::string(default_design_lines) + ".dat\r\n");
}

TEST_F(DesignFilesTest, FilesFromOtherMachinesLoad) {
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"DOS capitals", "ULTIMO.DAT", std::string(default_design_lines) + "ULTIMO.DAT\r\n"},
        {"LF line ends without the last one", "ultimo.dat",
         "220\n10000\n4\n.7\n2\n6.3\n2.2\n2\n0\n0\n2\n320\n.035\n3\n320\n.035\n3\n0.5"},
        {"one line", "ultimo.dat", "220 10000 4 .7 2 6.3 2.2 2 0 0 2 320 .035 3 320 .035 3 0.5"},
        {"commas", "ultimo.dat",
         "220,10000,4,.7,2,6.3,2.2,2,0,0,2,320,.035,3,320,.035,3,.5,ignored\r\n"},
    };
    design::Design expected = app.design;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file(c.file));
        write_file(c.file, c.bytes);
        app.design.values.fill(1);
        app.design.extra_watts = 7;
        terminal.type_text("ultimo\r");
        load_design(app.console, app.design);
        EXPECT_EQ(app.design.values, expected.values);
        EXPECT_EQ(app.design.extra_watts, std::string_view(c.file) == "ULTIMO.DAT" ? 0 : 0.5f);
        EXPECT_EQ(app.design.name, "ultimo");
        fs::remove(file(c.file));
    }
}

// ---------------------------------------------------------------------------------------------
// Failures: a message on row 25, a key, and the design as it was.

TEST_F(DesignFilesTest, AFailedLoadSaysWhyAndChangesNothing) {
    std::string seventeen_numbers;
    for (int i = 0; i < 17; ++i) {
        seventeen_numbers += " 5 \r\n";
    }
    fs::create_directory(file("cartella.dat"));
    write_file("corto.dat", seventeen_numbers);
    struct Case {
        const char* answer;
        const char* message;
    };
    const Case cases[] = {
        {"trasf\r", "Errore: impossibile leggere trasf.dat (file inesistente) - premere un tasto"},
        {"corto\r", "Errore: impossibile leggere corto.dat (file incompleto) - premere un tasto"},
        {"cartella\r",
         "Errore: impossibile leggere cartella.dat (è una cartella) - premere un tasto"},
    };
    app.design.extra_watts = 0.5f;
    const design::Design before = app.design;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        terminal.type_text(c.answer);
        terminal.type_text(" ");  // the key that the message waits for
        load_design(app.console, app.design);
        EXPECT_EQ(message_row(), c.message);
        EXPECT_TRUE(message_in_failure_colours());
        EXPECT_TRUE(terminal.script.empty());
        EXPECT_EQ(app.design.values, before.values);
        EXPECT_EQ(app.design.extra_watts, before.extra_watts);
        EXPECT_EQ(app.design.name, before.name);
    }
}

TEST_F(DesignFilesTest, AFailedSaveSaysWhyKeepsTheNameAndRedrawsTheForm) {
    fs::create_directory(file("cartella.dat"));
    const std::string long_name(255, 'a');
    struct Case {
        std::string answer;
        std::string message;
    };
    const Case cases[] = {
        {"cartella",
         "Errore: impossibile scrivere cartella.dat (è una cartella) - premere un tasto"},
        {"manca/trasf",
         "Errore: impossibile scrivere ...a/trasf.dat (nome non valido) - premere un tasto"},
        {long_name,
         "Errore: impossibile scrivere ...aaaaaaa.dat (nome non valido) - premere un tasto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 20));
        terminal.type_text(c.answer + "\r ");
        save_design(app.console, app.design);
        EXPECT_EQ(message_row(), c.message);
        EXPECT_TRUE(message_in_failure_colours());
        EXPECT_EQ(app.design.name, "ULTIMO");
        // The form is back, its legend on row 25.
        EXPECT_EQ(testing::text_at(console.screen(), 25, 1, 16), " Tasti da usare:");
    }
    EXPECT_EQ(files_in_directory(), std::vector<std::string>{"cartella.dat"});
}

// A typed name whose last part names no file is refused as typed, before ".dat" makes it one.
TEST_F(DesignFilesTest, ANameEndingInADirectoryIsRefusedForSaveAndLoad) {
    fs::create_directory(file("sub"));
    for (const std::string typed : {"sub/", "sub/.", "..", "."}) {
        SCOPED_TRACE(typed);
        terminal.type_text(typed + "\r ");
        save_design(app.console, app.design);
        EXPECT_EQ(message_row(), "Errore: impossibile scrivere " + typed +
                                     ".dat (nome non valido) - premere un tasto");
        terminal.type_text(typed + "\r ");
        load_design(app.console, app.design);
        EXPECT_EQ(message_row(), "Errore: impossibile leggere " + typed +
                                     ".dat (nome non valido) - premere un tasto");
        EXPECT_EQ(app.design.name, "ULTIMO");
    }
    EXPECT_EQ(files_in_directory(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(file("sub")));
}

TEST_F(DesignFilesTest, AnUnwritableUltimoDatFailsTheSave) {
    fs::create_directory(file("ultimo.dat"));
    terminal.type_text("trasf\r ");
    save_design(app.console, app.design);
    EXPECT_EQ(message_row(),
              "Errore: impossibile scrivere ultimo.dat (è una cartella) - premere un tasto");
    EXPECT_EQ(app.design.name, "ULTIMO");
}

TEST_F(DesignFilesTest, AFullDiskFailsTheSaveAndKeepsTheEarlierFile) {
    // A small disk with no room left, where it can be mounted.
    if (testing::SmallDisk disk(directory.path()); disk.mounted()) {
        write_file("trasf.dat", "earlier\r\n");
        disk.fill();
        EXPECT_EQ(failed_save_outcome("disco pieno"), 0);
        EXPECT_EQ(contents_of("trasf.dat"), "earlier\r\n");
        EXPECT_EQ(files_in_directory(),
                  (std::vector<std::string>{testing::SmallDisk::filler_name, "trasf.dat"}));
    }

    // The file size limit, in a child so that the limit stays there.
    write_file("trasf.dat", "earlier\r\n");
    const int outcome = in_child_process([this] {
        const rlimit limit{40, 40};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 100;
        }
        return failed_save_outcome("disco pieno");
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(contents_of("trasf.dat"), "earlier\r\n");
    EXPECT_FALSE(fs::exists(file("ultimo.dat")));
}

TEST_F(DesignFilesTest, AReadOnlyDirectoryFailsTheSave) {
    constexpr int cannot_drop_privileges = 200;
    testing::make_read_only(directory.path());
    const int outcome = in_child_process([this] {
        if (!testing::give_up_root()) {
            return cannot_drop_privileges;
        }
        return failed_save_outcome("permesso negato");
    });
    if (outcome == cannot_drop_privileges) {
        GTEST_SKIP() << "cannot run as an unprivileged user";
    }
    EXPECT_EQ(outcome, 0);
    EXPECT_TRUE(files_in_directory().empty());
}

// The save command again and again through a link to sub/v.dat, while another process swaps
// sub with a link out of the directory: every save lands beneath the directory or fails, and
// no temporary is left.
TEST_F(DesignFilesTest, SavesThroughALinkWhileItsDirectoryIsSwappedStayInTheDirectory) {
    TemporaryDirectory outside;
    fs::create_directory(file("sub"));
    fs::create_symlink("sub/v.dat", file("v.dat"));
    fs::create_symlink(outside.path(), file("decoy"));
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        for (long swap = 0; swap < 2'000'000; ++swap) {
            ::renameat2(AT_FDCWD, file("sub").c_str(), AT_FDCWD, file("decoy").c_str(),
                        RENAME_EXCHANGE);
        }
        ::_exit(0);
    }
    // Under a heavy load the swapper may win every round for a while: go on past the count,
    // within a bound, until one save has got through.
    int saved = 0;
    for (int save = 0; save < 200 || (saved == 0 && save < 4000); ++save) {
        terminal.script.clear();
        terminal.screens.clear();
        terminal.type_text("v\r ");  // the name, and a key for a failure's message
        app.design.name = "ULTIMO";
        save_design(app.console, app.design);
        saved += app.design.name == "v" ? 1 : 0;
    }
    ::kill(swapper, SIGKILL);
    ASSERT_EQ(::waitpid(swapper, nullptr, 0), swapper);
    EXPECT_GT(saved, 0);
    EXPECT_TRUE(fs::is_empty(outside.path()));
    const fs::path real = fs::is_symlink(file("sub")) ? file("decoy") : file("sub");
    EXPECT_EQ(contents_of(fs::relative(real / "v.dat", directory.path()).string()),
              std::string(default_design_lines) + "v.dat\r\n");
    for (const auto& entry : fs::recursive_directory_iterator(directory.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".trasfo-")) << entry.path();
    }
}

// The reasons the failure message gives, word for word, in code page 437.
TEST(FileFailureReasons, AreTheItalianWordsOfEachFailure) {
    using console::FileError;
    const std::pair<FileError, std::string_view> reasons[] = {
        {FileError::not_found, "file inesistente"},
        {FileError::is_directory, "\x8A una cartella"},
        {FileError::not_a_file, "non \x8A un file"},
        {FileError::permission_denied, "permesso negato"},
        {FileError::name_refused, "nome non valido"},
        {FileError::link_outside, "link fuori cartella"},
        {FileError::directory_missing, "cartella inesistente"},
        {FileError::disk_full, "disco pieno"},
        {FileError::write_failed, "errore di scrittura"},
        {FileError::read_failed, "errore di lettura"},
        {FileError::end_of_file, "file incompleto"},
        {FileError::number_too_long, "file incompleto"},
    };
    for (const auto& [error, text] : reasons) {
        EXPECT_EQ(form::describe(error), text);
    }
}

}  // namespace
}  // namespace trasfo::files
