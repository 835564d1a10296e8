// The developer's screenshot keys: P freezes the game and saves a picture of the screen
// into a folder named after the screen size, O lets the game run on.
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"

namespace ss {

class ScreenShot final : public Component {
public:
    // The data path with every "/Assets" made "/", then the product name, "_Screenshot/"
    // and the size text ("1080x1920").
    static std::string FolderFor(std::string_view dataPath, std::string_view productName,
                                 std::string_view sizeText);

protected:
    void Update() override;

private:
    // Asks for the capture; the success line is logged only once the file is written,
    // and a folder that cannot be made or listed gives one error line and no capture.
    void Capture();
};

}  // namespace ss
