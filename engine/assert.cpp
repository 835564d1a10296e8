// The assert handler behind SS_ASSERT (see platform/assert.h).
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace ss {

namespace {

void PrintAndAbort(const char* expression, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, expression, message);
    std::fflush(stderr);
    std::abort();
}

// The process's one handler: asserts can fire before any world exists.
AssertHandler gHandler = &PrintAndAbort;

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    const AssertHandler previous = gHandler;
    gHandler = handler != nullptr ? handler : &PrintAndAbort;
    return previous;
}

void AssertFailed(const char* expression, const char* message, const char* file, int line) {
    gHandler(expression, message, file, line);
}

}  // namespace ss
