// The program itself in a real terminal: the first screen, a few keys, the help through a
// viewer on PATH, the files commands and the end, in a temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temporary_directory.h"
#include "tmux_session.h"

namespace trasfo::e2e {
namespace {

using trasfo::testing::read_whole_file;

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class Trasfo : public ::testing::Test {
  protected:
    void SetUp() override {
        static int runs = 0;
        directory = fs::temp_directory_path() /
                    ("trasfo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
        fs::remove_all(directory);
        fs::create_directories(directory / "bin");
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(directory);
    }

    // Starts the program with PATH as given (its own helper directory is appended to the
    // command's PATH by the program itself).
    void start(const std::string& path = "/usr/bin:/bin") {
        start_program(program, path, directory);
    }

    // SETTINGS (NAME=VALUE) go to the program's environment after the session's own.
    void start_program(const std::string& program_path, const std::string& path,
                       const fs::path& working_directory,
                       const std::vector<std::string>& settings = {}) {
        SessionOptions options;
        // tmux gives a new pane the client's PATH whatever the session's environment says.
        options.command = {"/usr/bin/env", "PATH=" + path};
        options.command.insert(options.command.end(), settings.begin(), settings.end());
        options.command.push_back(program_path);
        options.directory = working_directory;
        options.environment = {{"ESCDELAY", "25"}};
        std::string error;
        session = TmuxSession::start(options, &error);
        ASSERT_NE(session, nullptr) << error;
        ASSERT_TRUE(session->wait_for_text("Ingombro previsto")) << session->screen_text();
    }

    std::string line(int row) {
        return session->screen_lines().at(static_cast<std::size_t>(row - 1));
    }
    // The row's text from a column, in characters (the frame is not ASCII).
    std::string cells(int row, int column, int length) {
        const auto all = session->screen_cells();
        std::string text;
        for (int c = column; c < column + length; ++c) {
            text += all.at(static_cast<std::size_t>(row - 1))
                        .at(static_cast<std::size_t>(c - 1))
                        .character;
        }
        return text;
    }
    // The figures of the built-in design under the usual parameters 80, 1.35, 4.5 and 1.3.
    void expect_usual_figures() {
        EXPECT_EQ(cells(1, 58, 6), "ULTIMO");
        EXPECT_EQ(cells(3, 59, 5), " 1072");
        EXPECT_EQ(cells(22, 59, 5), " 46.9");
    }
    bool shows(int row, int column, const std::string& text) {
        return TmuxSession::wait_until(
            [&] { return cells(row, column, static_cast<int>(text.size())) == text; });
    }

    const std::string program = TRASFO_PROGRAM;
    fs::path directory;
    std::unique_ptr<TmuxSession> session;
};

constexpr const char* usual_parameters = " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n";

TEST_F(Trasfo, FirstScreenAndEditingKeys) {
    write_file(directory / "param.dat", usual_parameters);
    start();
    EXPECT_EQ(cells(1, 58, 6), "ULTIMO");
    EXPECT_EQ(cells(3, 59, 5), " 1072");
    EXPECT_EQ(cells(22, 26, 5), " 39.1");
    EXPECT_EQ(cells(22, 59, 5), " 46.9");
    EXPECT_EQ(cells(23, 26, 6), " 4.874");
    EXPECT_EQ(cells(24, 27, 5), "  3.4");
    EXPECT_EQ(cells(24, 59, 5), "  9.1");
    // The 4 of "  4.0", row 7 column 28: a blank's foreground does not show.
    const PaneCell highlight = session->screen_cells().at(6).at(27);
    EXPECT_EQ(highlight.foreground, 4);  // blue
    EXPECT_EQ(highlight.background, 7);  // light grey

    session->send_keys({"KP+"});
    EXPECT_TRUE(shows(7, 26, "  9.0")) << session->screen_text();
    session->send_keys({"Right"});
    EXPECT_TRUE(shows(7, 26, "  9.1")) << session->screen_text();
    session->send_keys({"Enter"});
    EXPECT_TRUE(shows(8, 26, " 0.000")) << session->screen_text();
    EXPECT_TRUE(shows(7, 26, "  0.0"));
    session->send_keys({"PPage"});
    EXPECT_TRUE(shows(22, 65, "WC")) << session->screen_text();
    session->send_keys({"NPage"});
    EXPECT_TRUE(shows(22, 64, "    ")) << session->screen_text();

    session->send_keys({"Escape"});
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
}

// trasfo --officina: F2 shows the automatic pick of the built-in design, F writes the sheet,
// F2 goes back to the form.
TEST_F(Trasfo, WorkshopOnF2WithTheOption) {
    write_file(directory / "param.dat", usual_parameters);
    SessionOptions options;
    options.command = {"/usr/bin/env", "PATH=/usr/bin:/bin", program, "--officina"};
    options.directory = directory;
    options.environment = {{"ESCDELAY", "25"}};
    std::string error;
    session = TmuxSession::start(options, &error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_TRUE(session->wait_for_text("Ingombro previsto")) << session->screen_text();

    session->send_keys({"F2"});
    ASSERT_TRUE(session->wait_for_text("Lamierino EI 96")) << session->screen_text();
    EXPECT_EQ(cells(4, 2, 13), " Pacco  32 mm");
    EXPECT_EQ(cells(5, 2, 15), " Lamierini   59");
    EXPECT_EQ(cells(8, 2, 54), " Prim   220.0  1072 0.380  11  5.31   162  24.60 29.44");
    EXPECT_EQ(cells(18, 50, 6), "ci sta");
    // P and C, typed as letters: the universal primary and the centre-tapped HT.
    session->send_keys({"p", "c"});
    ASSERT_TRUE(session->wait_for_text("═ C AT 4+5 ═")) << session->screen_text();
    EXPECT_EQ(cells(8, 2, 7), " P 110 ");
    EXPECT_EQ(cells(18, 50, 6), "ci sta");
    session->send_keys({"f", "Enter"});
    EXPECT_TRUE(session->wait_for_text("Foglio scritto")) << session->screen_text();
    EXPECT_TRUE(fs::exists(directory / "ULTIMO-avvolgimenti.txt"));
    session->send_keys({"F2"});
    EXPECT_TRUE(session->wait_for_text("ESC= fine")) << session->screen_text();
    EXPECT_TRUE(shows(24, 59, "  9.1"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
}

TEST_F(Trasfo, HelpRunsTheViewerFoundOnPathAndTheFormComesBack) {
    write_file(directory / "param.dat", usual_parameters);
    write_file(directory / "bin" / "lis", "#!/bin/sh\necho \"$@\" > \"$PWD/lis-ran\"\n");
    fs::permissions(directory / "bin" / "lis", fs::perms::owner_all);
    start((directory / "bin").string() + ":/usr/bin:/bin");
    session->send_keys({"Down", "F1"});
    // The file exists a moment before its line is in it.
    ASSERT_TRUE(TmuxSession::wait_until([&] {
        return read_whole_file(directory / "lis-ran") == "velcor.dok\n";
    })) << read_whole_file(directory / "lis-ran");
    EXPECT_TRUE(session->wait_for_text("ESC= fine"));
    EXPECT_TRUE(shows(1, 58, "ULTIMO"));
    const PaneCell name = session->screen_cells().at(0).at(57);
    EXPECT_EQ(name.foreground, 0);  // black on cyan after a help
    EXPECT_EQ(name.background, 6);
    EXPECT_TRUE(shows(24, 59, "  9.1"));
}

TEST_F(Trasfo, SaveLoadAndReportInTheWorkingDirectory) {
    write_file(directory / "param.dat", usual_parameters);
    start();
    session->send_keys({"m"});
    ASSERT_TRUE(session->wait_for_text("Salva dati su file: ")) << session->screen_text();
    session->send_text("trasf");
    session->send_keys({"Enter"});
    ASSERT_TRUE(shows(1, 58, "TRASF")) << session->screen_text();
    ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / "trasf.dat"); }));
    EXPECT_EQ(read_whole_file(directory / "trasf.dat").substr(0, 14), " 220 \r\n 10000 ");
    EXPECT_EQ(read_whole_file(directory / "ultimo.dat"), read_whole_file(directory / "trasf.dat"));

    session->send_keys({"KP+"});
    EXPECT_TRUE(shows(7, 26, "  9.0"));
    session->send_keys({"l"});
    ASSERT_TRUE(session->wait_for_text("Load file dati: ")) << session->screen_text();
    session->send_keys({"Enter"});
    EXPECT_TRUE(shows(7, 26, "  4.0")) << session->screen_text();

    session->send_keys({"f"});
    ASSERT_TRUE(session->wait_for_text("stampa prospetto su file: ")) << session->screen_text();
    session->send_text("radio 5");
    session->send_keys({"Enter"});
    ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / "radio 5.txt"); }));
    EXPECT_NE(read_whole_file(directory / "radio 5.txt").find("RADIO: RADIO 5\r\n"),
              std::string::npos);
    EXPECT_TRUE(shows(1, 58, "TRASF"));
    session->send_keys({"Escape"});
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
}

// Keys typed while the window is too small to show the form wait, and act, in order, once it
// is large enough again: nothing is saved unseen. Esc acts at once and drops the keys before it.
TEST_F(Trasfo, KeysWaitWhileTheWindowIsTooSmall) {
    write_file(directory / "param.dat", usual_parameters);
    start();
    ASSERT_TRUE(session->resize(60, 15));
    ASSERT_TRUE(session->wait_for_text("Finestra troppo piccola")) << session->screen_text();
    session->send_keys({"m"});
    session->send_text("nascosto");
    session->send_keys({"Enter", "KP+"});
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(directory / "nascosto.dat")) << "saved while nobody saw it";
    EXPECT_TRUE(session->wait_for_text("Finestra troppo piccola"));
    ASSERT_TRUE(session->resize(80, 25));
    ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / "nascosto.dat"); }));
    EXPECT_TRUE(shows(1, 58, "NASCOSTO")) << session->screen_text();
    EXPECT_TRUE(shows(7, 26, "  9.0")) << "the key after Enter, on the form";

    ASSERT_TRUE(session->resize(60, 15));
    ASSERT_TRUE(session->wait_for_text("Finestra troppo piccola"));
    session->send_keys({"m"});
    session->send_text("perso");
    session->send_keys({"Enter", "Escape"});
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }))
        << "Esc waited for the window";
    EXPECT_FALSE(fs::exists(directory / "perso.dat")) << "a key before Esc acted unseen";
}

// A window made too small and then large again while a key is awaited shows the form at once as
// it was left, the last key's changes and the highlighted field included, with no key pressed.
TEST_F(Trasfo, AWindowLargeAgainShowsTheFormAsItWasLeft) {
    write_file(directory / "param.dat", usual_parameters);
    start();
    session->send_keys({"KP+", "Right"});
    ASSERT_TRUE(shows(7, 26, "  9.1")) << session->screen_text();
    ASSERT_TRUE(session->resize(60, 15));
    ASSERT_TRUE(session->wait_for_text("Finestra troppo piccola")) << session->screen_text();
    ASSERT_TRUE(session->resize(80, 25));
    EXPECT_TRUE(shows(7, 26, "  9.1")) << session->screen_text();
    EXPECT_EQ(cells(1, 58, 6), "ULTIMO");
    const PaneCell highlight = session->screen_cells().at(6).at(27);
    EXPECT_EQ(highlight.background, 7) << "the field being edited, light grey";
    ASSERT_TRUE(session->resize(100, 30));
    EXPECT_TRUE(shows(7, 26, "  9.1")) << session->screen_text();
    EXPECT_EQ(cells(1, 58, 6), "ULTIMO");
}

// trasfo --officina super5: the design opens, "0,06" typed on a current is 0.060 A, Esc gives
// up a prompt with "annullato", and Esc asks before the unsaved change is lost.
TEST_F(Trasfo, TheBenchOpensANamedDesignTakesTypedValuesAndAsksBeforeQuitting) {
    write_file(directory / "param.dat", usual_parameters);
    write_file(directory / "super5.dat",
               " 230 \r\n 11000 \r\n 6.3 \r\n 1 \r\n 2 \r\n 0 \r\n 0 \r\n 2 \r\n 0 \r\n"
               " 0 \r\n 2 \r\n 250 \r\n .035 \r\n 3 \r\n 0 \r\n 0 \r\n 3 \r\n 0 \r\n"
               "super5.dat\r\n");
    SessionOptions options;
    options.command = {"/usr/bin/env", "PATH=/usr/bin:/bin", program, "--officina", "super5.dat"};
    options.directory = directory;
    options.environment = {{"ESCDELAY", "25"}};
    std::string error;
    session = TmuxSession::start(options, &error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_TRUE(session->wait_for_text("Ingombro previsto")) << session->screen_text();
    EXPECT_TRUE(shows(1, 58, "SUPER5")) << session->screen_text();
    EXPECT_TRUE(shows(3, 26, "  230"));

    session->send_keys({"Down"});
    session->send_text("0,06");
    EXPECT_TRUE(shows(25, 1, "Valore: 0,06")) << session->screen_text();
    session->send_keys({"Enter"});
    EXPECT_TRUE(shows(8, 26, " 0.060")) << session->screen_text();

    session->send_keys({"m"});
    EXPECT_TRUE(shows(6, 2, "Salva dati su file:       ")) << session->screen_text();
    session->send_keys({"Escape"});
    EXPECT_TRUE(shows(25, 1, "annullato")) << session->screen_text();
    EXPECT_FALSE(fs::exists(directory / "ultimo.dat"));

    session->send_keys({"Escape"});
    EXPECT_TRUE(shows(25, 1, "Uscire senza salvare? (s/n)")) << session->screen_text();
    session->send_keys({"n"});
    EXPECT_TRUE(shows(25, 1, " Tasti da usare")) << session->screen_text();
    EXPECT_FALSE(session->pane_dead());
    session->send_keys({"Escape"});
    EXPECT_TRUE(shows(25, 1, "Uscire senza salvare? (s/n)"));
    session->send_keys({"s"});
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
}

// TRASFO_COLORI=pc sends the PC's colours as RGB values; =terminale the palette's indexes. The
// highlighted 4 of "  4.0", row 7 column 28, is blue on light grey either way.
TEST_F(Trasfo, TheColoursGoAsRgbOrAsThePalettesIndexes) {
    write_file(directory / "param.dat", usual_parameters);
    for (const auto& [setting, direct] :
         {std::pair("TRASFO_COLORI=pc", true), std::pair("TRASFO_COLORI=terminale", false)}) {
        SCOPED_TRACE(setting);
        start_program(program, "/usr/bin:/bin", directory, {setting, "COLORTERM=truecolor"});
        const PaneCell highlight = session->screen_cells().at(6).at(27);
        EXPECT_EQ(highlight.foreground, direct ? -2 : 4);
        EXPECT_EQ(highlight.background, direct ? -2 : 7);
        session->send_keys({"Escape"});
        EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
        session.reset();
    }
}

// The bench with unsaved changes: Esc in a small window asks in place of the window's message,
// and the answer is taken there.
TEST_F(Trasfo, TheBenchAsksInASmallWindowBeforeQuittingUnsaved) {
    write_file(directory / "param.dat", usual_parameters);
    start_program(program, "/usr/bin:/bin", directory, {"TRASFO_OFFICINA=1"});
    session->send_keys({"Right"});
    EXPECT_TRUE(shows(7, 26, "  4.1")) << session->screen_text();
    ASSERT_TRUE(session->resize(60, 15));
    ASSERT_TRUE(session->wait_for_text("Finestra troppo piccola"));
    session->send_keys({"Escape"});
    ASSERT_TRUE(session->wait_for_text("Uscire senza salvare? (s/n)")) << session->screen_text();
    EXPECT_FALSE(session->pane_dead());
    session->send_keys({"s"});
    EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
}

// A byte that is no character drops itself alone: the name keeps its other letters and Enter
// still ends it, so the design goes to the file the user named. In the C locale a UTF-8 "à" is
// two such bytes.
TEST_F(Trasfo, AnInvalidByteInANameDropsOnlyItself) {
    const struct {
        std::vector<std::string> settings;
        std::vector<std::string> bytes;
        std::string file;
        std::string name;
    } cases[] = {
        {{}, {"ff", "61", "62", "63", "0d"}, "abc.dat", "ABC"},
        {{}, {"63", "e0", "73", "61", "0d"}, "csa.dat", "CSA"},
        {{"LC_ALL=C"}, {"63", "c3", "a0", "73", "61", "0d"}, "csa.dat", "CSA"},
    };
    write_file(directory / "param.dat", usual_parameters);
    for (const auto& [settings, bytes, file, name] : cases) {
        start_program(program, "/usr/bin:/bin", directory, settings);
        std::vector<std::string> keys = {"send-keys", "-H", "6d"};  // m, then the name at once
        keys.insert(keys.end(), bytes.begin(), bytes.end());
        session->tmux(keys);
        EXPECT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / file); }))
            << file << "\n"
            << session->screen_text();
        EXPECT_TRUE(shows(1, 58, name + " ")) << "the design takes the name typed";
        session->send_keys({"Escape"});
        EXPECT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }));
        fs::remove(directory / file);
    }
}

// A terminal without a screen of its own for the program (the Linux console): the viewer starts
// on a cleared screen in the terminal's own colours, not on the form.
TEST_F(Trasfo, HelpStartsOnAClearedScreenWithoutAnAlternateScreen) {
    write_file(directory / "param.dat", usual_parameters);
    write_file(directory / "bin" / "lis",
               "#!/bin/sh\necho aiuto in corso; read riga; touch \"$PWD/lis-ran\"\n");
    fs::permissions(directory / "bin" / "lis", fs::perms::owner_all);
    start_program(program, (directory / "bin").string() + ":/usr/bin:/bin", directory,
                  {"TERM=linux"});
    session->tmux({"send-keys", "-H", "1b", "5b", "5b", "41"});  // the Linux console's F1
    ASSERT_TRUE(session->wait_for_text("aiuto in corso")) << session->screen_text();
    EXPECT_EQ(session->screen_text().find("Tasti da usare"), std::string::npos)
        << session->screen_text();
    const PaneCell first = session->screen_cells().at(0).at(0);
    EXPECT_EQ(first.background, -1) << "the terminal's own background";
    session->send_keys({"Enter"});
    ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / "lis-ran"); }));
    EXPECT_TRUE(session->wait_for_text("Ingombro previsto"));
}

// F1 on a fresh machine: no viewer of the user's own, no help document in the directory.
void expect_help_through_the_installed_viewer(TmuxSession& session) {
    session.send_keys({"F1"});
    EXPECT_TRUE(session.wait_for_text("TRASFO - AIUTO")) << session.screen_text();
    session.send_keys({"q"});
    EXPECT_TRUE(session.wait_for_text("ESC= fine")) << session.screen_text();
    EXPECT_TRUE(session.wait_for_text("Ingombro previsto"));
}

// An empty directory, and a configuration directory without param.dat: the build tree's copy
// of the usual parameters serves.
TEST_F(Trasfo, HelpFromAnEmptyDirectoryShowsTheDocumentOfTheBuildTree) {
    fs::create_directories(directory / "config");
    start_program(program, "/usr/bin:/bin", directory,
                  {"XDG_CONFIG_HOME=" + (directory / "config").string()});
    expect_usual_figures();
    expect_help_through_the_installed_viewer(*session);
}

// From an empty directory, the installed program reads the usual parameters installed with it.
TEST_F(Trasfo, AnInstalledCopyRunsAndFindsItsHelp) {
    const fs::path prefix = directory / "prefix";
    const std::string install = std::string("\"") + CMAKE_COMMAND + "\" --install \"" +
                                TRASFO_BINARY_DIR + "\" --prefix \"" + prefix.string() + "\" > \"" +
                                (directory / "install.log").string() + "\" 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << read_whole_file(directory / "install.log");
    fs::create_directories(directory / "work");
    start_program((prefix / "bin" / "trasfo").string(), "/usr/bin:/bin", directory / "work",
                  {"XDG_CONFIG_HOME=" + (directory / "config").string()});
    expect_usual_figures();
    expect_help_through_the_installed_viewer(*session);
}

// The user's own defaults in the configuration directory win over the installed ones.
TEST_F(Trasfo, TheConfigurationDirectorysParametersWinOverTheInstalledOnes) {
    fs::create_directories(directory / "config" / "trasfo");
    write_file(directory / "config" / "trasfo" / "param.dat", " 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
    fs::create_directories(directory / "work");
    start_program(program, "/usr/bin:/bin", directory / "work",
                  {"XDG_CONFIG_HOME=" + (directory / "config").string()});
    EXPECT_EQ(cells(1, 58, 6), "ULTIMO");
    EXPECT_EQ(cells(22, 55, 9), "25%  48.8");  // efficiency 75, the default rule's
}

// In a POSIX locale the help reaches the pager in ASCII: an accented vowel as the vowel and an
// apostrophe, never as the pager's escapes for bytes it cannot show.
TEST_F(Trasfo, HelpInAPosixLocaleShowsPlainLetters) {
    start_program(program, "/usr/bin:/bin", directory, {"LANG=C", "LC_ALL=C"});
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for_text("TRASFO - AIUTO")) << session->screen_text();
    EXPECT_TRUE(session->wait_for_text("PagSu, PagGiu', barra spaziatrice"))
        << session->screen_text();
    EXPECT_EQ(session->screen_text().find("<C3>"), std::string::npos) << session->screen_text();
    session->send_keys({"q"});
    EXPECT_TRUE(session->wait_for_text("ESC= fine")) << session->screen_text();
}

// Without less or more, lis shows the help with cat and waits for Enter: the form would cover
// the text at once.
TEST_F(Trasfo, HelpThroughCatWaitsForEnterBeforeTheFormComesBack) {
    start_program(program, "/usr/bin:/bin", directory, {"PAGER=cat"});
    session->send_keys({"F1"});
    ASSERT_TRUE(session->wait_for_text("premere INVIO per tornare")) << session->screen_text();
    EXPECT_EQ(session->screen_text().find("Ingombro previsto"), std::string::npos);
    session->send_keys({"Enter"});
    EXPECT_TRUE(session->wait_for_text("Ingombro previsto")) << session->screen_text();
    EXPECT_TRUE(session->wait_for_text("ESC= fine"));
}

bool process_has_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    return !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
}

// A hang-up or SIGTERM while the help's pager runs ends the pager and the program, which dies of
// that signal, and the terminal is the user's again: no alternate screen. (tmux forgets the
// cursor's state of a pane that died of a signal.)
TEST_F(Trasfo, AnEndingSignalWhileTheHelpWaitsEndsEverythingAndRestoresTheTerminal) {
    write_file(directory / "bin" / "pager",
               "#!/bin/sh\necho $$ > \"$PWD/pager-pid.new\"\nmv \"$PWD/pager-pid.new\" "
               "\"$PWD/pager-pid\"\nexec sleep 600\n");
    fs::permissions(directory / "bin" / "pager", fs::perms::owner_all);
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(directory / "pager-pid");
        start_program(program, "/usr/bin:/bin", directory,
                      {"PAGER=" + (directory / "bin" / "pager").string()});
        const int trasfo = session->pane_pid();
        session->send_keys({"F1"});
        ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / "pager-pid"); }));
        int pager = 0;
        std::ifstream(directory / "pager-pid") >> pager;
        ASSERT_GT(pager, 0);

        ASSERT_EQ(::kill(trasfo, signal), 0);
        ASSERT_TRUE(TmuxSession::wait_until([&] { return session->pane_dead(); }))
            << session->screen_text();
        EXPECT_EQ(session->display("#{alternate_on}"), "0");
        // tmux notes the signal a moment after the death, and now and then not at all.
        TmuxSession::wait_until([&] { return !session->display("#{pane_dead_signal}").empty(); },
                                std::chrono::milliseconds(500));
        const std::string noted = session->display("#{pane_dead_signal}");
        EXPECT_TRUE(noted.empty() || noted == std::to_string(signal)) << noted;
        EXPECT_TRUE(TmuxSession::wait_until([&] { return process_has_ended(pager); }));
        session.reset();
    }
}

// A start that cannot work ends at once with status 1 and says what failed, in a terminal or
// without one.
TEST_F(Trasfo, AFailedStartEndsWithStatusOneAndTheRealReason) {
    struct Case {
        const char* what;
        std::string before;  // shell commands before the program, in its own subshell
        std::string after;   // redirections after it
        std::string term;
        std::string message;
    };
    const Case cases[] = {
        {"an unknown terminal", "", "", "nessuno",
         "Terminale non utilizzabile (TERM=nessuno): descrizione del terminale non trovata.\n"},
        {"no file descriptors left", "ulimit -n 5;", "", "tmux-256color",
         "Impossibile partire: nessun descrittore di file libero.\n"},
        {"no terminal", "", "</dev/null", "tmux-256color",
         "Serve un terminale: ingresso e uscita standard non lo sono.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(directory / "status");
        SessionOptions options;
        options.command = {"/bin/sh", "-c",
                           "(" + c.before + " exec \"$0\" " + c.after +
                               ") 2>err; echo $? >status.new; mv status.new status",
                           program};
        options.directory = directory;
        options.environment = {{"TERM", c.term}};
        std::string error;
        session = TmuxSession::start(options, &error);
        ASSERT_NE(session, nullptr) << error;
        ASSERT_TRUE(TmuxSession::wait_until([&] { return fs::exists(directory / "status"); }))
            << session->screen_text();
        EXPECT_EQ(read_whole_file(directory / "status"), "1\n");
        // Only the message's line: under the sanitizers a report of the terminal library's
        // own allocation follows it.
        const std::string said = read_whole_file(directory / "err");
        EXPECT_EQ(said.substr(0, said.find('\n') + 1), c.message) << said;
        session.reset();
    }
}

}  // namespace
}  // namespace trasfo::e2e
