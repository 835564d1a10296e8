// The test program's GL context, and the leak suppressions for the GL driver stack.
#include "gl_test_context.h"

#include "app/gl_window.h"

// Mesa's driver and LLVM keep per-process caches they never free; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libdrm\n";
}

// LLVM (inside Mesa's software rasteriser) allocates code buffers with operator new and
// Mesa frees them with free(); that mismatch is theirs. Our own code is checked for it in
// every other test program.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

namespace ss::test {

bool EnsureGlContext(std::string& error) {
    static GlWindow* window = nullptr;  // reachable to the end, never unloaded
    static std::string failure;
    if (window != nullptr) return true;
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    auto* created = new GlWindow();
    GlWindowOptions options;
    options.size = kGlTestSize;
    options.offscreen = true;
    if (created->Open(options, failure) != GlWindowResult::Ok) {
        delete created;
        error = failure.empty() ? "no offscreen GL" : failure;
        failure = error;
        return false;
    }
    window = created;
    return true;
}

}  // namespace ss::test
