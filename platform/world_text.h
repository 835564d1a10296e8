// A text label placed in the 3D world (an enemy's health above its head).
//
// The front end draws every enabled label on an active object (Graphics::texts()) at its
// node's world position, centred on it, turned with the node, size() metres per line,
// in color(), the farthest from the camera first. Hiding a label is deactivating its
// object or disabling the component.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/fields.h"
#include "platform/scene.h"

namespace ss {

class WorldText final : public Component {
public:
    const std::string& text() const { return text_; }
    void text(std::string_view value) { text_.assign(value); }  // reuses the buffer
    float size() const { return size_; }                        // metres per line of text
    void size(float metres) { size_ = metres; }
    glm::vec4 color() const { return color_; }
    void color(glm::vec4 value) { color_ = value; }

    void VisitFields(FieldVisitor& v) override {
        v("text", text_);
        v("size", size_);
        v("color", color_);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Graphics;
    size_t graphicsIndex_ = 0;  // place in Graphics::texts() while enabled
    std::string text_;
    float size_ = 0.5f;
    glm::vec4 color_{1.0f};
};

}  // namespace ss
