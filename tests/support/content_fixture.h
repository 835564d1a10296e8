// Component types with one designer field of every kind, and helpers that turn strings into
// content files: shared by the content tests, the runner tests and the content benchmarks.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "content/content_files.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss::test {

enum class ProbeMode { Idle, Run, Die };
inline constexpr EnumName kProbeModeNames[] = {{"Idle", 0}, {"Run", 1}, {"Die", 2}};
inline std::span<const EnumName> EnumNamesOf(ProbeMode) {
    return kProbeModeNames;
}

class Probe;

struct ProbeLink {
    std::string label;
    float weight = 0.0f;
    Ref<GameObject> target;
    void VisitFields(FieldVisitor& v) {
        v("label", label);
        v("weight", weight);
        v("target", target);
    }
};

// Every kind of designer field, and state that records what Awake saw.
class Probe final : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 1.0f;
    std::string label;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 colour{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    ProbeMode mode = ProbeMode::Idle;
    Ref<GameObject> target;
    Ref<Transform> node;
    Ref<Probe> peer;
    ObjectTemplate spawn;
    Material look;
    std::vector<float> weights;
    std::vector<Ref<GameObject>> parts;
    ProbeLink link;
    std::vector<ProbeLink> links;

    int awakeCount = 0;
    float speedAtAwake = -1.0f;
    bool targetAtAwake = false;
    int pointerDownFrame = -1;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;
};

// A component with one plain field, for references that expect a Probe and find none.
class Marker final : public Component {
public:
    float weight = 0.0f;
    void VisitFields(FieldVisitor& v) override { v("weight", weight); }
};

void RegisterProbeTypes(ComponentTypes& types);

// A scene file with the given text, named "scene.json".
content::ContentFiles SceneOnly(std::string sceneText);

// Path of a fixture below tests/content/fixtures (inline: test programs know the source dir).
#ifdef SS_SOURCE_DIR
inline std::string FixturePath(const std::string& relative) {
    return std::string(SS_SOURCE_DIR) + "/tests/content/fixtures/" + relative;
}
#endif

}  // namespace ss::test
