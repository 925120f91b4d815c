#include "app/app.h"

int main() {
    trasfo::console::Console console(trasfo::console::open_real_terminal());
    trasfo::app::Application app(console);
    trasfo::app::start_up(app);
    return 0;
}
