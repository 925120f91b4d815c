#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "session.h"

namespace trasfo::testing {
namespace {

namespace key = console::key;
using console::colour::light_grey;

// 23 December 2026 at noon UTC: the same date in every time zone within eleven hours.
std::chrono::system_clock::time_point sheet_day() {
    return std::chrono::system_clock::from_time_t(1798027200);
}

struct WorkshopSession : Session {
    explicit WorkshopSession(bool option = true, std::string parameters = usual_parameters)
        : Session(std::move(parameters)) {
        app.workshop_enabled = option;
        app.clock = sheet_day;
    }
    // The workshop as it waited for its last key, before the run's closing Esc on the form.
    const console::Screen& workshop_frame() const {
        return terminal->screens.at(terminal->screens.size() - 3);
    }
    void press(std::initializer_list<std::uint8_t> keys) {
        for (std::uint8_t k : keys) {
            terminal->press(k);
        }
    }
};

const ColourLegend workshop_colours = {
    {'b', {0, 1}},  {'t', {0, 7}},  {'h', {1, 7}},  {'g', {2, 0}}, {'W', {15, 0}}, {'C', {3, 0}},
    {'L', {10, 0}}, {'R', {12, 0}}, {'l', {11, 0}}, {'c', {0, 3}}, {'w', {7, 0}},  {'_', {0, 0}},
    {'.', {8, 0}},  {'P', {4, 0}},  {'4', {5, 0}},  {'5', {1, 0}}, {'1', {7, 4}},  {'6', {1, 3}},
};

// The built-in design on its automatic pick, EI 96 with a 32 mm stack: the windings in winding
// order, secondary 3 left out for want of a voltage; on the right the window from the tongue
// outwards: the bobbin wall and the primary (red), AT 4 (magenta), AT 5 (blue), BT 1 (cyan),
// BT 2 (green), the allowance (grey shade) and the free space.
const std::string workshop_screen =
    R"(           Officina: nucleo e avvolgimenti               ULTIMO                 
╔═══ NUCLEO ═══════════════════════════════════════════════════════╤═══════════╗
║ Lamierino EI 96    colonna 32.00 mm  finestra 16.00 x 48.00 mm   │▌█████▌█▒  ║
║ Pacco  32 mm automatico   spessore 0.50 mm  fattore 0.92         │▌█████▌█▒  ║
║ Lamierini   59 ferro  1384 g perdite  3.18 W sezione  9.42 cmq   │▌█████▌█▒  ║
╟▀▀▀ AVVOLGIMENTI, DAL NUCLEO IN FUORI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│▌█████▌█▒  ║
║ Avv.  Volt Spire  Filo Str Spess  Metri Grammi  Ohm70 V car  Diff│▌█████▌█▒  ║
║ Prim 220.0  1072 0.380  10  4.75  159.9  161.3 29.094            │▌█████▌█▒  ║
║ AT 4 320.0  1630 0.150   7  1.69  276.2   43.4  322.4 313.8 -1.9%│▌█████▌█▒  ║
║ AT 5 320.0  1630 0.150   7  1.69  293.5   46.1  342.6 313.1 -2.2%│▌█████▌█▒  ║
║ BT 1   4.0    21 0.700   1  0.95    4.0   13.5  0.212  4.04  1.0%│▌█████▌█▒  ║
║ BT 2   6.3    33 1.200   1  1.46    6.5   65.0  0.118  6.32  0.4%│▌█████▌█▒  ║
║                                                                  │▌█████▌█▒  ║
╟▀▀▀ TOTALI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│▌█████▌█▒  ║
║ Spessore 10.54 x 1.15 = 12.12 mm su 15.00 utili   81%  ci sta    │▌█████▌█▒  ║
║ Ingombro previsto   9.1 cmq (solo filo   3.4)  finestra   7.7 cmq│▌█████▌█▒  ║
║ Perdite: rame  2.81 W  ferro  3.18 W a 10000 gauss               │▌█████▌█▒  ║
║ Filo da comprare, metri con i capi e grammi:                     │▌█████▌█▒  ║
║ 0.380 mm   167.9 m  161.3 g      0.150 mm   598.2 m   89.5 g     │▌█████▌█▒  ║
║ 0.700 mm     4.2 m   13.5 g      1.200 mm     6.8 m   65.0 g     │▌█████▌█▒  ║
║                                                                  │█ rocchetto║
║ A vuoto: AT 4 334.5 AT 5 334.5 BT 1  4.31 BT 2  6.77             │▒ scorta   ║
║                                                                  │           ║
╚══════════════════════════════════════════════════════════════════╧═══════════╝
F2=modulo│Su/Giù lamier.│Sx/Dx pacco│Pag spess.│+- fattore│Home│Invio│F=foglio  
)";

const std::string workshop_screen_colours =
    R"(bbbbbbbbbtttttttttttttttttttttttttttttttttttttttttttttttthhhhhhtttttttttbbbbbbbb
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
ggggggggggggWWWWWWWWgggggggggCCCCCggggggggggggggCCCCCgggCCCCCggggggg1PPP456g.__g
ggggggggWWWggggCCCCCCCCCCCCggggggggggWWWWgggggggggggggWWWWgggggggggg1PPP456g.__g
ggggggggggggCCCCgggggggCCCCCgggggggggggCCCCCgggggggggggCCCCCgggggggg1PPP456g.__g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPP456g.__g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPP456g.__g
ggPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCggggggggggggg1PPP456g.__g
gg4444CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgg1PPP456g.__g
gg5555CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgg1PPP456g.__g
ggCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgg1PPP456g.__g
ggggggCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgg1PPP456g.__g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPP456g.__g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPP456g.__g
gggggggggggCCCCCggggggggggCCCCCgggggggCCCCCgggggggCCCCgggLLLLLLLLLLg1PPP456g.__g
ggggggggggggggggggggCCCCCggggggggggggggggCCCCCggggggggggggCCCCCggggg1PPP456g.__g
ggggggggggggggggCCCCCggggggggggCCCCCgggggCCCCCgggggggggggggggggggggg1PPP456g.__g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPP456g.__g
ggWWWWWggggCCCCCCCgggCCCCCCggggggggWWWWWggggCCCCCCCgggCCCCCCgggggggg1PPP456g.__g
ggWWWWWggggCCCCCCCgggCCCCCCggggggggWWWWWggggCCCCCCCgggCCCCCCgggggggg1PPP456g.__g
ggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwwwwwwwwwwg
ggggggggggg4444CCCCCCg5555CCCCCCgCCCCCCCCCCgggggCCCCCCgggggggggggggg...........g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
)";

TEST(WorkshopScreen, DefaultDesignOnItsAutomaticPick) {
    WorkshopSession session;
    session.press({key::f2});
    session.run();
    EXPECT_EQ(screen_text(session.frame(1)), workshop_screen);
    EXPECT_EQ(colour_map(session.frame(1), workshop_colours), workshop_screen_colours);
}

TEST(WorkshopScreen, WithoutTheOptionF2ChangesNothing) {
    WorkshopSession session(false);
    session.press({key::f2, key::f2});
    session.run();
    for (std::size_t frame = 1; frame <= 2; ++frame) {
        EXPECT_EQ(screen_text(session.frame(frame)), screen_text(session.frame(0)));
        EXPECT_EQ(colour_map(session.frame(frame), workshop_colours),
                  colour_map(session.frame(0), workshop_colours));
    }
    EXPECT_EQ(session.app.design.extra_watts, 0);
}

// Back on the form as after the help: the form and the name drawn anew, the field where it was.
// A changed value shows in the workshop the next time.
TEST(WorkshopScreen, BackOnTheFormAndAgainForTheNewDesign) {
    WorkshopSession session;
    session.press({key::down, key::f2, key::esc, key::up, key::right, key::f2, key::f2});
    session.run();
    EXPECT_EQ(text_at(session.frame(3), 1, 58, 6), "ULTIMO");
    EXPECT_EQ(colours_at(session.frame(3), 1, 58), (console::Colours{0, 3}));
    EXPECT_EQ(text_at(session.frame(3), 3, 2, 20), text_at(session.frame(0), 3, 2, 20));
    EXPECT_EQ(session.app.current_field, 3);
    EXPECT_EQ(text_at(session.frame(6), 11, 2, 17), " BT 1   4.1    21");
}

// Each key steps one setting of the core, within its bounds; the row that shows it.
TEST(WorkshopKeys, StepTheCoreWithinItsBounds) {
    struct Case {
        std::vector<std::uint8_t> keys;
        int row;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{key::up}, 3, " Lamierino EI 105   colonna 35.00 mm"},
        {{key::down}, 3, " Lamierino EI 84    colonna 28.00 mm"},
        {std::vector<std::uint8_t>(15, key::down), 4, " Pacco  63 mm a mano"},
        {std::vector<std::uint8_t>(15, key::up), 3, " Lamierino EI 150   colonna 50.00 mm"},
        {{key::right, key::right}, 4, " Pacco  34 mm a mano"},
        {{key::left}, 5, " Lamierini   58"},
        {{key::page_up}, 4, " Pacco  32 mm a mano       spessore 0.65 mm  fattore 0.92"},
        {{key::page_down, key::page_down},
         4,
         " Pacco  32 mm a mano       spessore 0.35 mm  fattore 0.92"},
        {std::vector<std::uint8_t>(9, key::keypad_plus), 4,
         " Pacco  32 mm a mano       spessore 0.50 mm  fattore 0.97"},
        {std::vector<std::uint8_t>(9, key::keypad_minus), 5, " Lamierini   55"},
        {{key::up, key::home}, 3, " Lamierino EI 96    colonna 32.00 mm"},
    };
    for (const Case& c : cases) {
        WorkshopSession session;
        session.press({key::f2});
        for (std::uint8_t k : c.keys) {
            session.terminal->press(k);
        }
        session.run();
        const console::Screen& shown = session.workshop_frame();
        EXPECT_EQ(text_at(shown, c.row, 1, static_cast<int>(c.shown.size()) + 1), "║" + c.shown)
            << c.shown;
    }
}

// A core chosen by hand stays when the design changes; Home asks for the automatic pick again.
TEST(WorkshopKeys, HandChoiceKeptUntilHome) {
    WorkshopSession session;
    session.press(
        {key::f2, key::up, key::right, key::f2, key::right, key::f2, key::f2, key::f2, key::home});
    session.run();
    EXPECT_EQ(text_at(session.frame(6), 4, 2, 20), " Pacco  30 mm a mano");
    EXPECT_EQ(text_at(session.frame(6), 3, 13, 6), "EI 105");
    EXPECT_EQ(text_at(session.workshop_frame(), 3, 13, 6), "EI 96 ");
    EXPECT_EQ(text_at(session.workshop_frame(), 4, 2, 24), " Pacco  32 mm automatico");
}

// Enter: the radio set's 9.2425 cm2 against EI 96 at 32 mm, 9.4208 cm2: 2.0 W more. At 30 mm
// (8.832 cm2) the core is smaller than the design needs: the extra watts go back to 0.
TEST(WorkshopEnter, SetsTheExtraWattsThatReachTheChosenCore) {
    WorkshopSession session;
    session.press({key::f2, key::enter, key::f2});
    session.run();
    EXPECT_EQ(session.app.design.extra_watts, 2.0f);
    EXPECT_EQ(text_at(session.frame(2), 23, 3, 30), "Watt in più impostati a  2.0 W");
    EXPECT_EQ(colours_at(session.frame(2), 23, 3), (console::Colours{11, 0}));
    // The section now reaches the core's; the core stays as chosen.
    EXPECT_EQ(text_at(session.frame(2), 4, 2, 20), " Pacco  32 mm a mano");
    EXPECT_EQ(text_at(session.frame(3), 22, 65, 2), "WC");

    WorkshopSession smaller;
    smaller.press({key::page_up, key::page_up, key::f2, key::left, key::left, key::enter});
    smaller.run();
    EXPECT_EQ(smaller.app.design.extra_watts, 0);
    EXPECT_EQ(text_at(smaller.workshop_frame(), 23, 3, 64),
              "Nucleo più piccolo di quanto chiede il progetto: watt in più a 0");

    // An efficiency of 250 % leaves a negative consumed power: no section to reach.
    WorkshopSession none(true, " 250 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n");
    none.press({key::page_up, key::f2, key::enter});
    none.run();
    EXPECT_EQ(none.app.design.extra_watts, 0.5f);
    EXPECT_EQ(text_at(none.workshop_frame(), 23, 3, 31), "Sezione non calcolabile (----):");
}

// The sheet of the built-in design on its automatic pick, byte for byte.
const std::string default_sheet = R"(FOGLIO DI AVVOLGIMENTO - ULTIMO
Data 23/12/2026

PROGETTO
  Primario   220 V a 10000 gauss, 50 Hz
  Watt erogati  39.1, consumati  46.9, watt in più  0.0
  Sezione netta   9.2 cmq, spire per volt  4.874, corrente primaria 0.213 A
  Ingombro solo filo   3.4 cmq, ingombro previsto   9.1 cmq

NUCLEO
  Lamierino EI 96: colonna 32.00 mm, finestra 16.00 x 48.00 mm
  Pacco  32 mm, spessore 0.50 mm, fattore di pacco 0.92:   59 lamierini E+I
  Sezione lorda richiesta  10.05 cmq (pacco di  32 mm), del nucleo   9.42 cmq
  Ferro  1384 g, perdite nel ferro  3.18 W (2.30 W/kg a 10000 gauss)

AVVOLGIMENTI, DAL NUCLEO IN FUORI
  Avv.   Volt Spire Nudo mm Smalt. mm Sp/strato Strati Spessore mm Spira mm
  Prim  220.0  1072   0.380     0.410       112     10        4.75    149.2
  AT 4  320.0  1630   0.150     0.170       270      7        1.69    169.4
  AT 5  320.0  1630   0.150     0.170       270      7        1.69    180.1
  BT 1    4.0    21   0.700     0.748        61      1        0.95    188.3
  BT 2    6.3    33   1.200     1.262        36      1        1.46    195.9

  Avv.  Metri Da comprare Grammi Ohm 20°C Ohm 70°C  Cdt V Perdite W
  Prim  159.9       167.9  161.3   24.316   29.094   6.20     1.321
  AT 4  276.2       290.0   43.4  269.456  322.404  11.28     0.395
  AT 5  293.5       308.2   46.1  286.342  342.609  11.99     0.420
  BT 1    4.0         4.2   13.5    0.177    0.212   0.15     0.104
  BT 2    6.5         6.8   65.0    0.099    0.118   0.26     0.571

  Avv. Richiesti V A vuoto V A carico V Diff. %
  AT 4       320.0    334.51     313.81    -1.9
  AT 5       320.0    334.51     313.10    -2.2
  BT 1         4.0      4.31       4.04     1.0
  BT 2         6.3      6.77       6.32     0.4

TOTALI
  Spessore degli avvolgimenti 10.54 mm x 1.15 = 12.12 mm su 15.00 mm utili:  81%
  Verdetto: ci sta
  Perdite: rame  2.81 W, ferro  3.18 W, totale  5.99 W

FILO DA COMPRARE (metri con il 5% in più per i capi, grammi senza)
  0.380 mm    167.9 m    161.3 g
  0.150 mm    598.2 m     89.5 g
  0.700 mm      4.2 m     13.5 g
  1.200 mm      6.8 m     65.0 g

FINESTRA IN SEZIONE, IN SCALA (a sinistra il nucleo)
  ┌──────────────────────┐
  │#PPPPPPP44555122..    │   # rocchetto
  │#PPPPPPP44555122..    │   P primario
  │#PPPPPPP44555122..    │   4 AT 4
  │#PPPPPPP44555122..    │   5 AT 5
  │#PPPPPPP44555122..    │   1 BT 1
  │#PPPPPPP44555122..    │   2 BT 2
  │#PPPPPPP44555122..    │   . scorta per la bombatura
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  │#PPPPPPP44555122..    │
  └──────────────────────┘
)";

TEST(WindingSheet, WrittenByteForByteUnderTheDesignName) {
    WorkshopSession session;
    session.press({key::f2, key::f, key::enter});
    session.run();
    const std::string written = session.directory.read("ULTIMO-avvolgimenti.txt");
    EXPECT_EQ(written, default_sheet);
    EXPECT_EQ(written.find('\r'), std::string::npos);
    EXPECT_EQ(text_at(session.workshop_frame(), 23, 3, 39),
              "Foglio scritto: ULTIMO-avvolgimenti.txt");
}

TEST(WindingSheet, NamedFromTheAnswerAndItsFailureReported) {
    WorkshopSession session;
    session.press({key::f2, key::f});
    session.terminal->type_text("radio\r");
    std::filesystem::create_directory(session.directory.path() / "blocco-avvolgimenti.txt");
    session.press({key::f});
    session.terminal->type_text("blocco\r");
    session.press({key::enter});  // the key the failure waits for
    session.run();
    std::string renamed = default_sheet;
    renamed.replace(renamed.find("ULTIMO"), 6, "radio");
    EXPECT_EQ(session.directory.read("radio-avvolgimenti.txt"), renamed);
    const auto failure = std::find_if(
        session.terminal->screens.begin(), session.terminal->screens.end(),
        [](const console::Screen& s) { return text_at(s, 25, 1, 20) == "Errore: impossibile "; });
    ASSERT_NE(failure, session.terminal->screens.end());
    EXPECT_EQ(row_text(*failure, 25),
              "Errore: impossibile scrivere ...lgimenti.txt (è una cartella) - premere un tasto");
    EXPECT_EQ(text_at(session.workshop_frame(), 2, 1, 12), "╔═══ NUCLEO ");
}

// The sheet's prompt shows only what is typed, and Esc on an empty entry gives it up.
TEST(WindingSheet, ThePromptClearsItsRowAndEscGivesItUp) {
    WorkshopSession session;
    session.press({key::f2, key::f});
    session.terminal->type_text("x");
    session.press({key::esc, key::esc, key::f2});
    session.run();
    EXPECT_EQ(text_at(session.frame(3), 23, 2, 31), "foglio avvolgimenti su file: x ");
    EXPECT_EQ(text_at(session.frame(3), 23, 32, 49), std::string(49, ' '));
    EXPECT_EQ(text_at(session.frame(5), 23, 3, 9), "annullato");
    EXPECT_FALSE(std::filesystem::exists(session.directory.path() / "ULTIMO-avvolgimenti.txt"));
    EXPECT_FALSE(std::filesystem::exists(session.directory.path() / "x-avvolgimenti.txt"));
}

}  // namespace
}  // namespace trasfo::testing
