// A help that cannot be shown: the reason on row 25 in the form of the file failures, a key,
// and the form back; a help shown, whatever its pager ended with, says nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "robustness.h"

namespace trasfo::testing {
namespace {

namespace key = console::key;

TEST(HelpFaults, EachWayTheViewerFailsIsSaidOnRow25ThenTheFormComesBack) {
    struct Case {
        const char* what;
        console::CommandOutcome outcome;
        std::string reason;  // empty: no message
    };
    const Case cases[] = {
        {"shown", {0, 0}, ""},
        {"the pager's own status", {1, 0}, ""},
        {"the pager ended by a signal", {128 + 13, 0}, ""},
        {"lis missing", {127, 0}, "lis non trovato"},
        {"lis not executable", {126, 0}, "lis non eseguibile"},
        {"no document", {3, 0}, "documento non trovato"},
        {"no pager", {4, 0}, "nessun visualizzatore"},
        {"no file descriptors", {0, EMFILE}, "descrittori esauriti"},
        {"no shell", {0, ENOENT}, "comando non avviato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        session.terminal->command_outcome = c.outcome;
        session.terminal->press(key::f1);
        if (!c.reason.empty()) {
            session.terminal->press(key::down);  // the key the message waits for
        }
        session.terminal->press(key::down);
        session.run();

        std::vector<std::string> expected;
        if (!c.reason.empty()) {
            expected.push_back("Errore: impossibile mostrare l'aiuto (" + c.reason +
                               ") - premere un tasto");
        }
        EXPECT_EQ(failure_messages(*session.terminal), expected);
        EXPECT_EQ(session.terminal->commands, std::vector<std::string>{"lis velcor.dok"});
        EXPECT_EQ(session.app.current_field, 4);  // only the key after the message moved on
        EXPECT_EQ(row_text(session.last_frame(), 25).substr(0, 16), " Tasti da usare:");
    }
}

}  // namespace
}  // namespace trasfo::testing
