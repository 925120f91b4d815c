#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "design/design.h"
#include "edit/edit.h"

namespace trasfo {
namespace {

namespace key = console::key;

// What the editing keys work on: the design and the current field.
struct EditedDesign {
    design::Design design;
    int current_field = design::first_secondary_field;
};

class SteppingTest : public ::testing::Test {
  protected:
    EditedDesign edited;
};

constexpr int until_it_stops = 0;
constexpr int longest_run = 100000;

// Presses the key the given number of times, or until a press changes nothing; gives the number
// of presses that changed the current value.
int press_step(EditedDesign& edited, std::uint8_t key_code, int presses) {
    int changes = 0;
    for (int press = 0; press < (presses == until_it_stops ? longest_run : presses); ++press) {
        const float before = edited.design.value(edited.current_field);
        edit::step_value(edited.design, edited.current_field, key_code);
        if (edited.design.value(edited.current_field) != before) {
            ++changes;
        } else if (presses == until_it_stops) {
            break;
        }
    }
    return changes;
}

struct SteppingCase {
    const char* what;
    int field;
    float start;
    std::uint8_t lead_key;  // first pressed until it stops, uncounted (0: none)
    std::uint8_t key;
    int presses;  // until_it_stops, or a number of presses
    int changes;
    float end;  // exactly
};

const SteppingCase stepping_cases[] = {
    {"primary 220 Left", 1, 220, 0, key::left, 1, 1, 215},
    {"primary 220 Right", 1, 220, 0, key::right, 1, 1, 221},
    {"primary 220 keypad minus", 1, 220, 0, key::keypad_minus, 1, 1, 215},
    {"primary 220 keypad plus", 1, 220, 0, key::keypad_plus, 1, 1, 225},
    {"primary 10 Left stops at 5", 1, 10, 0, key::left, until_it_stops, 1, 5},
    {"primary 6 Left", 1, 6, 0, key::left, until_it_stops, 0, 6},
    {"primary 6 keypad minus stops at 1", 1, 6, 0, key::keypad_minus, until_it_stops, 1, 1},
    {"primary 498 keypad plus passes 500", 1, 498, 0, key::keypad_plus, until_it_stops, 1, 503},
    {"primary Right up to 500", 1, 220, 0, key::right, until_it_stops, 280, 500},
    {"flux Left", 2, 10000, 0, key::left, until_it_stops, 0, 10000},
    {"flux Right", 2, 10000, 0, key::right, until_it_stops, 0, 10000},
    {"flux 10000 keypad plus", 2, 10000, 0, key::keypad_plus, 1, 1, 10500},
    {"flux 10500 keypad minus twice", 2, 10500, 0, key::keypad_minus, 2, 2, 9900},
    {"flux keypad plus 8000 to 13000", 2, 8000, 0, key::keypad_plus, until_it_stops, 26, 13000},
    {"flux keypad minus 13000 to 8000", 2, 13000, 0, key::keypad_minus, until_it_stops, 26, 8000},
    {"flux 10400 keypad minus", 2, 10400, 0, key::keypad_minus, until_it_stops, 0, 10400},
    {"flux 10700 keypad minus", 2, 10700, 0, key::keypad_minus, until_it_stops, 1, 10200},
    {"flux 9999.5 keypad plus", 2, 9999.5f, 0, key::keypad_plus, until_it_stops, 0, 9999.5f},
    {"flux 7900 keypad plus", 2, 7900, 0, key::keypad_plus, until_it_stops, 0, 7900},
    {"flux 7900 keypad minus", 2, 7900, 0, key::keypad_minus, until_it_stops, 0, 7900},
    {"secondary 1 voltage 4 Left", 3, 4, 0, key::left, until_it_stops, 39, 0.100001566f},
    {"secondary 1 voltage 4 Right", 3, 4, 0, key::right, until_it_stops, 961, 100.099052f},
    {"secondary 1 voltage 4 keypad minus", 3, 4, 0, key::keypad_minus, until_it_stops, 0, 4},
    {"secondary 1 voltage 4 keypad plus", 3, 4, 0, key::keypad_plus, until_it_stops, 20, 104},
    {"main keyboard plus", 3, 4, 0, key::plus, 1, 0, 4},
    {"main keyboard minus", 3, 4, 0, key::minus, 1, 0, 4},
    {"secondary 4 voltage Left", 12, 320, 0, key::left, until_it_stops, 315, 5},
    {"secondary 4 voltage keypad minus", 12, 320, 0, key::keypad_minus, until_it_stops, 63, 5},
    {"secondary 5 voltage Right", 15, 320, 0, key::right, until_it_stops, 180, 500},
    {"secondary 5 voltage keypad plus", 15, 320, 0, key::keypad_plus, until_it_stops, 36, 500},
    {"secondary 1 current 0.7 Left", 4, 0.7f, 0, key::left, until_it_stops, 5, 0.199999988f},
    {"secondary 1 current 0.7 Right", 4, 0.7f, 0, key::right, until_it_stops, 193, 20.0000401f},
    {"secondary 1 current from its top, Left", 4, 0.7f, key::right, key::left, until_it_stops, 199,
     0.100000136f},
    {"secondary 4 current 0.035 Left", 13, 0.035f, 0, key::left, until_it_stops, 0, 0.035f},
    {"secondary 4 current 0.035 keypad minus", 13, 0.035f, 0, key::keypad_minus, 1, 1,
     0.0340000018f},
    {"secondary 4 current 0.035 keypad plus", 13, 0.035f, 0, key::keypad_plus, 1, 1, 0.0359999985f},
    {"secondary 4 current 0.035 keypad minus to the end", 13, 0.035f, 0, key::keypad_minus,
     until_it_stops, 35, 2.32830644e-10f},
    {"density 2 Left", 5, 2, 0, key::left, until_it_stops, 0, 2},
    {"density 2 keypad minus", 5, 2, 0, key::keypad_minus, until_it_stops, 0, 2},
    {"density 2 Right", 5, 2, 0, key::right, until_it_stops, 4, 4},
    {"density 2 keypad plus", 5, 2, 0, key::keypad_plus, until_it_stops, 2, 3},
    {"density 3.5 keypad plus", 17, 3.5f, 0, key::keypad_plus, until_it_stops, 0, 3.5f},
    {"density 4 Left", 14, 4, 0, key::left, until_it_stops, 4, 2},
};

TEST_F(SteppingTest, CountsOfChangesAndEndValues) {
    for (const SteppingCase& c : stepping_cases) {
        SCOPED_TRACE(c.what);
        edited.design = {};
        edited.design.extra_watts = 1.5f;
        edited.current_field = c.field;
        edited.design.value(c.field) = c.start;
        if (c.lead_key != 0) {
            press_step(edited, c.lead_key, until_it_stops);
        }

        EXPECT_EQ(press_step(edited, c.key, c.presses), c.changes);
        EXPECT_EQ(edited.design.value(c.field), c.end);
        EXPECT_EQ(edited.current_field, c.field);
        for (int other = 1; other <= design::field_count; ++other) {
            if (other != c.field) {
                EXPECT_EQ(edited.design.value(other), 0.0f) << "field " << other;
            }
        }
        EXPECT_EQ(edited.design.extra_watts, 1.5f);
    }
}

// Each field follows its own group's rule: Left and keypad plus from 10 tell the six apart.
TEST_F(SteppingTest, EveryFieldSteppedByItsGroupsRule) {
    struct GroupSteps {
        float after_left;
        float after_keypad_plus;
    };
    const GroupSteps primary{5, 15}, flux{10, 10}, low_voltage{9.9f, 15}, high_voltage{9, 15},
        current{9.9f, 10.001f}, density{9.5f, 10};
    const GroupSteps by_field[design::field_count] = {
        primary, flux,    low_voltage,  current, density, low_voltage,
        current, density, low_voltage,  current, density, high_voltage,
        current, density, high_voltage, current, density,
    };
    for (int field = 1; field <= design::field_count; ++field) {
        SCOPED_TRACE(field);
        edited.current_field = field;
        edited.design.value(field) = 10;
        edit::step_value(edited.design, edited.current_field, key::left);
        EXPECT_FLOAT_EQ(edited.design.value(field), by_field[field - 1].after_left);
        edited.design.value(field) = 10;
        edit::step_value(edited.design, edited.current_field, key::keypad_plus);
        EXPECT_FLOAT_EQ(edited.design.value(field), by_field[field - 1].after_keypad_plus);
    }
}

TEST_F(SteppingTest, UpAndDownMoveOneFieldWithoutWrapping) {
    const std::vector<std::pair<std::uint8_t, int>> presses_and_fields = {
        {key::up, 2},   {key::up, 1},    {key::up, 1},        {key::down, 2},
        {key::left, 2}, {key::enter, 2}, {key::page_down, 2},
    };
    edited.current_field = 3;
    for (const auto& [key_code, field] : presses_and_fields) {
        edit::move_field(edited.current_field, key_code);
        EXPECT_EQ(edited.current_field, field);
    }

    for (int expected = 3; expected <= design::field_count; ++expected) {
        edit::move_field(edited.current_field, key::down);
        EXPECT_EQ(edited.current_field, expected);
    }
    edit::move_field(edited.current_field, key::down);
    EXPECT_EQ(edited.current_field, design::field_count);
}

TEST_F(SteppingTest, EnterClearsVoltageAndCurrentOfTheSecondaryUnderTheCursor) {
    struct ClearCase {
        int field;
        int cleared_voltage;  // 0 when nothing is cleared
    };
    const ClearCase cases[] = {
        {1, 0},  {2, 0},  {3, 3},   {4, 3},   {5, 0},  {6, 6},   {7, 6},   {8, 0},  {9, 9},
        {10, 9}, {11, 0}, {12, 12}, {13, 12}, {14, 0}, {15, 15}, {16, 15}, {17, 0},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.field);
        for (int field = 1; field <= design::field_count; ++field) {
            edited.design.value(field) = static_cast<float>(field) + 0.5f;
        }
        edited.current_field = c.field;

        edit::clear_secondary(edited.design, edited.current_field);

        EXPECT_EQ(edited.current_field, c.field);
        for (int field = 1; field <= design::field_count; ++field) {
            const bool cleared = c.cleared_voltage != 0 &&
                                 (field == c.cleared_voltage || field == c.cleared_voltage + 1);
            EXPECT_EQ(edited.design.value(field), cleared ? 0.0f : static_cast<float>(field) + 0.5f)
                << "field " << field;
        }
    }
}

TEST_F(SteppingTest, ExtraWattsByHalfWattsNeverSteppedDownFromZero) {
    struct ExtraWattsCase {
        const char* what;
        float start;
        std::vector<std::uint8_t> keys;
        float end;
    };
    const ExtraWattsCase cases[] = {
        {"PgDn at 0", 0, {key::page_down}, 0},
        {"Ctrl+Down at 0", 0, {key::ctrl_down}, 0},
        {"PgUp then Ctrl+Up", 0, {key::page_up, key::ctrl_up}, 1.0f},
        {"up and back down to 0",
         0,
         {key::page_up, key::ctrl_up, key::page_down, key::ctrl_down, key::page_down},
         0},
        {"0.3 from a file, PgDn twice", 0.3f, {key::page_down, key::page_down}, -0.199999988f},
        {"no upper bound", 1000, {key::page_up}, 1000.5f},
        {"other keys", 2, {key::up, key::right, key::keypad_plus, key::enter}, 2},
    };
    for (const ExtraWattsCase& c : cases) {
        SCOPED_TRACE(c.what);
        edited.design = {};
        edited.design.extra_watts = c.start;
        for (std::uint8_t key_code : c.keys) {
            edit::step_extra_watts(edited.design, key_code);
        }
        EXPECT_EQ(edited.design.extra_watts, c.end);
        EXPECT_EQ(edited.design.values, design::Design{}.values);
    }
}

// A debug build stops on a field outside 1 to 17 instead of stepping a value beside the design.
TEST(DesignFieldDeathTest, AFieldOutsideTheSeventeenStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are made in debug builds only";
#endif
    design::Design design;
    EXPECT_EQ(&design.value(design::field_count), &design.values.back());
    for (const int field : {0, design::field_count + 1}) {
        EXPECT_DEATH((void)design.value(field), "field") << field;
    }
}

}  // namespace
}  // namespace trasfo
