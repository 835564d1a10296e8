// First-launch marking for analytics.
#include "level/ga_initializer.h"

#include "platform/analytics.h"
#include "platform/settings.h"
#include "platform/world.h"

namespace ss {

void GAInitializer::Start() {
    Analytics& analytics = world().Service<Analytics>();
    analytics.Initialize();
    Settings& settings = world().Service<Settings>();
    // Read with a default: the read writes nothing, so a launch that ends before the
    // dimension is set still counts as a first launch next time.
    if (settings.GetInt(FirstInitGAPrefKey, 0) != 0) return;
    analytics.SetCustomDimension01(kNewUserTag);
    settings.SetInt(FirstInitGAPrefKey, 1);
}

}  // namespace ss
