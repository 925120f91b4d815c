// A later pass of the main loop (the key's action, the values drawn, the calculation and its
// results shown) allocates nothing on the heap.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/session.h"
#include "console/headless_terminal.h"
#include "support/allocation_counter.h"
#include "support/temporary_directory.h"

namespace trasfo::testing {
namespace {

namespace key = console::key;

// Counts the allocations from the return of one key to the wait for the next.
class CountingTerminal : public console::HeadlessTerminal {
  public:
    CountingTerminal() { allocations_per_key.reserve(256); }

    std::optional<console::Keystroke> next_keystroke() override {
        allocations_per_key.push_back(allocations_so_far() - count_at_last_key_);
        const auto keystroke = HeadlessTerminal::next_keystroke();
        count_at_last_key_ = allocations_so_far();
        return keystroke;
    }

    // Entry 0 is the start-up; entry n follows the n-th key.
    std::vector<std::size_t> allocations_per_key;

  private:
    std::size_t count_at_last_key_ = 0;
};

struct NamedKey {
    std::string_view name;
    std::uint8_t scan_code;
};

// Every field stepped both ways, the extra watts, a cleared secondary and a key without an
// action, then one field stepped far up so that its value and the results grow wide.
std::vector<NamedKey> key_script() {
    std::vector<NamedKey> keys;
    for (int field = 0; field < design::field_count; ++field) {
        keys.insert(keys.end(), {{"Right", key::right},
                                 {"Keypad +", key::keypad_plus},
                                 {"Left", key::left},
                                 {"Keypad -", key::keypad_minus},
                                 {"Down", key::down}});
    }
    keys.insert(keys.end(), {{"Up", key::up},
                             {"PgUp", key::page_up},
                             {"Ctrl+Up", key::ctrl_up},
                             {"PgDn", key::page_down},
                             {"Enter", key::enter},
                             {"Tab, which has no action", key::tab}});
    keys.insert(keys.end(), 60, {"Right, held", key::right});
    return keys;
}

TEST(LaterPass, AllocatesNothingAfterAnyKey) {
    TemporaryDirectory directory;
    directory.write("param.dat", usual_parameters);
    auto owned_terminal = std::make_unique<CountingTerminal>();
    CountingTerminal& terminal = *owned_terminal;
    const std::vector<NamedKey> keys = key_script();
    for (const NamedKey& named : keys) {
        terminal.press(named.scan_code);
    }
    terminal.press(key::esc);
    console::Console console(std::move(owned_terminal), directory.path());
    app::Application app(console);

    app::start_up(app);

    ASSERT_EQ(terminal.allocations_per_key.size(), keys.size() + 1);
    ASSERT_GT(terminal.allocations_per_key[0], 0u) << "the counting operator new is not in use";
    for (std::size_t n = 1; n < terminal.allocations_per_key.size(); ++n) {
        EXPECT_EQ(terminal.allocations_per_key[n], 0u)
            << "after key " << n << " (" << keys[n - 1].name << ")";
    }
}

// The workshop's keys, after a first opening has converted its template: every setting stepped
// both ways, past its bounds too, the tap sets, the centre-tapped HT, the heater, the screen and
// the turns for the load, the automatic pick again,
// Enter, a key without an action, and
// the way back to the form and in again.
std::vector<NamedKey> workshop_script() {
    static constexpr std::array<NamedKey, 9> steps = {{{"Up", key::up},
                                                       {"Down", key::down},
                                                       {"Right", key::right},
                                                       {"Left", key::left},
                                                       {"PgUp", key::page_up},
                                                       {"PgDn", key::page_down},
                                                       {"Keypad +", key::keypad_plus},
                                                       {"Keypad -", key::keypad_minus},
                                                       {"G, the next steel", key::g}}};
    std::vector<NamedKey> keys = {{"F2, opening the workshop the first time", key::f2}};
    for (const NamedKey& named : steps) {
        keys.insert(keys.end(), 14, named);
    }
    keys.insert(keys.end(), {{"P, the first tap set", key::p},
                             {"P, the next", key::p},
                             {"C, AT 4+5", key::c},
                             {"C, apart again", key::c},
                             {"C, AT 4+5 again", key::c},
                             {"R, the heater on BT 2", key::r},
                             {"R, on none", key::r},
                             {"E, the screen", key::e},
                             {"T, turns for the load", key::t},
                             {"T, the calculation's again", key::t},
                             {"Home", key::home},
                             {"Enter", key::enter},
                             {"Canc, the watts before Enter", key::del},
                             {"Canc again, with nothing to give back", key::del},
                             {"Tab, which has no action", key::tab},
                             {"F2, back to the form", key::f2},
                             {"Right on the form", key::right},
                             {"F2, the workshop again", key::f2},
                             {"Esc, back to the form", key::esc}});
    return keys;
}

TEST(WorkshopKeys, AllocateNothing) {
    TemporaryDirectory directory;
    directory.write("param.dat", usual_parameters);
    auto owned_terminal = std::make_unique<CountingTerminal>();
    CountingTerminal& terminal = *owned_terminal;
    std::vector<NamedKey> keys = workshop_script();
    // Enter in the workshop changed the extra watts: the bench asks before quitting, S answers.
    keys.push_back({"Esc, asking before quitting", key::esc});
    for (const NamedKey& named : keys) {
        terminal.press(named.scan_code);
    }
    terminal.press(key::s);
    console::Console console(std::move(owned_terminal), directory.path());
    app::Application app(console);
    app.workshop_enabled = true;

    app::start_up(app);

    ASSERT_EQ(terminal.allocations_per_key.size(), keys.size() + 1);
    for (std::size_t n = 2; n < terminal.allocations_per_key.size(); ++n) {
        EXPECT_EQ(terminal.allocations_per_key[n], 0u)
            << "after key " << n << " (" << keys[n - 1].name << ")";
    }
}

}  // namespace
}  // namespace trasfo::testing
