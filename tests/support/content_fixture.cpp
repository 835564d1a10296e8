// Probe components and content helpers for tests and benchmarks.
#include "content_fixture.h"

namespace ss::test {

void Probe::VisitFields(FieldVisitor& v) {
    v("flag", flag);
    v("count", count);
    v("speed", speed);
    v("label", label);
    v("size", size);
    v("offset", offset);
    v("colour", colour);
    v("turn", turn);
    v("mode", mode);
    v("target", target);
    v("node", node);
    v("peer", peer);
    v("spawn", spawn);
    v("look", look);
    v("weights", weights);
    v("parts", parts);
    v("link", link);
    v("links", links);
    // The last four go through State because the probe writes them itself at run time; the fields
    // above are set by the content.
    v.State("awakeCount", awakeCount);
    v.State("speedAtAwake", speedAtAwake);
    v.State("targetAtAwake", targetAtAwake);
    v.State("pointerDownFrame", pointerDownFrame);
}

void Probe::Awake() {
    ++awakeCount;
    // Copies the values as they stand at this moment, so a test can tell whether speed and target
    // were filled in before Awake ran.
    speedAtAwake = speed;
    targetAtAwake = target != nullptr;
    log().Info("awake " + gameObject().name());
}

void Probe::Update() {
    // Only the first press is kept: once a frame number is stored the value is no longer negative
    // and later presses leave it alone.
    if (pointerDownFrame < 0 && input().GetPointerDown())
        pointerDownFrame = static_cast<int>(time().frameCount());
}

void RegisterProbeTypes(ComponentTypes& types) {
    types.Register<Probe>("Probe");
    types.Register<Marker>("Marker");
}

content::ContentFiles SceneOnly(std::string sceneText) {
    content::ContentFiles files;
    files.scene = {"scene.json", std::move(sceneText)};
    return files;
}

}  // namespace ss::test
