// Writes the captures requested during a frame once the frame is drawn.
#include "app/frame_capture.h"

#include "app/png_file.h"
#include "app/renderer.h"

namespace ss {

int FrameCapture::Fulfil(const Renderer& renderer, glm::ivec2 size, const Log& log) {
    if (pending_.empty()) return 0;
    renderer.ReadPixels(size, pixels_);
    int written = 0;
    for (const std::string& path : pending_) {
        std::string error;
        if (WritePngBottomUp(path, size.x, size.y, pixels_, error)) {
            ++written;
        } else {
            log.Error(error);
        }
    }
    pending_.clear();
    return written;
}

}  // namespace ss
