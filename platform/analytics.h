// The analytics SDK as the game sees it: start it, and set custom dimension 1.
//
// Calls return at once; the SDK does its work (reading its own configuration, queueing
// and sending events) away from the frame. What it has to report appears in the log.
#pragma once

#include <string_view>

namespace ss {

class Analytics {
public:
    virtual ~Analytics() = default;

    // Starts the SDK with its own settings; the game passes none. Later calls do nothing.
    virtual void Initialize() = 0;
    // Events before Initialize are dropped with a warning.
    virtual void SetCustomDimension01(std::string_view value) = 0;
};

}  // namespace ss
