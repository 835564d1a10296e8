// Device and application information: the model string, where the application keeps its
// data, its product name and the screen size.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace ss {

class Device {
public:
    static constexpr std::string_view kProductName = "StackSquad";

    Device(std::string model, std::string dataPath, glm::ivec2 screenSize)
        : model_(std::move(model)), dataPath_(std::move(dataPath)), screenSize_(screenSize) {}

    // The hardware model as the platform names it ("iPhone10,3" on a phone; the desktop
    // names itself "Desktop <system> <machine>" unless told otherwise).
    const std::string& model() const { return model_; }
    // The application's data folder, ending in '/', so a name can follow it directly.
    const std::string& dataPath() const { return dataPath_; }
    std::string_view productName() const { return kProductName; }

    // In pixels; the front end keeps it up to date (headless: the configured size).
    int screenWidth() const { return screenSize_.x; }
    int screenHeight() const { return screenSize_.y; }
    glm::ivec2 screenSize() const { return screenSize_; }
    void screenSize(glm::ivec2 size) { screenSize_ = size; }

    // Asks the front end to close the application after the current frame. Nothing needs
    // saving first: every stored setting is on disk the moment it is written.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    std::string model_;
    std::string dataPath_;
    glm::ivec2 screenSize_;
    bool quitRequested_ = false;
};

}  // namespace ss
