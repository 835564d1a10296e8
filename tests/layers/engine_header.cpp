// Must not compile for game-side targets: the engine's own headers are not on their path.
#include "engine/services.h"
