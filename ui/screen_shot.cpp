// Screenshots on a key, into a folder per screen size.
#include "ui/screen_shot.h"

#include "platform/device.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/world.h"

namespace ss {

namespace {

// Takes a screenshot on one key, with game time stopped, and restores normal speed on another. A
// capture needs each step to succeed before the next: services found, folder made, its files
// counted, and only then the picture requested. The outcome arrives in a callback, so the line to
// log is built beforehand.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0;;) {
        const size_t found = text.find(what, at);
        if (found == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, found - at)).append(with);
        // The search goes on behind the match, so inserted text is not searched again. The
        // searched text must not be empty, or the position would never advance.
        at = found + what.size();
    }
}

}  // namespace

std::string ScreenShot::FolderFor(std::string_view dataPath, std::string_view productName,
                                  std::string_view sizeText) {
    // Data path "/game/Assets", product "Demo" and size "1080x1920" give
    // "/game/Demo_Screenshot/1080x1920".
    return ReplaceAll(dataPath, "/Assets", "/") + std::string(productName) + "_Screenshot/" +
           std::string(sizeText);
}

void ScreenShot::Update() {
    if (input().GetKeyDown(Key::P)) {
        // The scale stays at 0 even when the capture fails; O then sets it to exactly 1.
        time().timeScale(0.0f);
        Capture();
    }
    if (input().GetKeyDown(Key::O)) time().timeScale(1.0f);
}

void ScreenShot::Capture() {
    const Device* device = world().TryService<Device>();
    const Files* files = world().TryService<Files>();
    if (device == nullptr || files == nullptr) {
        log().Error("screenshot: no device or file service to save it with");
        return;
    }
    const std::string size =
        std::to_string(device->screenWidth()) + "x" + std::to_string(device->screenHeight());
    const std::string folder = FolderFor(device->dataPath(), device->productName(), size);
    const std::string fileName = size + "_" + random().NewGuid() + ".png";

    std::string error;
    if (!files->CreateFolder(folder, &error)) {
        log().Error("screenshot: cannot make the folder " + error);
        return;
    }
    const int held = files->CountFiles(folder);
    // A negative count means the listing failed; 0 is a new, empty folder.
    if (held < 0) {
        log().Error("screenshot: cannot list the folder " + folder);
        return;
    }
    // Counted before the picture exists, hence the one added: 4 files held are logged as 5.
    const std::string line = "***截图成功:" + fileName + "  |***存放路径" + folder +
                             "  |***该尺寸数量" + std::to_string(held + 1);
    // The callback holds the log and its own copy of the line, not this component.
    const Log& out = log();
    world().Service<Graphics>().CaptureScreenshot(folder + "/" + fileName,
                                                  [&out, line](bool written) {
                                                      if (written) out.Info(line);
                                                  });
}

}  // namespace ss
