// Screen captures waiting for the frame to be drawn: requests arrive during the frame
// (from the game's capture requests or a --screenshot option) and are written as PNG
// files once the frame is in the framebuffer, all from one read of its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/log.h"

namespace ss {

class Renderer;

class FrameCapture {
public:
    FrameCapture() { pending_.reserve(4); }
    void Request(std::string path) { pending_.push_back(std::move(path)); }
    bool pending() const { return !pending_.empty(); }
    // Writes every requested file from the bound framebuffer; failures are logged errors.
    // Returns how many files were written.
    int Fulfil(const Renderer& renderer, glm::ivec2 size, const Log& log);

private:
    std::vector<std::string> pending_;
    std::vector<uint8_t> pixels_;
};

}  // namespace ss
