// An analytics back end that keeps its events in memory: for tests and for runs that must
// not touch the disk.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/analytics.h"
#include "platform/log.h"

namespace ss {

class RecordingAnalytics final : public Analytics {
public:
    explicit RecordingAnalytics(const Log& log) : log_(log) {}

    void Initialize() override {
        if (initialized_) return;
        initialized_ = true;
        events_.emplace_back("initialize", std::string());
    }
    void SetCustomDimension01(std::string_view value) override {
        if (!initialized_) {
            log_.Warning("Analytics: custom dimension 1 set before Initialize; ignored");
            return;
        }
        events_.emplace_back("custom_dimension_01", std::string(value));
    }

    bool initialized() const { return initialized_; }
    // (event, value) in call order.
    const std::vector<std::pair<std::string, std::string>>& events() const { return events_; }

private:
    const Log& log_;
    bool initialized_ = false;
    std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace ss
