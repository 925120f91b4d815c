#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless_terminal.h"
#include "edit/edit.h"
#include "form/form.h"
#include "support/design_state.h"
#include "support/recording_terminal.h"
#include "support/screen_picture.h"
#include "support/small_disk.h"
#include "support/temporary_directory.h"

namespace trasfo {
namespace {

namespace fs = std::filesystem;
namespace key = console::key;
using console::Colours;
using design::SetupParameters;
using testing::colour_row;
using testing::text_at;

using testing::RecordingTerminal;

std::unique_ptr<console::Terminal> recording_terminal(RecordingTerminal*& kept) {
    auto terminal = std::make_unique<RecordingTerminal>();
    kept = terminal.get();
    return terminal;
}

const std::string default_parameter_file = " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n";
// The defaults the screen names, which the file above holds.
SetupParameters shown_defaults() {
    SetupParameters setup;
    for (const design::SetupParameter& parameter : design::setup_parameters) {
        setup.*parameter.value = parameter.shown_default;
    }
    return setup;
}
const SetupParameters default_parameters = shown_defaults();

class SetupScreenTest : public ::testing::Test {
  protected:
    void press(std::uint8_t key_code, int times = 1) {
        for (int n = 0; n < times; ++n) {
            terminal->press(key_code);
        }
    }

    // One visit to the setup screen with the keys scripted so far.
    void run_setup(const SetupParameters& setup) {
        terminal->screens.clear();
        app.setup_copy = setup;
        edit::setup_command(app.console, app.setup_copy, app.active_copy, app.design.name);
    }

    const console::Screen& screen_at_last_key() const { return terminal->screens.back(); }

    std::string parameter_file() const {
        std::ifstream file(directory / "param.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void write_parameter_file(const std::string& bytes) const {
        std::ofstream(directory / "param.dat", std::ios::binary) << bytes;
    }

    // The main form with the design name, as the S key must leave the screen.
    void expect_form_redrawn() const {
        console::Console reference{std::make_unique<console::HeadlessTerminal>(), directory};
        form::draw_main_form(reference);
        form::draw_design_name(reference, app.design.name);
        EXPECT_EQ(testing::screen_text(console.screen()), testing::screen_text(reference.screen()));
        for (int row = 1; row <= console::screen_rows; ++row) {
            for (int column = 1; column <= console::screen_columns; ++column) {
                ASSERT_EQ(testing::colours_at(console.screen(), row, column),
                          testing::colours_at(reference.screen(), row, column))
                    << "row " << row << " column " << column;
            }
        }
    }

    testing::TemporaryDirectory temporary;
    fs::path directory = temporary.path();
    RecordingTerminal* terminal = nullptr;
    console::Console console{recording_terminal(terminal), directory};
    testing::DesignState app{console};
};

constexpr int value_column = 40;
constexpr int parameter_screen_rows[] = {11, 13, 15, 17};

TEST_F(SetupScreenTest, FrameOverTheFormWithValuesAndHighlight) {
    app.design.name = "ultimo";
    form::draw_main_form(console);
    const console::Screen form = console.screen();
    press(key::esc);
    run_setup(default_parameters);

    const console::Screen& shown = terminal->screens.front();
    const std::vector<std::string> frame = {
        "              SETUP PARAMETRI ARBITRARI              ",
        "        ( usare i tasti freccia, più e meno )        ",
        "             (  confermare con INVIO  )              ",
        "┌───────────────────────────────────┬───────┬───────┐",
        "│Parametri arbitrari variabili      │ range │default│",
        "├───────────────────────────────────┼───────┤───────┤",
        "│Rendimento trasfo             80 % │65 / 95│  80   │",
        "│                                   │       │       │",
        "│Indice per calcolo sezione   1.35  │1.0/1.6│  1.35 │",
        "│                                   │       │       │",
        "│Indice di trasferimento      4.5 % │ 2 / 9 │  4.5  │",
        "│                                   │       │       │",
        "│Indice di ingombro           1.30% │1.1/1.5│  1.3  │",
        "└───────────────────────────────────┴───────┴───────┘",
    };
    const testing::ColourLegend legend = {
        {'f', {7, 1}}, {'v', {11, 0}}, {'h', {1, 7}}, {'.', {7, 0}}};
    const std::string frame_colours(53, 'f');
    std::vector<std::string> colours(frame.size(), frame_colours);
    colours[6].replace(30, 3, "hhh");
    colours[8].replace(30, 4, "vvvv");
    colours[10].replace(30, 3, "vvv");
    colours[12].replace(30, 4, "vvvv");

    for (int line = 0; line < static_cast<int>(frame.size()); ++line) {
        const int row = 5 + line;
        SCOPED_TRACE(row);
        EXPECT_EQ(text_at(shown, row, 10, 53), frame[static_cast<std::size_t>(line)]);
        EXPECT_EQ(colour_row(shown, row, legend).substr(9, 53),
                  colours[static_cast<std::size_t>(line)]);
    }
    // Drawn over the form, which stays as it was around the frame.
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            if (row < 5 || row > 18 || column < 10 || column > 62) {
                ASSERT_EQ(shown.cell(row, column), form.cell(row, column))
                    << "row " << row << " column " << column;
            }
        }
    }
    EXPECT_EQ(shown.colours(), (Colours{7, 0}));

    // Closed: the form and the name again, the name black on cyan as the form leaves it.
    expect_form_redrawn();
    EXPECT_EQ(text_at(console.screen(), 1, 58, 6), "ULTIMO");
    EXPECT_EQ(testing::colours_at(console.screen(), 1, 58), (Colours{0, 3}));
}

TEST_F(SetupScreenTest, HighlightFollowsUpAndDownWithinTheFourRows) {
    // Each key and the row highlighted at the next wait (1 to 4).
    const std::vector<std::pair<std::uint8_t, int>> keys_and_rows = {
        {key::up, 1},   {key::down, 2},  {key::down, 3},    {key::down, 4},
        {key::down, 4}, {key::up, 3},    {key::left, 3},    {key::right, 3},
        {key::plus, 3}, {key::minus, 3}, {key::page_up, 3},
    };
    for (const auto& [key_code, row] : keys_and_rows) {
        press(key_code);
    }
    press(key::esc);
    run_setup(default_parameters);

    ASSERT_EQ(terminal->screens.size(), keys_and_rows.size() + 1);
    for (std::size_t wait = 0; wait < terminal->screens.size(); ++wait) {
        const int highlighted = wait == 0 ? 1 : keys_and_rows[wait - 1].second;
        for (int row = 1; row <= 4; ++row) {
            SCOPED_TRACE(::testing::Message() << "wait " << wait << " row " << row);
            EXPECT_EQ(testing::colours_at(terminal->screens[wait], parameter_screen_rows[row - 1],
                                          value_column),
                      row == highlighted ? (Colours{1, 7}) : (Colours{11, 0}));
        }
    }
    // Left, Right and the main keyboard's plus and minus stepped nothing.
    EXPECT_EQ(app.setup_copy, default_parameters);
}

struct SetupCase {
    const char* what;
    int row;  // 1 to 4
    float start;
    std::uint8_t key;
    int presses;  // that change the value; one more changes nothing
    float end;    // exactly
    const char* shown;
};

const SetupCase setup_cases[] = {
    {"efficiency 80 up", 1, 80, key::keypad_plus, 15, 95, " 95"},
    {"efficiency 80 down", 1, 80, key::keypad_minus, 15, 65, " 65"},
    {"efficiency 65 down", 1, 65, key::keypad_minus, 0, 65, " 65"},
    {"section index 1.35 up", 2, 1.35f, key::keypad_plus, 5, 1.59999979f, "1.60"},
    {"section index 1.35 down", 2, 1.35f, key::keypad_minus, 7, 1.00000036f, "1.00"},
    {"transfer index 4.5 up", 3, 4.5f, key::keypad_plus, 9, 9, "9.0"},
    {"transfer index 4.5 down", 3, 4.5f, key::keypad_minus, 5, 2, "2.0"},
    {"fill index 1.3 up", 4, 1.3f, key::keypad_plus, 2, 1.5f, "1.50"},
    {"fill index 1.3 down", 4, 1.3f, key::keypad_minus, 2, 1.0999999f, "1.10"},
    {"negative fill index down", 4, -1, key::keypad_minus, 0, -1, "%-1.00"},
};

float SetupParameters::*member_of_row(int row) {
    return design::setup_parameters[static_cast<std::size_t>(row - 1)].value;
}

float parameter(const SetupParameters& setup, int row) {
    return setup.*member_of_row(row);
}

SetupParameters with_parameter(SetupParameters setup, int row, float value) {
    setup.*member_of_row(row) = value;
    return setup;
}

TEST_F(SetupScreenTest, KeypadStepsWithinStrictSinglePrecisionBounds) {
    for (const SetupCase& c : setup_cases) {
        SCOPED_TRACE(c.what);
        const SetupParameters start = with_parameter(default_parameters, c.row, c.start);
        auto visit = [&](int presses) {
            press(key::down, c.row - 1);
            press(c.key, presses);
            press(key::esc);
            run_setup(start);
            return parameter(app.setup_copy, c.row);
        };

        if (c.presses > 0) {
            EXPECT_NE(visit(c.presses - 1), c.end) << "one press fewer";
        }
        EXPECT_EQ(visit(c.presses), c.end);
        EXPECT_EQ(text_at(screen_at_last_key(), parameter_screen_rows[c.row - 1], value_column,
                          static_cast<int>(std::string(c.shown).size())),
                  c.shown);
        EXPECT_EQ(visit(c.presses + 1), c.end) << "one press more";
        EXPECT_EQ(app.setup_copy, with_parameter(start, c.row, c.end));
        EXPECT_EQ(app.active_copy, app.setup_copy);
    }
}

TEST_F(SetupScreenTest, EscKeepsTheFileButTheValuesTakeEffect) {
    write_parameter_file(default_parameter_file);
    press(key::keypad_plus, 5);
    press(key::esc);
    run_setup(default_parameters);

    EXPECT_EQ(parameter_file(), default_parameter_file);
    const SetupParameters changed{85, 1.35f, 4.5f, 1.3f};
    EXPECT_EQ(app.setup_copy, changed);
    EXPECT_EQ(app.active_copy, changed);
    expect_form_redrawn();

    press(key::esc);
    run_setup(app.setup_copy);
    EXPECT_EQ(text_at(screen_at_last_key(), 11, value_column, 3), " 85");
}

TEST_F(SetupScreenTest, EndedInputClosesAsEsc) {
    app.active_copy = {75, 1.1f, 5, 0};
    run_setup(default_parameters);

    EXPECT_FALSE(fs::exists(directory / "param.dat"));
    EXPECT_EQ(app.active_copy, default_parameters);
    expect_form_redrawn();
}

TEST_F(SetupScreenTest, EnterWritesFourPlainNumberLines) {
    write_parameter_file("old contents that are longer than the new ones\r\n");
    press(key::enter);
    run_setup(default_parameters);

    EXPECT_EQ(parameter_file(), default_parameter_file);
    EXPECT_EQ(app.active_copy, default_parameters);
    expect_form_redrawn();
}

TEST_F(SetupScreenTest, ZerosAreShownKeptAndSteppedUpOnly) {
    const SetupParameters zeros{};
    app.active_copy = {75, 1.1f, 5, 0};
    for (int row = 1; row <= 4; ++row) {
        press(key::keypad_minus);
        press(key::down);
    }
    press(key::esc);
    run_setup(zeros);
    const console::Screen& shown = terminal->screens.front();
    EXPECT_EQ(text_at(shown, 11, value_column, 3), "  0");
    EXPECT_EQ(text_at(shown, 13, value_column, 4), "0.00");
    EXPECT_EQ(text_at(shown, 15, value_column, 3), "0.0");
    EXPECT_EQ(text_at(shown, 17, value_column, 4), "0.00");
    EXPECT_EQ(app.setup_copy, zeros);
    EXPECT_EQ(app.active_copy, zeros);

    press(key::keypad_plus, 64);
    press(key::esc);
    run_setup(zeros);
    EXPECT_EQ(app.setup_copy.efficiency, 64);
    press(key::keypad_plus, 65);
    press(key::esc);
    run_setup(zeros);
    EXPECT_EQ(app.setup_copy.efficiency, 65);

    press(key::enter);
    run_setup(zeros);
    EXPECT_EQ(parameter_file(), " 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

// A param.dat that cannot be written: the reason on row 25, a key, and the values still apply.
TEST_F(SetupScreenTest, FailedWriteIsReportedAndTheValuesStillApply) {
    struct FailureCase {
        const char* what;
        void (*make_unwritable)(const fs::path& parameter_file);
        console::FileError error;
    };
    const FailureCase cases[] = {
        {"a directory in its place", [](const fs::path& file) { fs::create_directory(file); },
         console::FileError::is_directory},
        {"a pipe in its place", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); },
         console::FileError::not_a_file},
        {"a full disk", nullptr, console::FileError::disk_full},
    };
    // The console keeps the directory it opened first, so the small disk goes in place before
    // the first case.
    testing::SmallDisk disk(directory);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = directory / "param.dat";
        fs::remove_all(file);
        if (c.make_unwritable != nullptr) {
            c.make_unwritable(file);
        } else {
            if (!disk.mounted()) {
                continue;  // mounting a small disk takes root
            }
            disk.fill();
        }
        app.active_copy = {};
        press(key::keypad_plus);
        press(key::enter);
        press(key::esc);  // the key that the message waits for
        run_setup(default_parameters);

        ASSERT_EQ(terminal->screens.size(), 3u);
        std::string message = "Errore: impossibile scrivere param.dat (" +
                              std::string(form::describe(c.error)) + ") - premere un tasto";
        message.resize(console::screen_columns, ' ');
        EXPECT_EQ(testing::row_text(screen_at_last_key(), 25), console::cp437_to_utf8(message));
        EXPECT_TRUE(terminal->script.empty());
        const SetupParameters changed{81, 1.35f, 4.5f, 1.3f};
        EXPECT_EQ(app.setup_copy, changed);
        EXPECT_EQ(app.active_copy, changed);
        expect_form_redrawn();
    }
}

}  // namespace
}  // namespace trasfo
