// Programmer errors: a condition the code relies on that only a bug can break (a dead
// handle dereferenced, a service used before it is installed, a stage out of range).
//
// SS_ASSERT(condition, message) checks in debug builds and wherever SS_ENABLE_ASSERTS is
// defined (the sanitizer build); elsewhere it compiles to nothing and the condition is
// not evaluated. A failure goes to the assert handler: the default one prints the
// expression, message and place to standard error and aborts. A replacement (a test's)
// may return; the code after the assert then takes its safe way out where it has one.
// Bad data is not a programmer error: it is logged and refused, never asserted.
#pragma once

namespace ss {

using AssertHandler = void (*)(const char* expression, const char* message, const char* file,
                               int line);

// Installs a handler (null restores the default) and returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);
void AssertFailed(const char* expression, const char* message, const char* file, int line);

}  // namespace ss

#if !defined(NDEBUG) || defined(SS_ENABLE_ASSERTS)
#define SS_ASSERTS_ENABLED 1
#define SS_ASSERT(condition, message)   \
    ((condition) ? static_cast<void>(0) \
                 : ::ss::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
#define SS_ASSERTS_ENABLED 0
#define SS_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
