#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "design/parameter_file.h"
#include "session.h"

namespace trasfo::testing {
namespace {

using console::Colours;
namespace key = console::key;

// Letters for the colour pairs of the main form.
const ColourLegend form_colours = {
    {'b', {0, 1}}, {'t', {0, 7}},  {'g', {2, 0}},  {'c', {0, 3}},  {'w', {7, 0}},  {'h', {1, 7}},
    {'C', {3, 0}}, {'L', {10, 0}}, {'W', {15, 1}}, {'R', {12, 0}}, {'l', {11, 0}},
};

const std::string first_screen =
    R"(           Trasformatore di alimentazione per Old Radio  ULTIMO       7.68108   
╔══════════════════════════ PRIMARIO ══════════════════════════════╤═══════════╗
║ Volt Primario            220    Spire .................. 1072    │F1= Aiuto  ║
║ Ampere Primario        0.213 ── Diam. filo nudo ........0.380    │           ║
║ Weber/mq lamierini     10000 ──            smaltato     0.410    │usare i    ║
╟▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ SECONDARI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│tasti:     ║
║ Volt Secondario  BT 1    4.0 ── Spire................... 20.4  --│ +  e  -   ║
║ Ampere Secondario 1     0.700── Diam. filo nudo         0.700    │del        ║
║             Assegnati  2.0 Amp x mmq        smaltato    0.748.   │tastierino ║
║ Volt Secondario  BT 2    6.3 ── Spire................... 32.1  --│numerico   ║
║ Ampere Secondario 2     2.200── Diam. filo nudo         1.200    │per variare║
║             Assegnati  2.0 Amp x mmq       smaltato     1.262    │i parametri║
║ Volt Secondario  BT 3    0.0 ── Spire...................  0.0  --│           ║
║ Ampere Secondario 3     0.000── Diam. filo nudo         0.000    │Pag-su     ║
║             Assegnati  2.0 Amp x mmq       smaltato     0.000    │e          ║
║ Volt Secondario 4  AT    320 ── Spire................... 1630  --│Pag-giù    ║
║ Ampere Secondario 4     0.035── Diam. filo nudo         0.150    │per variare║
║             Assegnati  3.0 Amp x mmq       smaltato     0.170    │la sezione ║
║ Volt Secondario 5  AT    320 ── Spire................... 1630  --│dei vecchi ║
║ Ampere Secondario 5     0.035── Diam. filo nudo         0.150    │trasformat.║
║             Assegnati  3.0 Amp x mmq       smaltato     0.170    │ S= Setup  ║
║ Watt Erogati........... 39.1    WATT Consumati=WSec+20%  46.9    │ M= Memo   ║
║ Spire/Volt              4.874   Sezione netta nucleo cmq  9.2    │ F= su file║
╚ Ingombro solo filo cmq    3.4 ═ Ingombro previsto   cmq   9.1  ══╧═══════════╝
 Tasti da usare: F1=help │M= Memo │Frecce │Tasto + │Tasto - │Invio  │ESC= fine  
)";

const std::string first_screen_colours =
    R"(bbbbbbbbbtttttttttttttttttttttttttttttttttttttttttttttttthhhhhhttttttLLLLLLLLLbb
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
gggggggggggggggggggggggggwwwwwggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggCCCCCggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
ggggggggggggggggggggggggghhhhhggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwwgggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwggggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwwgggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwggggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwwgggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwggggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwwgggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwggggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwwwwgggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggwwwggggggggggggggggggggggggggggggCCCCCggggggggggggggggg
gggggggggggggggggggggggggCCCCCggggggggggggggggggggggggCCggCCCCCLLLLggggggggggggg
gggggggggggggggggggggggggCCCCCCgggggggggggggggggggggggggggLLLLLggggggggggggggggg
ggggggggggggggggggggggggggWWWWWgggggggggggggggggggggggggggWWWWWggggggggggggggggg
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
)";

TEST(FirstScreen, ShowsTheDefaultDesignAndItsFiguresWithTheUsualParameters) {
    Session session;
    session.run();
    EXPECT_EQ(screen_text(session.frame(0)), first_screen);
    EXPECT_EQ(colour_map(session.frame(0), form_colours), first_screen_colours);
    EXPECT_EQ(session.app.design.name, "ULTIMO");
}

TEST(FirstScreen, WithoutAParameterFileShowsNoNameAndUsesTheDefaultRule) {
    Session session(std::nullopt);
    session.run();
    const console::Screen& screen = session.frame(0);
    EXPECT_EQ(text_at(screen, 1, 56, 14), std::string(14, ' '));
    EXPECT_EQ(text_at(screen, 22, 55, 9), "25%  48.8");  // efficiency 75
    EXPECT_EQ(session.app.setup_copy, (design::SetupParameters{0, 0, 0, 0}));
    EXPECT_EQ(session.app.active_copy, (design::SetupParameters{75, 1.1f, 5, 0}));
}

TEST(FirstScreen, ParameterFileCases) {
    const struct {
        const char* name;
        std::optional<std::string> file;
        design::SetupParameters setup;
        design::SetupParameters active;
        const char* design_name;
    } cases[] = {
        {"usual", usual_parameters, {80, 1.35f, 4.5f, 1.3f}, {80, 1.35f, 4.5f, 1.3f}, "ULTIMO"},
        {"missing", std::nullopt, {0, 0, 0, 0}, {75, 1.1f, 5, 0}, ""},
        {"zeros", " 0 \r\n 0 \r\n 0 \r\n 0 \r\n", {0, 0, 0, 0}, {75, 1.1f, 5, 0}, "ULTIMO"},
        {"two values", " 90 \r\n 1.2 \r\n", {90, 1.2f, 0, 0}, {90, 1.2f, 5, 0}, ""},
        {"two zeros", " 0 \r\n 0 \r\n", {0, 0, 0, 0}, {75, 1.1f, 5, 0}, ""},
        {"empty", "", {0, 0, 0, 0}, {75, 1.1f, 5, 0}, ""},
        {"out of range",
         "-5\r\n1E+30\r\n 250 \r\n-1\r\n",
         {-5, 1e30f, 250, -1},
         {-5, 1e30f, 250, -1},
         "ULTIMO"},
        {"linux line ends",
         "80\n1.35\n4.5\n1.3\n",
         {80, 1.35f, 4.5f, 1.3f},
         {80, 1.35f, 4.5f, 1.3f},
         "ULTIMO"},
        {"more lines",
         " 85 \r\n 1.4 \r\n 3 \r\n 1.2 \r\n junk\r\n",
         {85, 1.4f, 3, 1.2f},
         {85, 1.4f, 3, 1.2f},
         "ULTIMO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(c.file);
        session.run();
        EXPECT_EQ(session.app.setup_copy, c.setup);
        EXPECT_EQ(session.app.active_copy, c.active);
        EXPECT_EQ(session.app.design.name, c.design_name);
    }
}

// The working directory's param.dat, else the user's configuration, else the installed copy:
// the first that exists is read, and only a missing name passes on to the next place.
TEST(FirstScreen, TheParameterFileComesFromTheFirstPlaceThatHasOne) {
    const std::string working = " 81 \r\n 1.2 \r\n 4 \r\n 1.1 \r\n";
    const std::string configured = " 82 \r\n 1.3 \r\n 5.5 \r\n 1.2 \r\n";
    const std::string installed = usual_parameters;
    const design::SetupParameters from_working{81, 1.2f, 4, 1.1f};
    const design::SetupParameters from_configured{82, 1.3f, 5.5f, 1.2f};
    const design::SetupParameters from_installed{80, 1.35f, 4.5f, 1.3f};
    const design::SetupParameters none{0, 0, 0, 0};
    const struct {
        const char* name;
        bool in_working, in_configured, in_installed;
        design::SetupParameters setup;
    } cases[] = {
        {"all three", true, true, true, from_working},
        {"working and configured", true, true, false, from_working},
        {"working and installed", true, false, true, from_working},
        {"working only", true, false, false, from_working},
        {"configured and installed", false, true, true, from_configured},
        {"configured only", false, true, false, from_configured},
        {"installed only", false, false, true, from_installed},
        {"none", false, false, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(c.in_working ? std::optional(working) : std::nullopt);
        const TemporaryDirectory elsewhere;
        const std::filesystem::path configured_file = elsewhere.path() / "config" / "param.dat";
        const std::filesystem::path installed_file = elsewhere.path() / "share" / "param.dat";
        for (const auto& [present, file, bytes] :
             {std::tuple(c.in_configured, configured_file, configured),
              std::tuple(c.in_installed, installed_file, installed)}) {
            std::filesystem::create_directories(file.parent_path());
            if (present) {
                std::ofstream(file, std::ios::binary) << bytes;
            }
        }
        session.app.parameter_fallbacks = {configured_file, installed_file};
        session.run();
        EXPECT_EQ(session.app.setup_copy, c.setup);
        EXPECT_EQ(session.app.design.name, c.setup == none ? "" : "ULTIMO");
    }
}

// A configuration file that exists but cannot be read is the one used: it fails at its first
// value, as a working directory's file would, and the installed copy is not read.
TEST(FirstScreen, AnUnreadableConfigurationFileIsNotPassedOver) {
    Session session(std::nullopt);
    const TemporaryDirectory elsewhere;
    std::filesystem::create_directories(elsewhere.path() / "config" / "param.dat");
    elsewhere.write("param.dat", usual_parameters);
    session.app.parameter_fallbacks = {elsewhere.path() / "config" / "param.dat",
                                       elsewhere.path() / "param.dat"};
    session.run();
    EXPECT_EQ(session.app.setup_copy, (design::SetupParameters{0, 0, 0, 0}));
    EXPECT_EQ(session.app.active_copy, (design::SetupParameters{75, 1.1f, 5, 0}));
    EXPECT_EQ(session.app.design.name, "");
}

// The configuration directory by the XDG rules: XDG_CONFIG_HOME when it is absolute, else
// HOME/.config, else none; the installed copy last.
TEST(FirstScreen, TheFallbacksFollowTheConfigurationRules) {
    using Places = std::vector<std::filesystem::path>;
    const std::filesystem::path share = "/usr/share/trasfo";
    const struct {
        const char* name;
        design::ParameterFileHomes homes;
        Places places;
    } cases[] = {
        {"config home", {"/c", "/h", share}, {"/c/trasfo/param.dat", share / "param.dat"}},
        {"config home unset",
         {std::nullopt, "/h", share},
         {"/h/.config/trasfo/param.dat", share / "param.dat"}},
        {"config home empty",
         {"", "/h", share},
         {"/h/.config/trasfo/param.dat", share / "param.dat"}},
        {"config home relative",
         {"c", "/h", share},
         {"/h/.config/trasfo/param.dat", share / "param.dat"}},
        {"no home", {std::nullopt, std::nullopt, share}, {share / "param.dat"}},
        {"config home without home",
         {"/c", std::nullopt, share},
         {"/c/trasfo/param.dat", share / "param.dat"}},
        {"nothing installed", {std::nullopt, "/h", std::nullopt}, {"/h/.config/trasfo/param.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(design::parameter_file_fallbacks(c.homes), c.places);
    }
}

// trasfo NOME: the design loaded before the first key, as L, NOME and Enter load it; a file
// that cannot be read says why over the first screen, and the default design stays.
TEST(FirstScreen, TheDesignNamedOnTheCommandLineIsLoaded) {
    const std::string design_file =
        " 230 \r\n 11000 \r\n 6.3 \r\n 1 \r\n 2 \r\n 0 \r\n 0 \r\n 2 \r\n 0 \r\n 0 \r\n"
        " 2 \r\n 250 \r\n .06 \r\n 3 \r\n 0 \r\n 0 \r\n 3 \r\n 1.5 \r\nsuper5.dat\r\n";
    const struct {
        const char* name;
        const char* operand;
        const char* shown_name;
        const char* message;  // on row 25 of the first frame
        float primary_voltage;
    } cases[] = {
        {"present", "super5", "SUPER5", "", 230},
        {"other letter case", "SUPER5", "SUPER5", "", 230},
        {"a comma is part of the name", "super,5", "SUPER,5", "", 230},
        {"missing", "nessuno", "ULTIMO",
         "Errore: impossibile leggere nessuno.dat (file inesistente) - premere un tasto", 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.directory.write("super5.dat", design_file);
        session.directory.write("super,5.dat", design_file);
        session.app.start_design = c.operand;
        session.run();
        const console::Screen& first = session.frame(0);
        EXPECT_EQ(text_at(first, 25, 1, static_cast<int>(std::string(c.message).size())),
                  c.message);
        EXPECT_EQ(text_at(first, 1, 58, static_cast<int>(std::string(c.shown_name).size())),
                  c.shown_name);
        EXPECT_EQ(session.app.design.value(design::primary_voltage_field), c.primary_voltage);
        EXPECT_EQ(session.app.design.extra_watts, c.primary_voltage == 230 ? 1.5f : 0);
        if (c.primary_voltage == 220) {
            EXPECT_EQ(text_at(first, 3, 59, 5), " 1072") << "the message over the first screen";
        }
    }
}

TEST(FirstScreen, AnUpperCaseParameterFileServes) {
    Session session(std::nullopt);
    session.directory.write("PARAM.DAT", usual_parameters);
    session.run();
    EXPECT_EQ(session.app.active_copy, (design::SetupParameters{80, 1.35f, 4.5f, 1.3f}));
}

TEST(FirstScreen, AnExistingLastDesignFileIsNotRead) {
    Session session;
    session.directory.write("ultimo.dat", std::string(18, '7') + "\r\n");
    session.run();
    EXPECT_EQ(screen_text(session.frame(0)), first_screen);
}

// How many cells of the form (below the title row) are in the highlight colours.
int highlighted_cells(const console::Screen& screen) {
    int count = 0;
    for (int row = 2; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            count += screen.cell(row, column).colours == Colours{1, 7} ? 1 : 0;
        }
    }
    return count;
}

TEST(MainLoop, UpAndDownMoveTheOneHighlightedValue) {
    Session session;
    for (int i = 0; i < 3; ++i) {
        session.terminal->press(key::down);
    }
    session.terminal->press(key::up);
    for (int i = 0; i < 20; ++i) {
        session.terminal->press(key::down);
    }
    session.run();
    EXPECT_EQ(highlighted_cells(session.frame(0)), 5);  // field 3, "###.#"
    EXPECT_EQ(colours_at(session.frame(1), 8, 26), (Colours{1, 7}));
    EXPECT_EQ(highlighted_cells(session.frame(1)), 6);  // field 4, "##.###"
    EXPECT_EQ(colours_at(session.frame(3), 10, 26), (Colours{1, 7}));
    EXPECT_EQ(highlighted_cells(session.frame(3)), 5);
    EXPECT_EQ(colours_at(session.frame(4), 9, 26), (Colours{1, 7}));
    EXPECT_EQ(highlighted_cells(session.frame(4)), 3);  // field 5, "#.#"
    EXPECT_EQ(colours_at(session.last_frame(), 21, 26), (Colours{1, 7}));
    EXPECT_EQ(highlighted_cells(session.last_frame()), 3);
    EXPECT_EQ(session.app.current_field, 17);
}

TEST(MainLoop, AKeyOutsideTheTableRepaintsTheSameScreen) {
    Session session;
    session.terminal->type_text("x+-1");
    session.terminal->press(0);
    session.run();
    for (std::size_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(screen_text(session.frame(n)), first_screen);
        EXPECT_EQ(colour_map(session.frame(n), form_colours), first_screen_colours);
    }
}

TEST(MainLoop, EditingKeysChangeTheValueAndTheFigures) {
    Session session;
    session.terminal->press(key::keypad_plus);  // 4.0 -> 9.0
    session.terminal->press(key::right);        // 9.1
    session.terminal->press(key::enter);        // secondary 1 cleared
    session.terminal->press(key::page_up);      // 0.5 extra watts
    session.run();
    EXPECT_EQ(text_at(session.frame(1), 7, 26, 5), "  9.0");
    EXPECT_EQ(text_at(session.frame(2), 7, 26, 5), "  9.1");
    EXPECT_EQ(text_at(session.frame(3), 7, 26, 5), "  0.0");
    EXPECT_EQ(text_at(session.frame(3), 8, 26, 6), " 0.000");
    EXPECT_EQ(text_at(session.frame(3), 7, 59, 5), "  0.0");
    EXPECT_EQ(text_at(session.frame(3), 8, 58, 6), " 0.000");
    EXPECT_EQ(text_at(session.frame(4), 22, 65, 2), "WC");
    EXPECT_EQ(colours_at(session.frame(4), 22, 65), (Colours{12, 0}));
    EXPECT_EQ(session.app.design.extra_watts, 0.5f);
}

TEST(MainLoop, HelpRunsTheViewerAndRedrawsTheFormWithTheNameBlackOnCyan) {
    Session session;
    session.terminal->press(key::down);
    session.terminal->press(key::f1);
    session.run();
    EXPECT_EQ(session.terminal->commands, std::vector<std::string>{"lis velcor.dok"});
    const console::Screen& after = session.frame(3);  // frame 2 is shown as the viewer starts
    EXPECT_EQ(text_at(after, 1, 58, 6), "ULTIMO");
    EXPECT_EQ(colours_at(after, 1, 58), (Colours{0, 3}));
    EXPECT_EQ(colours_at(after, 8, 26), (Colours{1, 7}));  // still field 4
    EXPECT_EQ(session.app.current_field, 4);
}

TEST(MainLoop, EscLeavesAClearedScreenInLightGreyOnBlack) {
    Session session;
    session.run();
    const console::Screen& screen = session.console.screen();
    for (int row = 1; row <= console::screen_rows; ++row) {
        EXPECT_EQ(row_text(screen, row), std::string(80, ' '));
        EXPECT_EQ(colours_at(screen, row, 1), (Colours{7, 0}));
    }
}

TEST(MainForm, DesignNamesAreRaisedAndFitOrMoveToTheNextRow) {
    Session session;
    console::Console& console = session.console;
    console.set_text_area(1, 25);
    const struct {
        std::string name;
        int row;
        int column;
        std::string shown;
    } cases[] = {
        {"ultimo", 1, 58, "ULTIMO"},
        {"radio \x8a 5", 1, 58, "RADIO è 5"},
        {std::string(23, 'a'), 1, 58, std::string(23, 'A')},
        {std::string(30, 'b'), 2, 1, std::string(30, 'B')},
    };
    for (const auto& c : cases) {
        form::draw_main_form(console);
        form::draw_design_name(console, c.name);
        const int cells = static_cast<int>(console::utf8_to_cp437(c.shown).size());
        EXPECT_EQ(text_at(console.screen(), c.row, c.column, cells), c.shown);
    }
    EXPECT_EQ(text_at(console.screen(), 1, 58, 23), std::string(23, ' '));
}

}  // namespace
}  // namespace trasfo::testing
