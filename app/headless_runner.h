// The headless runner: loads a scene into a full runtime and runs it at a fixed 60 Hz with
// scripted input, a replay or the autoplay bot, then writes the state dump. No window, no GPU; the
// same frames as the desktop mode, so a run repeats exactly for the same files, seed and script.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/fixed_step.h"
#include "app/options.h"
#include "engine/runtime.h"

namespace ss::app {

inline constexpr int kHeadlessHz = kTicksPerSecond;

// The frames a run takes: --frames, or --seconds rounded up to whole frames, or 60.
int FramesToRun(const Options& options);

// Sees the fresh runtime before the scene loads (tests register their own component types).
using PrepareWorld = std::function<void(World&)>;

// A full runtime with the options' scene loaded (the desktop mode starts the same way);
// null, with the loader's message in error, when the scene is refused.
std::unique_ptr<World> LoadSceneWorld(const Options& options, const RuntimeOptions& runtime,
                                      std::string& error, const PrepareWorld& prepare = nullptr);

// Runs and returns the exit code: 0 on success; 1, with the message on err, when the
// scene, the input script or the dump file is refused or cannot be read or written.
int RunHeadless(const Options& options, std::ostream& out, std::ostream& err,
                const PrepareWorld& prepare = nullptr);

}  // namespace ss::app
