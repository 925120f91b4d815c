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
    void press(const std::vector<std::uint8_t>& keys) {
        for (std::uint8_t k : keys) {
            terminal->press(k);
        }
    }
};

const ColourLegend workshop_colours = {
    {'b', {0, 1}},  {'t', {0, 7}},  {'h', {1, 7}},  {'g', {2, 0}},  {'W', {15, 0}}, {'C', {3, 0}},
    {'L', {10, 0}}, {'R', {12, 0}}, {'l', {11, 0}}, {'c', {0, 3}},  {'w', {7, 0}},  {'_', {0, 0}},
    {'.', {8, 0}},  {'P', {4, 0}},  {'4', {5, 0}},  {'5', {1, 0}},  {'1', {7, 4}},  {'6', {1, 3}},
    {'7', {4, 5}},  {'8', {3, 2}},  {'9', {8, 2}},  {'Y', {14, 0}}, {'m', {5, 1}},  {'n', {1, 7}},
    {'o', {7, 2}},  {'p', {8, 7}},  {'q', {4, 6}},  {'r', {5, 3}},  {'s', {7, 5}},  {'A', {15, 4}},
    {'B', {15, 1}}, {'D', {15, 5}}, {'F', {15, 6}}, {'G', {5, 6}},  {'H', {6, 0}},  {'I', {6, 1}},
    {'J', {7, 6}},
};

// The built-in design on its automatic pick, EI 96 with a 32 mm stack: the windings in winding
// order, secondary 3 left out for want of a voltage; on the right the window from the tongue
// outwards: the bobbin wall and the primary (red), AT 4 (magenta), AT 5 (brown), BT 1 (blue),
// BT 2 (brown), the allowance (grey shade) and the free space; the two rows on top carry each
// band's mark, and the legend under it names the bands that are not windings.
// The rectifier's heater is on BT 1, so AT 5 and BT 1 carry 0.30 mm of paper after them: BT 1's
// turn lies at r = 10.074 mm, 0.21534 ohm at 70 C, BT 2's at 11.329 mm, 0.11989 ohm. The
// secondaries' copper takes 0.402267 + 0.425993 + 0.105515 + 0.580273 = 1.514049 W; the primary
// carries (39.06 + 1.514049 + 3.0739) / 220 = 0.198401 A, then with its 1.158726 W at 29.4367
// ohm 0.203667 A: a drop of 5.99527 V, 1.221037 W, 2.73509 W of copper in all. At full load AT 4
// 334.5149 - 11.4934 - 5.99527 x 1630 / 1072 = 313.9056 V (-1.90 %), AT 5 313.2277 V (-2.12 %),
// BT 1 4.0415 V (+1.04 %), BT 2 6.3241 V (+0.38 %).
const std::string workshop_screen =
    R"(           Officina: nucleo e avvolgimenti               ULTIMO                 
╔═══ NUCLEO ═══════════════════════════════════════════════════════╤═══════════╗
║ Lamierino EI 96     colonna 32.00 mm finestra 16.00 x 48.00 mm   │#PPP=45==. ║
║ Pacco  32 mm automatico  M530-50A da 0.50 mm  fattore 0.92       │PPPP4512.  ║
║ Lamierini   59 ferro  1384 g perdite  3.07 W sezione  9.42 cmq   │▌███▌▌▌▌▐▌ ║
╟▀▀▀ AVVOLGIMENTI, DAL NUCLEO IN FUORI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│▌███▌▌▌▌▐▌ ║
║ Avv.    Volt Spire  Filo Str Spess Metri  Ohm20 Ohm70 V car  Diff│▌███▌▌▌▌▐▌ ║
║ Prim   220.0  1072 0.380  11  5.31   162  24.60 29.44            │▌███▌▌▌▌▐▌ ║
║ AT 4   320.0  1630 0.150   7  1.57   281  274.5 328.4 313.9 -1.9%│▌███▌▌▌▌▐▌ ║
║ AT 5   320.0  1630 0.150   7  1.67   298  290.6 347.7 313.2 -2.1%│▌███▌▌▌▌▐▌ ║
║ BT 1     4.0    21 0.700   1  1.05     4  0.180 0.215  4.04  1.0%│▌███▌▌▌▌▐▌ ║
║ BT 2     6.3    33 1.200   1  1.46     7  0.100 0.120  6.32  0.4%│▌███▌▌▌▌▐▌ ║
║                                                                  │▌███▌▌▌▌▐▌ ║
║                                                                  │▌███▌▌▌▌▐▌ ║
║                                                                  │▌███▌▌▌▌▐▌ ║
║                                                                  │▌███▌▌▌▌▐▌ ║
╟▀▀▀ TOTALI; FILO DA COMPRARE, METRI CON I CAPI E GRAMMI ▀▀▀▀▀▀▀▀▀▀│▌███▌▌▌▌▐▌ ║
║ Spessore 11.06 su 13.04 mm (15.00/1.15)  84.8% ci sta            │▌███▌▌▌▌▐▌ ║
║ Perdite: rame  2.74 W  ferro  3.07 W a  9811 gauss nel nucleo    │# rocchetto║
║ 0.380  169.9m  171.3g 0.150  608.2m   95.5g 0.700    4.2m   14.4g│= isolanti ║
║ 1.200    6.9m   69.4g                                            │S schermo  ║
║ A vuoto: AT 4 334.5 AT 5 334.5 BT 1  4.31 BT 2  6.77             │. scorta   ║
║                                                                  │           ║
╚ P no ═ C no ═ R BT 1 ═ E no ═ T calcolo ═════════════════════════╧═══════════╝
F2=modulo│Frecce Pag +-│G│Home│Invio│Canc│N│F=foglio│P=prese│C│R=rad│E│T=spire  
)";

const std::string workshop_screen_colours =
    R"(bbbbbbbbbtttttttttttttttttttttttttttttttttttttttttttttttthhhhhhtttttttttbbbbbbbb
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
ggggggggggggWWWWWWWWWgggggggggCCCCCgggggggggggggCCCCCgggCCCCCgggggggtAAAtDFtt._g
ggggggggWWWggggCCCCCCCCCCCCWWWWWWWWggggWWWWgggggggggggggWWWWggggggggAAAADFBF.__g
ggggggggggggCCCCgggggggCCCCCgggggggggggCCCCCgggggggggggCCCCCgggggggg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
ggPPPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCggggggggggggg1PPPsGIJp._g
gg444444CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPsGIJp._g
ggHHHHHHCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPsGIJp._g
gg555555CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPsGIJp._g
ggHHHHHHCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPsGIJp._g
gggggggggggCCCCCggggCCCCCgggggCCCCCgggggggCCCCCggLLLLLLLLLLLLLLLLLgg1PPPsGIJp._g
ggggggggggggggggCCCCCggggggggggCCCCCgggggCCCCCggggggggggggggggggggggtwwwwwwwwwwg
ggWWWWWgCCCCCCggCCCCCCggWWWWWgCCCCCCggCCCCCCggWWWWWgCCCCCCggCCCCCCggtwwwwwwwwwgg
ggWWWWWgCCCCCCggCCCCCCggggggggggggggggggggggggggggggggggggggggggggggFHHHHHHHHggg
ggggggggggg4444CCCCCCgHHHHCCCCCCg5555CCCCCCgHHHHCCCCCCgggggggggggggg........gggg
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgggggggggggggggggggggggggggggggggggggg
ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccbb
)";

TEST(WorkshopScreen, DefaultDesignOnItsAutomaticPick) {
    WorkshopSession session;
    session.press({key::f2});
    session.run();
    EXPECT_EQ(screen_text(session.frame(1)), workshop_screen);
    EXPECT_EQ(colour_map(session.frame(1), workshop_colours), workshop_screen_colours);
}

// P, C and E on the built-in design, R on BT 1 as it starts: the universal primary's five
// sections from the core outwards, each named by its tap, with the turns and resistance from
// the start up to it; AT 4+5 on two rows, the inner half up to the centre tap and the outer
// half up to the finish; the bottom edge says what is on. The build no longer fits EI 96: the
// automatic pick takes EI 105. Seven sizes of wire, five shown.
const std::string tapped_screen =
    R"(           Officina: nucleo e avvolgimenti               ULTIMO                 
╔═══ NUCLEO ═══════════════════════════════════════════════════════╤═══════════╗
║ Lamierino EI 105    colonna 35.00 mm finestra 17.50 x 52.50 mm   │#PPPPPAA==.║
║ Pacco  29 mm automatico  M530-50A da 0.50 mm  fattore 0.92       │PPPPPSA12. ║
║ Lamierini   54 ferro  1500 g perdite  3.39 W sezione  9.34 cmq   │▌████▌█▌▌▐▌║
╟▀▀▀ AVVOLGIMENTI, DAL NUCLEO IN FUORI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│▌████▌█▌▌▐▌║
║ Avv.    Volt Spire  Filo Str Spess Metri  Ohm20 Ohm70 V car  Diff│▌████▌█▌▌▐▌║
║ P 110  110.0   536 0.550   7  4.70    80  5.798 6.937            │▌████▌█▌▌▐▌║
║ P 125  125.0   609 0.500   1  0.62    12  6.861 8.209            │▌████▌█▌▌▐▌║
║ P 140  140.0   682 0.500   1  0.62    12  7.948 9.510            │▌████▌█▌▌▐▌║
║ P 160  160.0   780 0.450   1  0.54    17  9.790 11.71            │▌████▌█▌▌▐▌║
║ P 220  220.0  1072 0.380   3  1.93    53  17.83 21.33            │▌████▌█▌▌▐▌║
║ AT 4+5 320.0  1630 0.150  13  2.87   311  303.8 363.5 315.2 -1.5%│▌████▌█▌▌▐▌║
║   2ª ½ 320.0  3260 0.150             324  316.3 378.5 314.6 -1.7%│▌████▌█▌▌▐▌║
║ BT 1     4.0    21 0.700   1  1.05     4  0.196 0.235  4.06  1.5%│▌████▌█▌▌▐▌║
║ BT 2     6.3    33 1.200   1  1.46     7  0.109 0.130  6.35  0.8%│▌████▌█▌▌▐▌║
╟▀▀▀ TOTALI; FILO DA COMPRARE, METRI CON I CAPI E GRAMMI ▀▀▀▀▀▀▀▀▀▀│▌████▌█▌▌▐▌║
║ Spessore 13.79 su 14.35 mm (16.50/1.15)  96.2% ci sta, al limite │▌████▌█▌▌▐▌║
║ Perdite: rame  2.54 W  ferro  3.39 W a  9898 gauss nel nucleo    │# rocchetto║
║ 0.550   83.9m  177.2g 0.500   25.7m   44.9g 0.450   17.8m   25.2g│= isolanti ║
║ 0.380   55.5m   56.0g 0.150  667.4m  104.8g altre misure: foglio │S schermo  ║
║ A vuoto: AT 4+5 334.5 BT 1  4.31 BT 2  6.77                      │. scorta   ║
║                                                                  │           ║
╚ P 110-125-140-160-220 ═ C AT 4+5 ═ R BT 1 ═ E schermo ═ T calcolo ═══════════╝
F2=modulo│Frecce Pag +-│G│Home│Invio│Canc│N│F=foglio│P=prese│C│R=rad│E│T=spire  
)";

const std::string tapped_screen_colours =
    R"(bbbbbbbbbtttttttttttttttttttttttttttttttttttttttttttttttthhhhhhtttttttttbbbbbbbb
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
ggggggggggggWWWWWWWWWgggggggggCCCCCgggggggggggggCCCCCgggCCCCCgggggggtAAAAADDtt.g
ggggggggWWWggggCCCCCCCCCCCCWWWWWWWWggggWWWWgggggggggggggWWWWggggggggAAAAAFDBF._g
ggggggggggggCCCCgggggggCCCCCgggggggggggCCCCCgggggggggggCCCCCgggggggg1PPPPq4mJp.g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPPq4mJp.g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPPq4mJp.g
ggPPPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCggggggggggggg1PPPPq4mJp.g
ggPPPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCggggggggggggg1PPPPq4mJp.g
ggPPPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCggggggggggggg1PPPPq4mJp.g
ggPPPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCggggggggggggg1PPPPq4mJp.g
ggPPPPPPCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCggggggggggggg1PPPPq4mJp.g
gg444444CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPPq4mJp.g
gg444444CCCCCCCCCCCCCCCCCCggggggggggCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPPq4mJp.g
gg555555CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPPq4mJp.g
ggHHHHHHCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCgCCCCCCCCCCCCCCCCCCCCCCCgg1PPPPq4mJp.g
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg1PPPPq4mJp.g
gggggggggggCCCCCggggCCCCCgggggCCCCCgggggggCCCCCggYYYYYYYYYYYYYYYYYgg1PPPPq4mJp.g
ggggggggggggggggCCCCCggggggggggCCCCCgggggCCCCCggggggggggggggggggggggtwwwwwwwwwwg
ggWWWWWgCCCCCCggCCCCCCggWWWWWgCCCCCCggCCCCCCggWWWWWgCCCCCCggCCCCCCggtwwwwwwwwwgg
ggWWWWWgCCCCCCggCCCCCCggWWWWWgCCCCCCggCCCCCCggggggggggggggggggggggggFHHHHHHHHggg
ggggggggggg444444CCCCCCg5555CCCCCCgHHHHCCCCCCggggggggggggggggggggggg........gggg
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgggggggggggg
ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccbb
)";

TEST(WorkshopScreen, TappedPrimaryCentreTappedHtHeaterAndScreen) {
    WorkshopSession session;
    session.press({key::f2, key::p, key::c, key::e});
    session.run();
    EXPECT_EQ(screen_text(session.workshop_frame()), tapped_screen);
    EXPECT_EQ(colour_map(session.workshop_frame(), workshop_colours), tapped_screen_colours);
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
    EXPECT_EQ(text_at(session.frame(6), 11, 2, 19), " BT 1     4.1    21");
}

// Each key steps one setting of the core, within its bounds; the row that shows it.
TEST(WorkshopKeys, StepTheCoreWithinItsBounds) {
    struct Case {
        std::vector<std::uint8_t> keys;
        int row;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{key::up}, 3, " Lamierino EI 105    colonna 35.00 mm"},
        {{key::down}, 3, " Lamierino EI 84     colonna 28.00 mm"},
        {std::vector<std::uint8_t>(15, key::down), 4, " Pacco  63 mm a mano"},
        {std::vector<std::uint8_t>(15, key::up), 3, " Lamierino EI 150    colonna 50.00 mm"},
        {{key::right, key::right}, 4, " Pacco  34 mm a mano"},
        {{key::left}, 5, " Lamierini   58"},
        {{key::page_up}, 4, " Pacco  32 mm a mano      M530-50A da 0.65 mm  fattore 0.92"},
        {{key::page_down, key::page_down},
         4,
         " Pacco  32 mm a mano      M530-50A da 0.35 mm  fattore 0.92"},
        {std::vector<std::uint8_t>(9, key::keypad_plus), 4,
         " Pacco  32 mm a mano      M530-50A da 0.50 mm  fattore 0.97"},
        {std::vector<std::uint8_t>(9, key::keypad_minus), 5, " Lamierini   55"},
        {{key::up, key::home}, 3, " Lamierino EI 96     colonna 32.00 mm"},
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

// G steps the steel round its three grades, PgUp and PgDn the thickness; the iron loss follows.
// The radio set's EI 96 at 32 mm carries 10000 x 9.24252 / 9.4208 = 9810.8 gauss; 1383.73 g of
// iron. M530-50A: 1.47 + 0.9054 x (2.30 - 1.47) = 2.2215 W/kg, 3.07 W. M400-50A: the shape scaled
// by 1.70 / 2.30, 1.6420 W/kg, 2.27 W; M800-50A by 3.60 / 2.30, 3.4771 W/kg, 4.81 W. At 0.65 mm
// the eddy-current part, 0.4604 x 0.98108^2 = 0.4431 W/kg at 0.50 mm, grows by 0.69 of itself:
// 2.5273 W/kg, 3.50 W; at 0.35 mm it shrinks by 0.51: 1.9955 W/kg, 2.76 W.
TEST(WorkshopKeys, SteelGradeAndThicknessSetTheIronLoss) {
    struct Case {
        std::vector<std::uint8_t> keys;
        std::string grade, loss;
    };
    const std::vector<Case> cases = {
        {{}, "M530-50A", " 3.07"},
        {{key::g}, "M400-50A", " 2.27"},
        {{key::g, key::g}, "M800-50A", " 4.81"},
        {{key::g, key::g, key::g}, "M530-50A", " 3.07"},
        {{key::page_up}, "M530-50A", " 3.50"},
        {{key::page_down}, "M530-50A", " 2.76"},
        {{key::page_up, key::g, key::g}, "M800-50A", " 5.52"},
    };
    for (const Case& c : cases) {
        WorkshopSession session;
        session.press({key::f2});
        session.press(c.keys);
        session.run();
        const console::Screen& shown = session.workshop_frame();
        EXPECT_EQ(text_at(shown, 4, 28, 8), c.grade) << c.grade << c.loss;
        EXPECT_EQ(text_at(shown, 19, 32, 5), c.loss) << c.grade << c.loss;
        EXPECT_EQ(text_at(shown, 5, 40, 5), c.loss) << c.grade << c.loss;
    }
}

// A core in hand smaller than the design: EI 96 at 30 mm has 8.832 cm2 for the design's 9.24252,
// 10000 x 9.24252 / 8.832 = 10464.8 gauss, 4.6 % over the form's: in the warning colour, and the
// message row says so while no key has anything to say.
TEST(WorkshopScreen, ACoreSmallerThanTheDesignIsFlagged) {
    WorkshopSession session;
    session.press({key::f2, key::left, key::left});
    session.run();
    const console::Screen& shown = session.workshop_frame();
    EXPECT_EQ(text_at(shown, 19, 42, 5), "10465");
    EXPECT_EQ(colours_at(shown, 19, 42), (console::Colours{12, 0}));
    EXPECT_EQ(text_at(shown, 23, 3, 60),
              "Nucleo più piccolo del progetto: 10465 gauss invece di 10000");
    EXPECT_EQ(colours_at(shown, 23, 3), (console::Colours{12, 0}));
    // One millimetre less than the pick, 31 mm, is 9.1264 cm2: 1.3 % over, within the 2 %.
    WorkshopSession close;
    close.press({key::f2, key::left});
    close.run();
    EXPECT_EQ(text_at(close.workshop_frame(), 19, 42, 5), "10127");
    EXPECT_EQ(colours_at(close.workshop_frame(), 19, 42), (console::Colours{3, 0}));
    EXPECT_EQ(text_at(close.workshop_frame(), 23, 3, 60), std::string(60, ' '));
}

// Canc puts back the extra watts as they were before the last Enter, once: Enter at 32 mm sets
// 2.0 W, at 40 mm (11.776 cm2) more; Canc gives back the 2.0 W, a second Canc does nothing.
TEST(WorkshopKeys, CancUndoesTheLastEnterOnce) {
    WorkshopSession session;
    session.press({key::f2, key::enter});
    session.press(std::vector<std::uint8_t>(8, key::right));
    session.press({key::enter, key::del, key::del, key::f2});
    session.run();
    EXPECT_EQ(session.app.design.extra_watts, 2.0f);
    constexpr int first_canc = 1 + 1 + 8 + 1 + 1;  // the frame after it
    EXPECT_EQ(text_at(session.frame(first_canc), 23, 3, 37),
              "Watt in più rimessi com'erano:  2.0 W");
    EXPECT_EQ(text_at(session.frame(first_canc + 1), 23, 3, 36), std::string(36, ' '));

    WorkshopSession nothing_to_undo;
    nothing_to_undo.press({key::f2, key::del, key::f2});
    nothing_to_undo.run();
    EXPECT_EQ(nothing_to_undo.app.design.extra_watts, 0.0f);
}

// P steps through the tap sets that hold the primary's voltage, then back to none; C joins AT 4
// and AT 5 and parts them again; R moves the rectifier's heater over the BT windings in use; E
// adds the screen; T fits the turns to the voltage at load. What cannot be done, or no longer
// matches the form, is said on the outcome row; the bottom edge says what is on.
TEST(WorkshopKeys, TapSetsAndTheJoinWithTheirMessages) {
    const auto repeated = [](int times, std::uint8_t k) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(times), k);
    };
    const auto joined = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::uint8_t> to_primary = {key::up, key::up};
    const std::vector<std::uint8_t> to_at5_voltage = repeated(12, key::down);
    // 220 V down to 125 V, and to 200 V, in steps of 5 V.
    const std::vector<std::uint8_t> at_125 = joined(to_primary, repeated(19, key::keypad_minus));
    const std::vector<std::uint8_t> at_200 = joined(to_primary, repeated(4, key::keypad_minus));
    struct Case {
        std::vector<std::uint8_t> keys;
        int row;
        std::string shown;
    };
    const std::string rest = " ═ R BT 1 ═ E no ═ T calcolo ";
    const std::vector<Case> cases = {
        {{key::f2}, 24, " P no ═ C no" + rest},
        {{key::f2, key::p}, 24, " P 110-125-140-160-220 ═ C no" + rest},
        {{key::f2, key::p, key::p}, 24, " P 110-125-160-220 ═ C no" + rest},
        {{key::f2, key::p, key::p, key::p, key::p}, 24, " P 110-220 ═ C no" + rest},
        {{key::f2, key::p, key::p, key::p, key::p, key::p}, 24, " P no ═ C no" + rest},
        {joined(at_125, {key::f2, key::p, key::p, key::p}), 24, " P 125-160-220 ═ C no" + rest},
        // 110-220, 115-230 and 120-240 do not hold 125 V: after 125-160-220 comes none.
        {joined(at_125, {key::f2, key::p, key::p, key::p, key::p}), 24, " P no ═ C no" + rest},
        {joined(at_200, {key::f2, key::p}), 23,
         "Nessuna serie di prese contiene i 200 V del primario"},
        {joined(at_200, {key::f2, key::p}), 24, " P no ═ C no" + rest},
        {joined(joined(to_primary, {key::f2, key::p, key::esc}),
                {key::keypad_plus, key::keypad_plus, key::f2}),
         23, "Le prese non contengono più i 230 V del primario"},
        {{key::f2, key::c}, 24, " P no ═ C AT 4+5" + rest},
        {{key::f2, key::c, key::c}, 24, " P no ═ C no" + rest},
        {joined(to_at5_voltage, {key::keypad_minus, key::f2, key::c}), 23,
         "AT 4+5: AT 4 e AT 5 hanno tensioni diverse"},
        {joined(joined({key::f2, key::c, key::esc}, to_at5_voltage), {key::keypad_minus, key::f2}),
         23, "AT 4 e AT 5 non sono più uguali: avvolti di nuovo separati"},
        // R from BT 1 to BT 2, past BT 3 that is not in use, to none and round again.
        {{key::f2, key::r}, 24, " P no ═ C no ═ R BT 2 ═ E no ═ T calcolo "},
        {{key::f2, key::r, key::r}, 24, " P no ═ C no ═ R no ═ E no ═ T calcolo "},
        {{key::f2, key::r, key::r, key::r}, 24, " P no ═ C no" + rest},
        {{key::f2, key::e}, 24, " P no ═ C no ═ R BT 1 ═ E schermo ═ T calcolo "},
        {{key::f2, key::t}, 24, " P no ═ C no ═ R BT 1 ═ E no ═ T carico "},
        {{key::f2, key::t, key::t}, 24, " P no ═ C no" + rest},
        {{key::f2, key::e, key::e}, 24, " P no ═ C no" + rest},
        // BT 1 cleared on the form (Enter): the heater has no winding left.
        {{key::f2, key::esc, key::enter, key::f2},
         23,
         "Il BT della raddrizzatrice non è più in uso: R a nessuno"},
        {{key::f2, key::esc, key::enter, key::f2}, 24, " P no ═ C no ═ R no ═ E no ═ T calcolo "},
    };
    for (const Case& c : cases) {
        WorkshopSession session;
        for (std::uint8_t k : c.keys) {
            session.terminal->press(k);
        }
        session.run();
        const int column = c.row == 24 ? 2 : 3;
        const auto length = static_cast<int>(console::utf8_to_cp437(c.shown).size());
        EXPECT_EQ(text_at(session.workshop_frame(), c.row, column, length), c.shown)
            << c.keys.size() << " keys";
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
  (regole di massima della maschera: decide il conto strato per strato)

NUCLEO
  Lamierino EI 96: colonna 32.00 mm, finestra 16.00 x 48.00 mm
  Pacco  32 mm, spessore 0.50 mm, fattore di pacco 0.92:   59 lamierini E+I
  Sezione lorda richiesta  10.05 cmq (pacco di  32 mm), del nucleo   9.42 cmq
  Ferro  1384 g di M530-50A: perdite  3.07 W (2.22 W/kg a  9811 gauss, 50 Hz)

AL BANCO, PASSO PER PASSO
  Rocchetto: pareti 1.00 mm; finestra 16.00 x 48.00 mm, 46.00 mm fra le pareti
  Ogni avvolgimento comincia dal lato A; gli strati vanno da un lato all'altro.
  AWG e SWG: la misura più vicina al filo nudo; con - quando è più sottile.

   1. Prim, 220.0 V:  1072 spire di filo 0.380 mm (smaltato 0.410)
     AWG 27-, SWG 28-; spira media  151.0 mm
      106 spire per strato,  11 strati, l'ultimo di   12 spire
     carta da 0.05 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato  11, spira   12 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (fra la rete e i secondari)

   2. AT 4, 320.0 V:  1630 spire di filo 0.150 mm (smaltato 0.170)
     AWG 35-, SWG 38; spira media  172.6 mm
      234 spire per strato,   7 strati, l'ultimo di  226 spire
     carta da 0.03 mm fra gli strati; 2.0 mm liberi a ogni capo dello strato
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   7, spira  226 dal lato A
     poi 2 strati di carta da 0.10 mm

   3. AT 5, 320.0 V:  1630 spire di filo 0.150 mm (smaltato 0.170)
     AWG 35-, SWG 38; spira media  182.8 mm
      234 spire per strato,   7 strati, l'ultimo di  226 spire
     carta da 0.03 mm fra gli strati; 2.0 mm liberi a ogni capo dello strato
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   7, spira  226 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (il filamento della raddrizzatrice sta all'alta tensione)

   4. BT 1,   4.0 V:    21 spire di filo 0.700 mm (smaltato 0.748)
     AWG 21, SWG 22; spira media  191.3 mm
       58 spire per strato,   1 strati, l'ultimo di   21 spire
     carta da 0.08 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   1, spira   21 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (il filamento della raddrizzatrice sta all'alta tensione)

   5. BT 2,   6.3 V:    33 spire di filo 1.200 mm (smaltato 1.262)
     AWG 17-, SWG 18; spira media  199.2 mm
       34 spire per strato,   1 strati, l'ultimo di   33 spire
     carta da 0.12 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   1, spira   33 dal lato A
     poi la fasciatura esterna: 2 strati di carta da 0.10 mm

AVVOLGIMENTI, DAL NUCLEO IN FUORI
  Avv.   Volt Spire Nudo mm Smalt. mm Sp/strato Strati Spessore mm Spira media
  Prim  220.0  1072   0.380     0.410       106     11        5.31       151.0
  AT 4  320.0  1630   0.150     0.170       234      7        1.57       172.6
  AT 5  320.0  1630   0.150     0.170       234      7        1.67       182.8
  BT 1    4.0    21   0.700     0.748        58      1        1.05       191.3
  BT 2    6.3    33   1.200     1.262        34      1        1.46       199.2

  Avv.  Metri Da comprare Grammi Ohm 20°C Ohm 70°C  Cdt V Perdite W
  Prim  161.8       169.9  163.2   24.602   29.437   6.00     1.221
  AT 4  281.3       295.4   44.2  274.452  328.382  11.49     0.402
  AT 5  297.9       312.8   46.8  290.639  347.750  12.17     0.426
  BT 1    4.0         4.2   13.7    0.180    0.215   0.15     0.106
  BT 2    6.6         6.9   66.1    0.100    0.120   0.26     0.580

  Spire del calcolo.
  Avv. Spire Calcolo Richiesti V A vuoto V A carico V Diff. %
  AT 4  1630    1630       320.0    334.51     313.91    -1.9
  AT 5  1630    1630       320.0    334.51     313.23    -2.1
  BT 1    21      21         4.0      4.31       4.04     1.0
  BT 2    33      33         6.3      6.77       6.32     0.4

TOTALI
  Spessore 11.06 mm su 13.04 mm ammessi (15.00 mm utili / 1.15): 84.8%
  Verdetto: ci sta
  Perdite: rame  2.74 W, ferro  3.07 W, totale  5.81 W

FILO DA COMPRARE (metri e grammi con il 5% in più per i capi)
  0.380 mm    169.9 m    171.3 g
  0.150 mm    608.2 m     95.5 g
  0.700 mm      4.2 m     14.4 g
  1.200 mm      6.9 m     69.4 g

FINESTRA IN SEZIONE, IN SCALA (a sinistra il nucleo)
  ┌──────────────────────┐
  │#PPPPPPP=44551=2=..   │   # rocchetto
  │#PPPPPPP=44551=2=..   │   P primario
  │#PPPPPPP=44551=2=..   │   4 AT 4
  │#PPPPPPP=44551=2=..   │   5 AT 5
  │#PPPPPPP=44551=2=..   │   1 BT 1
  │#PPPPPPP=44551=2=..   │   2 BT 2
  │#PPPPPPP=44551=2=..   │   = isolamento fra gli avvolgimenti
  │#PPPPPPP=44551=2=..   │   . scorta per la bombatura
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
  │#PPPPPPP=44551=2=..   │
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

// The same design with P, C and E on and R on BT 1: the bench steps with the taps, the centre tap,
// the insulation and the screen; the sections and the halves. The primary carries the current
// that flows: the halves lose 0.035^2 x (363.467 + 378.482) = 0.908888 W, BT 1 (r = 12.806 mm,
// 0.234656 ohm) 0.114981 W, BT 2 (r = 14.061 mm, 0.130222 ohm) 0.630274 W; the iron 1500.15 g
// x 2.257566 W/kg = 3.386688 W. (39.06 + 1.654143 + 3.386688) / 220 = 0.200458 A, then with
// 0.857155 W at 21.331 ohm 0.2043545 A: a drop of 4.35909 V on the 220 V tap, 1.41761 V and
// 0.289693 W in P 110 (6.937 ohm), 0.26 V and 0.053120 W in P 125, 0.27 V and 0.054331 W in P
// 140, 0.45 V and 0.091998 W in P 160, 1.97 V and 0.401616 W in P 220; copper 2.544942 W, with
// the iron 5.93 W. At full load the inner half 334.5149 - 12.72135 - 4.35909 x 1630 / 1072 =
// 315.1655 V (-1.51 %), the outer 314.6399 V (-1.68 %), BT 1 4.309701 - 0.164259 - 0.085398 =
// 4.06004 V (+1.50 %), BT 2 6.772388 - 0.286489 - 0.134196 = 6.35170 V (+0.82 %).
const std::string tapped_sheet = R"(FOGLIO DI AVVOLGIMENTO - ULTIMO
Data 23/12/2026

PROGETTO
  Primario   220 V a 10000 gauss, 50 Hz
  Watt erogati  39.1, consumati  46.9, watt in più  0.0
  Sezione netta   9.2 cmq, spire per volt  4.874, corrente primaria 0.213 A
  Ingombro solo filo   3.4 cmq, ingombro previsto   9.1 cmq
  (regole di massima della maschera: decide il conto strato per strato)

NUCLEO
  Lamierino EI 105: colonna 35.00 mm, finestra 17.50 x 52.50 mm
  Pacco  29 mm, spessore 0.50 mm, fattore di pacco 0.92:   54 lamierini E+I
  Sezione lorda richiesta  10.05 cmq (pacco di  29 mm), del nucleo   9.34 cmq
  Ferro  1500 g di M530-50A: perdite  3.39 W (2.26 W/kg a  9898 gauss, 50 Hz)

AL BANCO, PASSO PER PASSO
  Rocchetto: pareti 1.00 mm; finestra 17.50 x 52.50 mm, 50.50 mm fra le pareti
  Ogni avvolgimento comincia dal lato A; gli strati vanno da un lato all'altro.
  AWG e SWG: la misura più vicina al filo nudo; con - quando è più sottile.

   1. P 110, 110.0 V:   536 spire di filo 0.550 mm (smaltato 0.592)
     AWG 23, SWG 24; spira media  149.1 mm
       81 spire per strato,   7 strati, l'ultimo di   50 spire
     carta da 0.08 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     presa a 110 V, spira   536 dall'inizio del primario:
       strato   7, spira   50 dal lato A
     poi carta da 0.08 mm: la sezione dopo comincia uno strato nuovo

   2. P 125, 125.0 V:    73 spire di filo 0.500 mm (smaltato 0.540)
     AWG 24, SWG 25; spira media  165.8 mm
       88 spire per strato,   1 strati, l'ultimo di   73 spire
     carta da 0.08 mm fra gli strati
     comincia dalla presa di prima, in uno strato nuovo: spira 1 dal lato A
     presa a 125 V, spira   609 dall'inizio del primario:
       strato   1, spira   73 dal lato A
     poi carta da 0.08 mm: la sezione dopo comincia uno strato nuovo

   3. P 140, 140.0 V:    73 spire di filo 0.500 mm (smaltato 0.540)
     AWG 24, SWG 25; spira media  169.7 mm
       88 spire per strato,   1 strati, l'ultimo di   73 spire
     carta da 0.08 mm fra gli strati
     comincia dalla presa di prima, in uno strato nuovo: spira 1 dal lato A
     presa a 140 V, spira   682 dall'inizio del primario:
       strato   1, spira   73 dal lato A
     poi carta da 0.08 mm: la sezione dopo comincia uno strato nuovo

   4. P 160, 160.0 V:    98 spire di filo 0.450 mm (smaltato 0.488)
     AWG 25, SWG 26; spira media  173.3 mm
       98 spire per strato,   1 strati, l'ultimo di   98 spire
     carta da 0.05 mm fra gli strati
     comincia dalla presa di prima, in uno strato nuovo: spira 1 dal lato A
     presa a 160 V, spira   780 dall'inizio del primario:
       strato   1, spira   98 dal lato A
     poi carta da 0.05 mm: la sezione dopo comincia uno strato nuovo

   5. P 220, 220.0 V:   292 spire di filo 0.380 mm (smaltato 0.410)
     AWG 27-, SWG 28-; spira media  181.1 mm
      117 spire per strato,   3 strati, l'ultimo di   58 spire
     carta da 0.05 mm fra gli strati
     comincia dalla presa di prima, in uno strato nuovo: spira 1 dal lato A
     presa a 220 V, spira  1072 dall'inizio del primario:
       strato   3, spira   58 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (fra la rete e i secondari)
     poi lo schermo: una spira di lamina di rame da 0.05 mm, i capi
     sovrapposti con 0.10 mm di carta in mezzo, che non si tocchino,
     e un filo a massa; poi 1 strato di carta da 0.10 mm

   6. AT 4+5, 320.0 V:  3260 spire di filo 0.150 mm (smaltato 0.170)
     AWG 35-, SWG 38; spira media  195.0 mm
      259 spire per strato,  13 strati, l'ultimo di  152 spire
     carta da 0.03 mm fra gli strati; 2.0 mm liberi a ogni capo dello strato
     inizio (capo interno): strato   1, spira    1 dal lato A
     presa centrale alla spira  1630:
       strato   7, spira   76 dal lato A
     fine (capo esterno): strato  13, spira  152 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (il filamento della raddrizzatrice sta all'alta tensione)

   7. BT 1,   4.0 V:    21 spire di filo 0.700 mm (smaltato 0.748)
     AWG 21, SWG 22; spira media  208.5 mm
       64 spire per strato,   1 strati, l'ultimo di   21 spire
     carta da 0.08 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   1, spira   21 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (il filamento della raddrizzatrice sta all'alta tensione)

   8. BT 2,   6.3 V:    33 spire di filo 1.200 mm (smaltato 1.262)
     AWG 17-, SWG 18; spira media  216.3 mm
       38 spire per strato,   1 strati, l'ultimo di   33 spire
     carta da 0.12 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   1, spira   33 dal lato A
     poi la fasciatura esterna: 2 strati di carta da 0.10 mm

AVVOLGIMENTI, DAL NUCLEO IN FUORI
  Avv.     Volt Spire Nudo mm Smalt. mm Sp/strato Strati Spessore mm Spira media
  P 110   110.0   536   0.550     0.592        81      7        4.70       149.1
  P 125   125.0    73   0.500     0.540        88      1        0.62       165.8
  P 140   140.0    73   0.500     0.540        88      1        0.62       169.7
  P 160   160.0    98   0.450     0.488        98      1        0.54       173.3
  P 220   220.0   292   0.380     0.410       117      3        1.93       181.1
  AT 4+5  320.0  3260   0.150     0.170       259     13        2.87       195.0
  BT 1      4.0    21   0.700     0.748        64      1        1.05       208.5
  BT 2      6.3    33   1.200     1.262        38      1        1.46       216.3

  Avv.    Metri Da comprare Grammi Ohm 20°C Ohm 70°C  Cdt V Perdite W
  P 110    79.9        83.9  168.8    5.798    6.937   1.42     0.290
  P 125    12.1        12.7   21.1    1.063    1.272   0.26     0.053
  P 140    12.4        13.0   21.6    1.088    1.301   0.27     0.054
  P 160    17.0        17.8   24.0    1.841    2.203   0.45     0.092
  P 220    52.9        55.5   53.3    8.038    9.617   1.97     0.402
  AT 4+5  635.6       667.4   99.8  620.100  741.949 ------     0.909
  BT 1      4.4         4.6   15.0    0.196    0.235   0.16     0.115
  BT 2      7.1         7.5   71.8    0.109    0.130   0.29     0.630

  Spire del calcolo.
  Avv.   Spire Calcolo Richiesti V A vuoto V A carico V Diff. %
  AT 4+5  3260    3260       320.0    334.51     314.64    -1.7
  BT 1      21      21         4.0      4.31       4.06     1.5
  BT 2      33      33         6.3      6.77       6.35     0.8

PRESE DEL PRIMARIO, CONTATE DALL'INIZIO (IL CAPO INTERNO)
  Ogni sezione comincia uno strato nuovo; la presa esce alla sua fine.
  Presa  Spire Sezione A Filo mm Strati Ohm 20°C Ohm 70°C
  P 110    536     0.426   0.550      7    5.798    6.937
  P 125    609     0.375   0.500      1    6.861    8.209
  P 140    682     0.335   0.500      1    7.948    9.510
  P 160    780     0.293   0.450      1    9.790   11.713
  P 220   1072     0.213   0.380      3   17.828   21.331
  La rete va fra l'inizio e la presa a 220 V: caduta 4.36 V sul primario.

AT 4+5 A PRESA CENTRALE:  3260 SPIRE, LA PRESA A  1630 DALL'INIZIO
  Di seguito, senza isolamento fra le due metà; a vuoto 334.51 V ogni metà.
  Metà    Spire  Metri Grammi Ohm 20°C Ohm 70°C  Cdt V A carico V Diff. %
  interna  1630  311.4   48.9  303.775  363.467  12.72     315.17    -1.5
  esterna  1630  324.2   50.9  316.325  378.482  13.25     314.64    -1.7
  L'esterna ha il  4.1% di resistenza in più: le sue spire sono più lunghe.

TOTALI
  Spessore 13.79 mm su 14.35 mm ammessi (16.50 mm utili / 1.15): 96.2%
  Verdetto: ci sta, al limite
  Perdite: rame  2.54 W, ferro  3.39 W, totale  5.93 W

FILO DA COMPRARE (metri e grammi con il 5% in più per i capi)
  0.550 mm     83.9 m    177.2 g
  0.500 mm     25.7 m     44.9 g
  0.450 mm     17.8 m     25.2 g
  0.380 mm     55.5 m     56.0 g
  0.150 mm    667.4 m    104.8 g
  0.700 mm      4.6 m     15.7 g
  1.200 mm      7.5 m     75.4 g

FINESTRA IN SEZIONE, IN SCALA (a sinistra il nucleo)
  ┌──────────────────────┐
  │#PPPPPPPPPPSAAA1=2=.. │   # rocchetto
  │#PPPPPPPPPPSAAA1=2=.. │   P primario a prese
  │#PPPPPPPPPPSAAA1=2=.. │   A AT 4+5 a presa centrale
  │#PPPPPPPPPPSAAA1=2=.. │   1 BT 1
  │#PPPPPPPPPPSAAA1=2=.. │   2 BT 2
  │#PPPPPPPPPPSAAA1=2=.. │   = isolamento fra gli avvolgimenti
  │#PPPPPPPPPPSAAA1=2=.. │   S schermo elettrostatico
  │#PPPPPPPPPPSAAA1=2=.. │   . scorta per la bombatura
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  │#PPPPPPPPPPSAAA1=2=.. │
  └──────────────────────┘
)";

TEST(WindingSheet, TappedPrimaryCentreTappedHtAndScreenByteForByte) {
    WorkshopSession session;
    session.press({key::f2, key::p, key::c, key::e, key::f, key::enter});
    session.run();
    EXPECT_EQ(session.directory.read("ULTIMO-avvolgimenti.txt"), tapped_sheet);
}

// T: the same design with each secondary's turns fitted to its voltage at load; the sheet says
// so and gives both counts. Round 1 from 313.9056 and 313.2277 V at full load: AT 4 1630 x 320
// / 313.9056 = 1661.6 -> 1662, AT 5 1665.2 -> 1666. Round 2, both in 8 layers (AT 5 1.870 mm
// with the heater's reinforced paper after it): AT 4 287.8709 m, 336.0474 ohm at 70 C, 11.7617
// V, 0.411658 W; AT 5 307.6151 m, 359.0959 ohm, 12.5684 V, 0.439892 W; BT 1 0.106901 W, BT 2
// 0.587595 W; the primary (39.06 + 1.546046 + 3.0739) / 220 then once more: 0.2038198 A,
// 5.99978 V, 1.222874 W; copper 2.76892 W, with the iron 5.84 W. AT 4 at 341.0821 - 11.7617 -
// 5.99978 x 1662 / 1072 = 320.0185 V and AT 5 at 320.0103 V keep their turns: settled. Their
// last layers hold 1662 - 7 x 234 = 24 and 1666 - 7 x 234 = 28 turns; 0.15 mm wire (287.8709 +
// 307.6151) x 1.05 = 625.26 m, 98.23 g.
const std::string load_sheet = R"(FOGLIO DI AVVOLGIMENTO - ULTIMO
Data 23/12/2026

PROGETTO
  Primario   220 V a 10000 gauss, 50 Hz
  Watt erogati  39.1, consumati  46.9, watt in più  0.0
  Sezione netta   9.2 cmq, spire per volt  4.874, corrente primaria 0.213 A
  Ingombro solo filo   3.4 cmq, ingombro previsto   9.1 cmq
  (regole di massima della maschera: decide il conto strato per strato)

NUCLEO
  Lamierino EI 96: colonna 32.00 mm, finestra 16.00 x 48.00 mm
  Pacco  32 mm, spessore 0.50 mm, fattore di pacco 0.92:   59 lamierini E+I
  Sezione lorda richiesta  10.05 cmq (pacco di  32 mm), del nucleo   9.42 cmq
  Ferro  1384 g di M530-50A: perdite  3.07 W (2.22 W/kg a  9811 gauss, 50 Hz)

AL BANCO, PASSO PER PASSO
  Rocchetto: pareti 1.00 mm; finestra 16.00 x 48.00 mm, 46.00 mm fra le pareti
  Ogni avvolgimento comincia dal lato A; gli strati vanno da un lato all'altro.
  AWG e SWG: la misura più vicina al filo nudo; con - quando è più sottile.

   1. Prim, 220.0 V:  1072 spire di filo 0.380 mm (smaltato 0.410)
     AWG 27-, SWG 28-; spira media  151.0 mm
      106 spire per strato,  11 strati, l'ultimo di   12 spire
     carta da 0.05 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato  11, spira   12 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (fra la rete e i secondari)

   2. AT 4, 320.0 V:  1662 spire di filo 0.150 mm (smaltato 0.170)
     AWG 35-, SWG 38; spira media  173.2 mm
      234 spire per strato,   8 strati, l'ultimo di   24 spire
     carta da 0.03 mm fra gli strati; 2.0 mm liberi a ogni capo dello strato
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   8, spira   24 dal lato B
     poi 2 strati di carta da 0.10 mm

   3. AT 5, 320.0 V:  1666 spire di filo 0.150 mm (smaltato 0.170)
     AWG 35-, SWG 38; spira media  184.6 mm
      234 spire per strato,   8 strati, l'ultimo di   28 spire
     carta da 0.03 mm fra gli strati; 2.0 mm liberi a ogni capo dello strato
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   8, spira   28 dal lato B
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (il filamento della raddrizzatrice sta all'alta tensione)

   4. BT 1,   4.0 V:    21 spire di filo 0.700 mm (smaltato 0.748)
     AWG 21, SWG 22; spira media  193.8 mm
       58 spire per strato,   1 strati, l'ultimo di   21 spire
     carta da 0.08 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   1, spira   21 dal lato A
     poi isolamento rinforzato: 3 strati di carta da 0.10 mm
     (il filamento della raddrizzatrice sta all'alta tensione)

   5. BT 2,   6.3 V:    33 spire di filo 1.200 mm (smaltato 1.262)
     AWG 17-, SWG 18; spira media  201.7 mm
       34 spire per strato,   1 strati, l'ultimo di   33 spire
     carta da 0.12 mm fra gli strati
     inizio (capo interno): strato   1, spira    1 dal lato A
     fine (capo esterno): strato   1, spira   33 dal lato A
     poi la fasciatura esterna: 2 strati di carta da 0.10 mm

AVVOLGIMENTI, DAL NUCLEO IN FUORI
  Avv.   Volt Spire Nudo mm Smalt. mm Sp/strato Strati Spessore mm Spira media
  Prim  220.0  1072   0.380     0.410       106     11        5.31       151.0
  AT 4  320.0  1662   0.150     0.170       234      8        1.77       173.2
  AT 5  320.0  1666   0.150     0.170       234      8        1.87       184.6
  BT 1    4.0    21   0.700     0.748        58      1        1.05       193.8
  BT 2    6.3    33   1.200     1.262        34      1        1.46       201.7

  Avv.  Metri Da comprare Grammi Ohm 20°C Ohm 70°C  Cdt V Perdite W
  Prim  161.8       169.9  163.2   24.602   29.437   6.00     1.223
  AT 4  287.9       302.3   45.2  280.859  336.047  11.76     0.412
  AT 5  307.6       323.0   48.3  300.122  359.096  12.57     0.440
  BT 1    4.1         4.3   13.9    0.182    0.218   0.15     0.107
  BT 2    6.7         7.0   66.9    0.101    0.121   0.27     0.588

  Spire per la tensione a carico: ognuna dà almeno i volt richiesti.
  Avv. Spire Calcolo Richiesti V A vuoto V A carico V Diff. %
  AT 4  1662    1630       320.0    341.08     320.02     0.0
  AT 5  1666    1630       320.0    341.90     320.01     0.0
  BT 1    21      21         4.0      4.31       4.04     1.0
  BT 2    33      33         6.3      6.77       6.32     0.3

TOTALI
  Spessore 11.46 mm su 13.04 mm ammessi (15.00 mm utili / 1.15): 87.9%
  Verdetto: ci sta
  Perdite: rame  2.77 W, ferro  3.07 W, totale  5.84 W

FILO DA COMPRARE (metri e grammi con il 5% in più per i capi)
  0.380 mm    169.9 m    171.3 g
  0.150 mm    625.3 m     98.2 g
  0.700 mm      4.3 m     14.6 g
  1.200 mm      7.0 m     70.3 g

FINESTRA IN SEZIONE, IN SCALA (a sinistra il nucleo)
  ┌──────────────────────┐
  │#PPPPPPP=4455=122..   │   # rocchetto
  │#PPPPPPP=4455=122..   │   P primario
  │#PPPPPPP=4455=122..   │   4 AT 4
  │#PPPPPPP=4455=122..   │   5 AT 5
  │#PPPPPPP=4455=122..   │   1 BT 1
  │#PPPPPPP=4455=122..   │   2 BT 2
  │#PPPPPPP=4455=122..   │   = isolamento fra gli avvolgimenti
  │#PPPPPPP=4455=122..   │   . scorta per la bombatura
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  │#PPPPPPP=4455=122..   │
  └──────────────────────┘
)";

TEST(WindingSheet, TurnsForTheVoltageAtLoadByteForByte) {
    WorkshopSession session;
    session.press({key::f2, key::t, key::f, key::enter});
    session.run();
    EXPECT_EQ(session.directory.read("ULTIMO-avvolgimenti.txt"), load_sheet);
    EXPECT_EQ(text_at(session.workshop_frame(), 9, 2, 19), " AT 4   320.0  1662");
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

namespace measured {

// Whether some screen shown during the run had this text at this place.
bool shown_at(const WorkshopSession& session, int row, int column, std::string_view text) {
    return std::any_of(session.terminal->screens.begin(), session.terminal->screens.end(),
                       [&](const console::Screen& screen) {
                           const auto cells = std::count_if(text.begin(), text.end(), [](char c) {
                               return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                           });
                           return text_at(screen, row, column, static_cast<int>(cells)) == text;
                       });
}

// N with each answer typed and entered; "" is Enter alone.
void type_core(WorkshopSession& session, std::initializer_list<std::string_view> answers) {
    session.press({key::n});
    for (std::string_view answer : answers) {
        session.terminal->type_text(std::string(answer));
        session.press({key::enter});
    }
}

// N on the built-in design's EI 96 at 32 mm: each answer typed and entered, the core row and
// the stack row after the last; the value refused says its range on the outcome row.
TEST(WorkshopMeasuredCore, TypedDimensionByDimension) {
    struct Case {
        std::initializer_list<std::string_view> answers;
        std::string_view core_row;
        std::string_view stack_row;
        std::string_view refusal;  // shown while asked again
    };
    const Case cases[] = {
        {{"28", "14", "42", "35"},
         " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm",
         " Pacco  35 mm a mano",
         ""},
        // A comma before the decimals, spaces around; Enter alone keeps EI 96's stack.
        {{"28", " 14,5 ", "42.25", ""},
         " Lamierino su misura colonna 28.00 mm finestra 14.50 x 42.25 mm",
         " Pacco  32 mm a mano",
         ""},
        // Enter alone throughout: EI 96's own dimensions, now as a measured core.
        {{"", "", "", ""},
         " Lamierino su misura colonna 32.00 mm finestra 16.00 x 48.00 mm",
         " Pacco  32 mm a mano",
         ""},
        // The stack rounds to the whole millimetre, halves up.
        {{"28", "14", "42", "35,5"},
         " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm",
         " Pacco  36 mm a mano",
         ""},
        {{"4", "28", "14", "42", "35"},
         " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm",
         " Pacco  35 mm a mano",
         "Larghezza della colonna: da 5 a 100 mm"},
        {{"28", "14", "201", "42", "35"},
         " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm",
         " Pacco  35 mm a mano",
         "Altezza della finestra: da 5 a 200 mm"},
        {{"28", "14", "42", "3x", "35"},
         " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm",
         " Pacco  35 mm a mano",
         "Spessore del pacco: da 5 a 400 mm"},
    };
    for (const Case& c : cases) {
        WorkshopSession session;
        session.press({key::f2});
        type_core(session, c.answers);
        session.press({key::f2});
        session.run();
        const std::string typed = std::string(*c.answers.begin());
        EXPECT_EQ(text_at(session.workshop_frame(), 3, 1, 64), "║" + std::string(c.core_row))
            << typed;
        EXPECT_EQ(text_at(session.workshop_frame(), 4, 1, 21), "║" + std::string(c.stack_row))
            << typed;
        // The first question shows the value that Enter alone keeps, on a row of its own.
        EXPECT_TRUE(shown_at(session, 25, 1,
                             "Larghezza della colonna in mm [32]: " + std::string(44, ' ')));
        if (!c.refusal.empty()) {
            EXPECT_TRUE(shown_at(session, 23, 3, c.refusal)) << c.refusal;
        }
    }
}

// Esc erases what is typed; Esc on an empty entry gives N up at any question, and the core stays
// as it was.
TEST(WorkshopMeasuredCore, EscOnAnEmptyEntryGivesUp) {
    WorkshopSession session;
    session.press({key::f2, key::n});
    session.terminal->type_text("30");
    session.press({key::enter});
    session.terminal->type_text("9");
    session.press({key::esc, key::esc, key::f2});
    session.run();
    EXPECT_EQ(text_at(session.workshop_frame(), 23, 3, 9), "annullato");
    EXPECT_EQ(text_at(session.workshop_frame(), 3, 13, 8), "EI 96   ");
    EXPECT_EQ(text_at(session.workshop_frame(), 4, 2, 24), " Pacco  32 mm automatico");
}

// A core of 28 x 14 x 42 x 35 mm, by hand: net section 2.8 x 3.5 x 0.92 = 9.016 cmq; E and I
// (2 x 28 + 2 x 14) x (42 + 28) - 2 x 14 x 42 = 4704 mm2, so iron 47.04 x 3.5 x 0.92 x 7.65 =
// 1158.7 g; 35 x 0.92 / 0.50 = 64.4, 65 plates; usable width 14 - 1 = 13.00 mm, 11.30 mm
// allowed at 1.15; the design's 10.05 cmq gross on a 28 mm tongue asks for 35.9, so 36 mm. The
// built-in design's windings take 13.70 mm: they do not fit. Down and Up come back to it with
// its stack, and the sheet keeps its dimensions.
TEST(WorkshopMeasuredCore, ShowsItsFitAndWritesItsSheet) {
    WorkshopSession session;
    session.press({key::f2});
    type_core(session, {"28", "14", "42", "35"});
    session.press({key::down, key::up, key::f, key::enter, key::f2});
    session.run();
    const console::Screen& shown = session.workshop_frame();
    EXPECT_EQ(text_at(shown, 3, 2, 63),
              " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm");
    EXPECT_EQ(text_at(shown, 4, 2, 20), " Pacco  35 mm a mano");
    EXPECT_EQ(text_at(shown, 5, 2, 64),
              " Lamierini   65 ferro  1159 g perdite  2.81 W sezione  9.02 cmq ");
    EXPECT_EQ(text_at(shown, 18, 2, 58),
              " Spessore 13.70 su 11.30 mm (13.00/1.15) 121.3% non ci sta");
    const std::string sheet = session.directory.read("ULTIMO-avvolgimenti.txt");
    for (std::string_view line : {
             "  Lamierino su misura: colonna 28.00 mm, finestra 14.00 x 42.00 mm\n"
             "  Misure per N: colonna 28, finestra 14 x 42, pacco 35 mm\n"
             "  Pacco  35 mm, spessore 0.50 mm, fattore di pacco 0.92:   65 lamierini E+I\n"
             "  Sezione lorda richiesta  10.05 cmq (pacco di  36 mm), del nucleo   9.02 cmq\n"
             "  Ferro  1159 g di M530-50A:",
             "  Rocchetto: pareti 1.00 mm; finestra 14.00 x 42.00 mm, 40.00 mm fra le pareti\n",
             "  Spessore 13.70 mm su 11.30 mm ammessi (13.00 mm utili / 1.15): 121.3%\n"
             "  Verdetto: non ci sta\n",
         }) {
        EXPECT_NE(sheet.find(line), std::string::npos) << line;
    }
}

// The measured core outlives the workshop and Home: back on the form, in again, on the automatic
// pick, Up past the largest size reaches it with its own stack.
TEST(WorkshopMeasuredCore, KeptUntilTheProgramEnds) {
    WorkshopSession session;
    session.press({key::f2});
    type_core(session, {"28", "14", "42", "35"});
    session.press({key::f2, key::f2, key::home});
    session.press(std::vector<std::uint8_t>(15, key::up));
    session.press({key::f2});
    session.run();
    EXPECT_EQ(text_at(session.workshop_frame(), 3, 2, 63),
              " Lamierino su misura colonna 28.00 mm finestra 14.00 x 42.00 mm");
    EXPECT_EQ(text_at(session.workshop_frame(), 4, 2, 20), " Pacco  35 mm a mano");
}

// Enter on a measured core: at 35 mm (9.016 cmq) it is smaller than the design's 9.2425 cmq and
// the extra watts go to 0; at 40 mm (2.8 x 4.0 x 0.92 = 10.304 cmq) they are set to reach it,
// 9.5 W by the program's own search in steps of 0.5 W.
TEST(WorkshopMeasuredCore, EnterMatchesTheExtraWattsToIt) {
    struct Case {
        std::string_view stack;
        std::string_view message;
    };
    for (const Case& c : {Case{"35", "Nucleo più piccolo di quanto chiede il progetto"},
                          Case{"40", "Watt in più impostati a  9.5 W"}}) {
        WorkshopSession session;
        session.press({key::f2});
        type_core(session, {"28", "14", "42", c.stack});
        session.press({key::enter, key::f2});
        session.run();
        EXPECT_TRUE(shown_at(session, 23, 3, c.message)) << c.stack;
    }
}

}  // namespace measured

// The figures a key leaves on the screen are those of a fresh opening of the workshop on the
// same design and settings, whatever the key changed: the design between two F2 (against a
// session that opens the workshop only after the change), the core, the steel or the
// thickness, a measured core (N after the keys), the extra watts, the windings (against the
// same keys, then Esc and F2). The outcome row, which says what the last key did, is left out.
TEST(WorkshopKeys, EachKeyShowsTheFiguresOfAFreshOpening) {
    using Keys = std::vector<std::uint8_t>;
    struct Case {
        Keys keys;
        Keys fresh;  // none: the same keys, then Esc and F2
    };
    const std::vector<Case> cases = {
        {{key::f2, key::esc, key::up, key::keypad_plus, key::f2},
         {key::up, key::keypad_plus, key::f2}},
        {{key::f2, key::esc, key::down, key::keypad_minus, key::f2},
         {key::down, key::keypad_minus, key::f2}},
        {{key::f2, key::g}, {}},
        {{key::f2, key::right, key::g, key::g}, {}},
        {{key::f2, key::page_up}, {}},
        {{key::f2, key::left, key::page_down, key::keypad_minus}, {}},
        {{key::f2, key::up, key::right}, {}},
        {{key::f2, key::down, key::down}, {}},
        {{key::f2, key::enter}, {}},
        {{key::f2, key::right, key::right, key::enter, key::del}, {}},
        {{key::f2, key::p, key::c, key::e}, {}},
        {{key::f2, key::r, key::t}, {}},
        {{key::f2, key::up, key::home}, {}},
    };
    // Every row's text and colours but the outcome row's.
    const auto figures_shown = [](const console::Screen& screen) {
        constexpr int outcome_row = 23;
        std::string shown;
        for (int row = 1; row <= console::screen_rows; ++row) {
            if (row != outcome_row) {
                shown += row_text(screen, row) + '\n' + colour_row(screen, row, workshop_colours);
            }
        }
        return shown;
    };
    const auto last_shown = [&](const Keys& keys, bool on_measured_core, bool opened_again) {
        WorkshopSession session;
        session.press(keys);
        if (on_measured_core) {
            measured::type_core(session, {"28", "14", "42", "35"});
        }
        if (opened_again) {
            session.press({key::esc, key::f2});
        }
        session.run();
        return figures_shown(session.workshop_frame());
    };
    for (const bool on_measured_core : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.keys.size() << " keys, measured core " << on_measured_core);
            const std::string fresh = c.fresh.empty()
                                          ? last_shown(c.keys, on_measured_core, true)
                                          : last_shown(c.fresh, on_measured_core, false);
            EXPECT_EQ(last_shown(c.keys, on_measured_core, false), fresh);
            if (!c.fresh.empty()) {
                // The change shows: figures kept from the first opening would not pass.
                EXPECT_NE(fresh, last_shown({key::f2}, on_measured_core, false));
            }
        }
    }
}

}  // namespace
}  // namespace trasfo::testing
