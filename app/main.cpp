// stacksquad: reads the command line and hands over to a mode: the desktop window, or the
// headless runner with --headless.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/desktop_app.h"
#include "app/endless_run.h"
#include "app/generate_command.h"
#include "app/headless_runner.h"
#include "app/options.h"
#include "app/progress_reset.h"

// Parses the arguments into one Options and hands it to a single mode, whose return value becomes
// the exit code. A parse error goes to stderr with the usage text and exits with 2. The order of
// the tests is the precedence: help, then the progress reset, then map generation, all before
// headless is looked at on its own.
int main(int argc, char** argv) {
    ss::app::Options options;
    std::string error;
    if (!ss::app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "stacksquad: %s\n%s", error.c_str(), ss::app::UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(ss::app::UsageText(), stdout);
        return 0;
    }
    if (options.resetProgress)
        return ss::app::ResetProgress(options, std::cin, std::cout, std::cerr,
                                      isatty(STDIN_FILENO));
    if (options.generateMap) return ss::app::RunGenerateMap(options, std::cout, std::cerr);
    // Without --headless an endless run falls through to the window, which receives the same
    // options.
    if (options.endless && options.headless)
        return ss::app::RunEndlessHeadless(options, std::cout, std::cerr);
    if (!options.headless) return ss::RunDesktop(options, std::cerr);
    return ss::app::RunHeadless(options, std::cout, std::cerr);
}
