#include "platform/internal/frame_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal/colour_mode.h"
#include "support/terminal_model.h"

namespace trasfo::platform {

using console::cp437_to_unicode;
namespace colour = console::colour;
namespace {

using testing::Appearance;
using testing::printable;
using testing::TerminalModel;

TerminalStrings strings_of(const char* type) {
    const auto strings = terminal_strings_for(type);
    EXPECT_TRUE(strings.has_value()) << type << " is not in the terminfo database";
    return strings.value_or(TerminalStrings{});
}

void put(Screen& screen, int row, int column, std::string_view text, int foreground,
         int background = colour::black) {
    screen.set_colours(foreground, background);
    screen.move_cursor(row, column);
    screen.put_characters(text);
}

// xterm-direct's description, which not every terminfo database holds: xterm-256color's, with
// the colour strings that take RGB values (below 8 the palette's, as xterm-direct has them).
TerminalStrings direct_colour_strings() {
    TerminalStrings strings = strings_of("xterm-256color");
    strings.foreground =
        "\x1b[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
    strings.background =
        "\x1b[%?%p1%{8}%<%t4%p1%d%e48:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m";
    return strings;
}

// A writer that has already sent a blank light grey on black screen.
struct Written {
    explicit Written(const char* type, ColourDepth depth = ColourDepth::sixteen,
                     ColourMode mode = ColourMode::palette)
        : Written(strings_of(type), mode, depth) {}
    Written(TerminalStrings strings, ColourMode mode, ColourDepth depth = ColourDepth::sixteen)
        : writer(std::move(strings), utf8_glyphs(), depth, mode) {
        writer.write(screen);
    }
    std::string next() { return printable(writer.write(screen)); }

    FrameWriter writer;
    Screen screen;
};

// What xterm-256color is sent for each change to a blank screen: the cell alone, reached the
// shortest way, with only the colours it lacks.
// The terminfo library's expansion, without its header's macros.
extern "C" char* tiparm(const char* capability, ...);

// The capabilities the writer expands, as the terminfo library expands them: the plain
// motions by the writer's own hand, every other form by the library.
TEST(TerminalStrings, ExpandAsTheTerminfoLibraryDoes) {
    const std::string capabilities[] = {
        "\x1b[%i%p1%d;%p2%dH",          // cup of the ANSI terminals
        "\x1b[%i%p1%dd",                // vpa
        "\x1b[%p1%dC",                  // cuf
        "\x1b=%p1%' '%+%c%p2%' '%+%c",  // cup of a terminal of the seventies
        "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",  // setaf
        "%p1%d%%",
        "%p2%d;%p1%d",
        "%p1%p2%d%d",
        "text only",
    };
    for (const std::string& capability : capabilities) {
        for (const auto& [first, second] : {std::pair{0, 0}, {7, 42}, {24, 79}, {12, 3}}) {
            std::string expected(tiparm(capability.c_str(), first, second));
            EXPECT_EQ(expand_capability(capability, first, second), expected)
                << printable(capability) << " with " << first << ", " << second;
        }
    }
}

TEST(FrameWriter, SendsOnlyWhatChangedTheShortestWay) {
    struct Case {
        const char* what;
        void (*change)(Screen&);
        const char* expected;
    };
    const Case cases[] = {
        {"one character", [](Screen& s) { put(s, 3, 63, "7", colour::cyan); }, "\\e[3;63H\\e[36m7"},
        {"nothing", [](Screen&) {}, ""},
        {"a blank in a new foreground", [](Screen& s) { put(s, 4, 4, " ", colour::yellow); }, ""},
        {"a blank in a new background",
         [](Screen& s) { put(s, 4, 4, " ", colour::yellow, colour::blue); }, "\\e[4;4H\\e[44m "},
        {"two characters with a blank between: the blank is sent again",
         [](Screen& s) { put(s, 5, 10, "A B", colour::cyan); }, "\\e[5;10H\\e[36mA B"},
        {"two characters far apart on a row",
         [](Screen& s) {
             put(s, 5, 10, "A", colour::cyan);
             put(s, 5, 30, "B", colour::cyan);
         },
         "\\e[5;10H\\e[36mA\\e[19CB"},
        {"down a column",
         [](Screen& s) {
             put(s, 5, 10, "A", colour::cyan);
             put(s, 9, 11, "B", colour::cyan);
         },
         "\\e[5;10H\\e[36mA\\e[9dB"},
        {"new colours on the way",
         [](Screen& s) {
             put(s, 2, 2, "A", colour::cyan);
             put(s, 2, 3, "B", colour::yellow, colour::blue);
             put(s, 2, 4, "C", colour::yellow);
         },
         "\\e[2;2H\\e[36mA\\e[93m\\e[44mB\\e[40mC"},
        {"the cursor placed, back along the row",
         [](Screen& s) {
             put(s, 6, 10, "AB", colour::cyan);
             s.move_cursor(6, 9);
             s.show_cursor(true);
         },
         "\\e[6;10H\\e[36mAB^H^H^H"},
        {"the cursor placed after the last column",
         [](Screen& s) {
             put(s, 7, 80, "Z", colour::cyan);
             s.show_cursor(true);
         },
         "\\e[7;80H\\e[36mZ\\e[7;80H"},
    };
    for (const Case& test : cases) {
        Written written("xterm-256color");
        test.change(written.screen);
        EXPECT_EQ(written.next(), test.expected) << test.what;
    }
}

// The cells between two changes on a row go out again only where they are in the terminal's
// attributes and their bytes come to fewer than a motion's; else the cursor moves past them.
TEST(FrameWriter, SendsTheCellsBetweenAgainOnlyWhereThatIsShorter) {
    const struct {
        const char* what;
        const char* between;
        int between_colour;
        const char* expected;
    } cases[] = {
        {"one blank", " ", colour::cyan, "^H^H^HC D"},
        {"two frame glyphs of three bytes each: longer than the motion", "\xcd\xcd", colour::cyan,
         "^H^H^H^HC\\e[2CD"},
        {"two letters in another colour", "ab", colour::yellow, "^H^H^H^HC\\e[2CD"},
    };
    for (const auto& c : cases) {
        Written written("xterm-256color");
        put(written.screen, 5, 10, "A", colour::cyan);
        put(written.screen, 5, 11, c.between, c.between_colour);
        put(written.screen, 5, 11 + static_cast<int>(std::string_view(c.between).size()), "B",
            colour::cyan);
        written.next();
        put(written.screen, 5, 10, "C", colour::cyan);
        put(written.screen, 5, 11 + static_cast<int>(std::string_view(c.between).size()), "D",
            colour::cyan);
        EXPECT_EQ(written.next(), c.expected) << c.what;
    }
}

// A blank between two changes shows nothing of its foreground, nor of the bold that stands for
// a bright one on eight colours: it goes out again in whatever foreground the terminal has.
TEST(FrameWriter, SendsABlankBetweenAgainWhateverItsForeground) {
    Written written("xterm", ColourDepth::eight);
    put(written.screen, 5, 10, "A", colour::yellow);
    put(written.screen, 5, 11, " ", colour::light_grey);
    put(written.screen, 5, 12, "B", colour::yellow);
    written.next();
    put(written.screen, 5, 10, "C", colour::yellow);
    put(written.screen, 5, 12, "D", colour::yellow);
    EXPECT_EQ(written.next(), "^H^H^HC D");
}

TEST(FrameWriter, KeepsTheColoursFromOneFrameToTheNext) {
    Written written("xterm-256color");
    put(written.screen, 3, 63, "7", colour::cyan);
    written.next();
    put(written.screen, 3, 63, "8", colour::cyan);
    EXPECT_EQ(written.next(), "^H8");
}

// Where erasing paints the background, a row's blank end goes in one sequence.
TEST(FrameWriter, ErasesABlankEndOfRowWhereErasingPaintsTheBackground) {
    for (const char* type : {"xterm-256color", "tmux-256color"}) {
        Written written(type);
        put(written.screen, 10, 1, "tanto testo da togliere", colour::cyan);
        written.next();
        put(written.screen, 10, 1, "tanto                  ", colour::cyan);
        const std::string expected =
            std::string(type) == "xterm-256color" ? "\\e[7G\\e[K" : "\\e[7G" + std::string(17, ' ');
        EXPECT_EQ(written.next(), expected) << type;
    }
}

// With eight colours the bright ones are bold, and bold only goes off with every attribute.
TEST(FrameWriter, EightColoursShowBrightAsBold) {
    Written written("xterm", ColourDepth::eight);
    put(written.screen, 1, 1, "A", colour::yellow);
    put(written.screen, 1, 2, "B", colour::brown);
    EXPECT_EQ(written.next(), "\\e[1m\\e[33mA\\e(B\\e[m\\e[33m\\e[40mB");
}

// Light green on blue and bright white on brown, by each way of sending colours. Under
// xterm-direct the description's setaf takes an RGB value: its 10 and 15 are almost black.
TEST(FrameWriter, SendsColoursAsTheModeSays) {
    const struct {
        const char* type;
        ColourMode mode;
        const char* sent;
    } cases[] = {
        {"xterm-256color", ColourMode::palette, "\\e[92m\\e[44mA\\e[97m\\e[43mB"},
        {"xterm-256color", ColourMode::rgb,
         "\\e[38;2;85;255;85;48;2;0;0;170mA\\e[38;2;255;255;255;48;2;170;85;0mB"},
        {"xterm-direct", ColourMode::rgb,
         "\\e[38;2;85;255;85;48;2;0;0;170mA\\e[38;2;255;255;255;48;2;170;85;0mB"},
        {"xterm-direct", ColourMode::palette_by_sgr, "\\e[92;44mA\\e[97;43mB"},
        // What the description itself would send: RGB 0x00000A and 0x00000F for 10 and 15.
        {"xterm-direct", ColourMode::palette, "\\e[38:2::0:0:10m\\e[44mA\\e[38:2::0:0:15m\\e[43mB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Written written = std::string_view(c.type) == "xterm-direct"
                              ? Written(direct_colour_strings(), c.mode)
                              : Written(c.type, ColourDepth::sixteen, c.mode);
        put(written.screen, 1, 1, "A", colour::light_green, colour::blue);
        put(written.screen, 1, 2, "B", colour::bright_white, colour::brown);
        EXPECT_EQ(written.next(), c.sent);
    }
}

// A colour sequence is kept once spelled, where it is short enough: the second time a pair, a
// foreground or a background goes out, it must be the same bytes as the first, for a short
// sequence (kept) and a long one (spelled out each time) alike.
TEST(FrameWriter, SendsAColourTheSameWayEveryTime) {
    const struct {
        ColourMode mode;
        const char* pair_a;  // light green on blue
        const char* pair_b;  // bright white on brown, the longer
        const char* fore;    // to yellow, on brown
        const char* back;    // to a blue background, in yellow
    } cases[] = {
        {ColourMode::palette, "\\e[92m\\e[44m", "\\e[97m\\e[43m", "\\e[93m", "\\e[44m"},
        {ColourMode::rgb, "\\e[38;2;85;255;85;48;2;0;0;170m", "\\e[38;2;255;255;255;48;2;170;85;0m",
         "\\e[38;2;255;255;85m", "\\e[48;2;0;0;170m"},
        {ColourMode::palette_by_sgr, "\\e[92;44m", "\\e[97;43m", "\\e[93m", "\\e[44m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Written written("xterm-256color", ColourDepth::sixteen, c.mode);
        const std::string once = std::string(c.pair_a) + "A" + c.pair_b + "B" + c.fore + "C" +
                                 c.back + "D" + c.pair_b + "E";
        for (const int row : {1, 2}) {
            put(written.screen, row, 1, "A", colour::light_green, colour::blue);
            put(written.screen, row, 2, "B", colour::bright_white, colour::brown);
            put(written.screen, row, 3, "C", colour::yellow, colour::brown);
            put(written.screen, row, 4, "D", colour::yellow, colour::blue);
            put(written.screen, row, 5, "E", colour::bright_white, colour::brown);
        }
        EXPECT_EQ(written.next(), once + "\\e[2;1H" + once);
    }
}

TEST(ColourMode, ChosenFromTheAskTheEnvironmentAndTheDescription) {
    const struct {
        const char* name;
        ColourSettings settings;
        ColourMode mode;
    } cases[] = {
        {"nothing said", {nullptr, nullptr, "xterm-256color", false}, ColourMode::palette},
        {"COLORTERM truecolor", {nullptr, "truecolor", "xterm-256color", false}, ColourMode::rgb},
        {"COLORTERM 24bit", {nullptr, "24bit", "alacritty", false}, ColourMode::rgb},
        {"COLORTERM other", {nullptr, "yes", "xterm-256color", false}, ColourMode::palette},
        {"COLORTERM under screen",
         {nullptr, "truecolor", "screen-256color", false},
         ColourMode::palette},
        {"COLORTERM under linux", {nullptr, "truecolor", "linux", false}, ColourMode::palette},
        {"a description with RGB", {nullptr, nullptr, "xterm-direct", true}, ColourMode::rgb},
        {"asked for pc", {"pc", nullptr, "xterm-256color", false}, ColourMode::rgb},
        {"asked for pc under linux", {"pc", nullptr, "linux", false}, ColourMode::rgb},
        {"asked for the palette", {"terminale", "truecolor", "foot", false}, ColourMode::palette},
        {"asked for the palette of an RGB description",
         {"terminale", nullptr, "xterm-direct", true},
         ColourMode::palette_by_sgr},
        {"an unknown ask", {"altro", "truecolor", "foot", false}, ColourMode::rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose_colour_mode(c.settings), c.mode);
    }
}

TEST(ColourMode, ThePcValuesOfTheSixteenColours) {
    const int expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(pc_rgb(pc), expected[pc]) << pc;
    }
    EXPECT_EQ(sgr_foreground(ColourMode::rgb, colour::black), "\x1b[38;2;0;0;0m");
    EXPECT_EQ(sgr_background(ColourMode::palette_by_sgr, colour::black), "\x1b[40m");
    EXPECT_EQ(sgr_foreground(ColourMode::palette_by_sgr, colour::dark_grey), "\x1b[90m");
}

TEST(FrameWriter, WithoutColoursABackgroundIsReverseVideo) {
    Written written("vt100", ColourDepth::none);
    put(written.screen, 1, 1, "A", colour::black, colour::light_grey);
    put(written.screen, 1, 2, "B", colour::light_grey);
    EXPECT_EQ(written.next(), "\\e[7mA\\e[m^OB");
}

TEST(FrameWriter, HandsOverTheTerminalInNormalAttributes) {
    Written written("xterm-256color");
    put(written.screen, 1, 1, "A", colour::cyan, colour::blue);
    written.next();
    EXPECT_EQ(printable(written.writer.hand_over()), "\\e[39;49m\\e(B\\e[m");
    EXPECT_EQ(written.writer.hand_over(), "");
    // Attributes start from normal again and the cells are still known.
    put(written.screen, 1, 2, "B", colour::cyan, colour::blue);
    EXPECT_EQ(written.next(), "\\e[36m\\e[44mB");
}

// After forgetting every cell is sent: a blank screen in black as one clear of the terminal,
// any other row by row.
TEST(FrameWriter, AfterForgettingSendsEveryCell) {
    Written written("xterm-256color");
    written.writer.forget_contents();
    EXPECT_EQ(printable(written.writer.write(written.screen)), "\\e[40m\\e[H\\e[2J");
    put(written.screen, 25, 80, "x", colour::light_grey);
    written.writer.forget_contents();
    const std::string_view frame = written.writer.write(written.screen);
    EXPECT_EQ(printable(frame.substr(0, 14)), "\\e[1;1H\\e[40m\\e[K");
    EXPECT_EQ(printable(frame.substr(frame.size() - 6)), "\\e[37mx");
}

// A terminal that wraps at once after the last column (no xenl) would scroll on the last
// cell: it goes in one cell early and the cell before it is inserted.
TEST(FrameWriter, LastCellOfATerminalThatWrapsAtOnceDoesNotScroll) {
    Written written("ansi");
    put(written.screen, 25, 79, "XY", colour::cyan);
    EXPECT_EQ(written.next(), "\\e[25;79H\\e[36mX\\e[DY\\e[D\\e[1@X");
}

Appearance expected_look(const Cell& cell) {
    constexpr int ansi[] = {0, 4, 2, 6, 1, 5, 3, 7};
    const char32_t unicode = cp437_to_unicode(cell.character);
    const int foreground = cell.colours.foreground & 15;
    return {cell.character == 0 || unicode < 0x20 ? U' ' : unicode,
            ansi[foreground & 7] + (foreground & 8), ansi[cell.colours.background & 7]};
}

// Random frames, one after another, through the writer into a model of the terminal: the
// terminal shows each frame exactly, its cursor included. The frames are told apart as the
// console tells them, so that the writer learns the changed cells from the screen, and every
// so often a frame is passed over, whose changes only a comparison with what was sent finds;
// or they are not told apart, and the writer compares every row.
TEST(FrameWriter, TheTerminalShowsEveryFrameExactly) {
    const struct {
        const char* type;
        ColourDepth depth;
        ColourMode mode = ColourMode::palette;
    } terminals[] = {{"xterm-256color", ColourDepth::sixteen},
                     {"xterm-256color", ColourDepth::sixteen, ColourMode::rgb},
                     {"tmux-256color", ColourDepth::sixteen},
                     {"xterm", ColourDepth::eight},
                     {"linux", ColourDepth::eight}};
    const std::string characters = std::string("  \xc9\xcd\xbb\xba\xb0\xdb") + "ab.-1234567890";
    for (const auto& terminal : terminals) {
        for (const bool frames_told_apart : {true, false}) {
            SCOPED_TRACE(frames_told_apart ? "frames told apart" : "frames not told apart");
            SCOPED_TRACE(terminal.mode == ColourMode::rgb ? "RGB colours" : "palette colours");
            FrameWriter writer(strings_of(terminal.type), utf8_glyphs(), terminal.depth,
                               terminal.mode);
            TerminalModel model(screen_rows, screen_columns);
            std::mt19937 random(20261223);
            Screen screen;
            for (int frame = 0; frame < 300; ++frame) {
                if (frame % 37 == 20) {  // cleared, as at the end; now and then left so
                    screen.set_colours(colour::light_grey, colour::black);
                    screen.clear_screen();
                }
                const int changes = frame % 37 == 20 && frame % 2 == 0 ? 0
                                    : frame % 50 == 0                  ? 2000
                                                      : static_cast<int>(random() % 40);
                for (int change = 0; change < changes; ++change) {
                    const int row = 1 + static_cast<int>(random() % screen_rows);
                    const int column = 1 + static_cast<int>(random() % screen_columns);
                    const char character = characters[random() % characters.size()];
                    put(screen, row, column, std::string_view(&character, 1),
                        static_cast<int>(random() % 16), static_cast<int>(random() % 8));
                }
                if (frame % 7 == 3) {  // a blank row end
                    put(screen, 1 + static_cast<int>(random() % screen_rows), 40,
                        std::string(41, ' '), colour::light_grey, colour::blue);
                }
                screen.move_cursor(1 + static_cast<int>(random() % screen_rows),
                                   1 + static_cast<int>(random() % screen_columns));
                screen.show_cursor(random() % 2 == 0);
                if (frames_told_apart && frame % 13 == 5) {
                    screen.start_next_frame();  // a frame the writer never sees
                }
                model.feed(writer.write(screen));
                if (frames_told_apart) {
                    screen.start_next_frame();
                }
                for (int row = 1; row <= screen_rows; ++row) {
                    for (int column = 1; column <= screen_columns; ++column) {
                        ASSERT_TRUE(testing::looks_alike(model.cell(row, column),
                                                         expected_look(screen.cell(row, column))))
                            << terminal.type << ", frame " << frame << ", row " << row << " column "
                            << column;
                    }
                }
                if (screen.cursor_visible()) {
                    ASSERT_EQ(model.cursor_row(), screen.cursor_row()) << terminal.type;
                    ASSERT_EQ(model.cursor_column(), screen.cursor_column()) << terminal.type;
                }
            }
            EXPECT_TRUE(model.unknown_sequences().empty())
                << terminal.type << ": " << model.unknown_sequences().front();
        }
    }
}

// A terminal for the writers to be compared on: its description, colours and glyphs.
struct Profile {
    const char* name;
    TerminalStrings (*strings)();
    ColourDepth depth;
    ColourMode mode = ColourMode::palette;
    bool line_drawing = false;  // frames and blocks from the line-drawing set
};

// Glyphs as outside a UTF-8 locale: frames and blocks as letters of the line-drawing set,
// double lines as single ones, so that two bytes can look the same.
std::array<TerminalGlyph, 256> line_drawing_glyphs() {
    std::array<TerminalGlyph, 256> glyphs = utf8_glyphs();
    for (const auto& [byte, letter] : {std::pair{0xC4, 'q'},
                                       {0xCD, 'q'},
                                       {0xB3, 'x'},
                                       {0xBA, 'x'},
                                       {0xDA, 'l'},
                                       {0xC9, 'l'},
                                       {0xBB, 'k'},
                                       {0xDB, 'a'}}) {
        glyphs[static_cast<std::size_t>(byte)] = {std::string(1, letter), true};
    }
    return glyphs;
}

// A frame of random edits, the same on every screen it is made on: cells and texts in random
// colours (line-drawing glyphs, blanks, the last cells among them), blank row ends, now and
// then a clear, a scroll of part of the screen, and cells changed and changed back.
class RandomEdits {
  public:
    explicit RandomEdits(unsigned seed) : random_(seed) {}

    void frame(std::vector<Screen*> screens) {
        const int kind = draw(24);
        const int row = 1 + draw(screen_rows), column = 1 + draw(screen_columns);
        const int foreground = draw(16), background = draw(3) == 0 ? 0 : draw(8);
        for (Screen* screen : screens) {
            if (kind == 0) {
                screen->set_colours(foreground, background);
                screen->clear_screen();
            } else if (kind == 1) {
                screen->set_text_area(1 + row % 5, 20 + column % 6);
                screen->set_colours(foreground, background);
                screen->move_cursor(screen_rows, 1);
                screen->line_end();
                screen->set_text_area(1, screen_rows);
            } else if (kind == 2) {  // changed and changed back
                const Cell before = screen->cell(row, column);
                put(*screen, row, column, "#", foreground, background);
                put(*screen, row, column, std::string(1, static_cast<char>(before.character)),
                    before.colours.foreground, before.colours.background);
            }
        }
        const int changes = kind == 3 ? 2000 : draw(50);
        for (int change = 0; change < changes; ++change) {
            const int at_row = 1 + draw(screen_rows), at_column = 1 + draw(screen_columns);
            const int fore = draw(16), back = draw(8);
            std::string text(draw(8) == 0 ? 1 + static_cast<std::size_t>(draw(30)) : 1, ' ');
            for (char& character : text) {
                character = characters_[static_cast<std::size_t>(draw(characters_.size()))];
            }
            for (Screen* screen : screens) {
                put(*screen, at_row, at_column, text, fore, back);
            }
        }
        const int tail_row = 1 + draw(screen_rows);
        const int tail_from = draw(3) == 0 ? 1 : 1 + draw(screen_columns);
        const int last_cells = 1 + draw(3);
        const char last = characters_[static_cast<std::size_t>(draw(characters_.size()))];
        const int cursor_row = 1 + draw(screen_rows);
        const int cursor_column =
            draw(10) == 0 ? console::pending_column : 1 + draw(screen_columns);
        const bool cursor_shown = draw(2) == 0;
        for (Screen* screen : screens) {
            if (kind % 4 == 1) {
                put(*screen, tail_row, tail_from,
                    std::string(static_cast<std::size_t>(screen_columns + 1 - tail_from), ' '),
                    foreground, background);
            }
            if (kind % 5 == 2) {
                put(*screen, screen_rows, screen_columns + 1 - last_cells,
                    std::string(static_cast<std::size_t>(last_cells), last), foreground,
                    background);
            }
            screen->move_cursor(cursor_row, cursor_column);
            screen->show_cursor(cursor_shown);
        }
    }
    int draw(std::size_t count) { return static_cast<int>(random_() % count); }

  private:
    std::mt19937 random_;
    const std::string characters_ =
        std::string("  \0\xff\xc9\xcd\xbb\xba\xc4\xb3\xda\xb0\xdb\xe0", 14) + "ab.-1234567890";
};

// The writer that learns the changed cells from the screen sends exactly the bytes of the one
// that compares every cell with what it sent, frame after frame, on every kind of terminal:
// palette and RGB colours, eight colours and none, line-drawing glyphs, a terminal that
// erases in colour and one that does not, and the last cell of terminals that wrap at once.
TEST(FrameWriter, KnowingTheChangedCellsSendsTheBytesOfComparingEveryCell) {
    const Profile profiles[] = {
        {"xterm-256color", [] { return strings_of("xterm-256color"); }, ColourDepth::sixteen},
        {"xterm-256color, RGB", [] { return strings_of("xterm-256color"); }, ColourDepth::sixteen,
         ColourMode::rgb},
        {"xterm-direct", direct_colour_strings, ColourDepth::sixteen, ColourMode::palette_by_sgr},
        {"tmux-256color", [] { return strings_of("tmux-256color"); }, ColourDepth::sixteen},
        {"xterm, line drawing", [] { return strings_of("xterm"); }, ColourDepth::eight,
         ColourMode::palette, true},
        {"linux", [] { return strings_of("linux"); }, ColourDepth::eight},
        {"vt100", [] { return strings_of("vt100"); }, ColourDepth::none, ColourMode::palette, true},
        {"ansi", [] { return strings_of("ansi"); }, ColourDepth::sixteen},
        {"ansi with margins",
         [] {
             TerminalStrings strings = strings_of("ansi");
             strings.margins_off = "\x1b[?7l";
             strings.margins_on = "\x1b[?7h";
             return strings;
         },
         ColourDepth::eight},
    };
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(profile.name);
        const auto glyphs = profile.line_drawing ? line_drawing_glyphs() : utf8_glyphs();
        FrameWriter knowing(profile.strings(), glyphs, profile.depth, profile.mode);
        FrameWriter comparing(profile.strings(), glyphs, profile.depth, profile.mode);
        Screen told_apart;  // its frames follow one another
        Screen one_frame;   // always frame 0: every cell is compared
        RandomEdits edits(20261225);
        for (int frame = 0; frame < 400; ++frame) {
            edits.frame({&told_apart, &one_frame});
            if (edits.draw(12) == 0) {
                told_apart.start_next_frame();  // a frame the writer never sees
            }
            if (edits.draw(40) == 0) {
                knowing.forget_contents();
                comparing.forget_contents();
            }
            ASSERT_EQ(printable(knowing.write(told_apart)), printable(comparing.write(one_frame)))
                << "frame " << frame;
            told_apart.start_next_frame();
            if (edits.draw(30) == 0) {
                ASSERT_EQ(printable(knowing.hand_over()), printable(comparing.hand_over()))
                    << "frame " << frame;
            }
        }
    }
}

}  // namespace
}  // namespace trasfo::platform
