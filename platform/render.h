// What is drawn: materials, cameras, mesh and trail renderers, the screen and its capture.
//
// The runtime never draws. It holds this data; the front end's renderer reads it once per
// frame, after the end-of-frame stage:
//   graphics.cameras()    enabled cameras on active objects; draw each in ascending
//                         depth(), the last one on top
//   graphics.renderers()  enabled mesh and skinned renderers on active objects, in no set
//                         order
//   graphics.trails()     enabled trails with their recent points, in no set order
//   graphics.texts()      world-space labels (platform/world_text.h)
//   ui.CollectDrawList(...)  the UI, back to front (platform/ui.h)
// where graphics is world.Service<Graphics>() and ui is world.Service<UiSystem>().
// Every list is kept up to date by the components themselves (on enable and disable), so
// reading one allocates nothing. Lists hold raw pointers valid until the next frame.
//
// Materials are assets found by name. A renderer shares its material with every other
// renderer that uses it, until the game asks for material(): that makes a copy for this
// renderer alone (once), so a fade on one obstacle leaves the others alone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/fields.h"
#include "platform/ray.h"
#include "platform/scene.h"

namespace ss {

class World;
class Log;
class MaterialLibrary;
class Camera;
class Renderer;
class TrailRenderer;
class WorldText;
class Animator;

// ---- materials -------------------------------------------------------------------------

// A handle to a material in the world's library. Null by default; a released copy reads as
// null afterwards (generational, like Ref). Reading a null handle gives the defaults
// below, writing one does nothing, so a designer who left a material out gets a white
// object, not a crash. A tween holds the handle and ends when it turns null.
class Material {
public:
    Material() = default;

    bool IsAlive() const;
    explicit operator bool() const { return IsAlive(); }

    const std::string& name() const;  // "" when null
    glm::vec4 color() const;          // main colour, straight alpha; white when null
    void color(glm::vec4 value);
    float alpha() const { return color().w; }
    void alpha(float value);
    const std::string& texture() const;  // picture name; "" for a plain colour
    void texture(std::string value);
    // Drawn blended, after the opaque ones: set on the material, or its alpha below 1.
    bool transparent() const;
    void transparent(bool value);
    // A per-renderer copy (Renderer::material()), not a designer asset.
    bool isInstance() const;
    // A stable address naming this material while it lives (null when null), for keys
    // such as the tween service's Kill; never dereference it.
    const void* identity() const;

    friend bool operator==(const Material& a, const Material& b) {
        return a.IsAlive() == b.IsAlive() &&
               (!a.IsAlive() || (a.library_ == b.library_ && a.index_ == b.index_));
    }

    // Designer-field support: materials are referenced by name in files ("" for none).
    static const char* AssetKind() { return "material"; }
    std::string assetName() const { return name(); }
    static bool Resolve(World& world, std::string_view name, Material& out);

private:
    friend class MaterialLibrary;
    MaterialLibrary* library_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Every material of the world: the designer's, by name, and the per-renderer copies.
class MaterialLibrary {
public:
    explicit MaterialLibrary(const Log& log) : log_(log) {}
    MaterialLibrary(const MaterialLibrary&) = delete;
    MaterialLibrary& operator=(const MaterialLibrary&) = delete;

    // A new designer material. A second one of the same name hides the first (warned).
    Material Create(std::string name, glm::vec4 color = glm::vec4(1.0f));
    // The latest designer material of that name; null when none (copies are not found).
    Material Find(std::string_view name) const;
    // A copy named "<name> (Instance)" with the same colour, picture and flags.
    Material Instantiate(Material source);
    // Frees a copy; its handles turn null. Designer materials live as long as the world.
    void Release(Material copy);
    // Takes back a designer material that nothing holds yet (the content loader undoing a
    // refused load); its handles turn null. Copies go through Release.
    void Remove(Material designer);

    std::vector<std::string> names() const;  // designer materials
    size_t liveCount() const { return slots_.size() - free_.size(); }

private:
    friend class Material;
    struct Slot {
        std::string name;
        std::string texture;
        glm::vec4 color{1.0f};
        bool transparent = false;
        bool instance = false;
        bool live = false;
        uint32_t generation = 1;
    };
    Material HandleOf(uint32_t index) const;
    uint32_t Allocate();  // a free slot, its generation already past any old handle
    // The slot behind a live handle, else null.
    static Slot* SlotOf(const Material& m);

    const Log& log_;
    std::deque<Slot> slots_;  // a deque: slots never move while handles point at them
    std::vector<uint32_t> free_;
};

// ---- the graphics service --------------------------------------------------------------

// The screen, the material library, screen captures and the lists the renderer reads.
class Graphics {
public:
    // Writes one PNG of the frame just finished to the path; false when it could not.
    using CaptureBackEnd = std::function<bool(const std::string& path, glm::ivec2 screenSize)>;

    explicit Graphics(World& world);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Pixels; the front end sets it here from the drawable size (headless: the configured
    // one), which keeps the device service's copy (platform/device.h) in step.
    glm::ivec2 screenSize() const { return screenSize_; }
    int screenWidth() const { return screenSize_.x; }
    int screenHeight() const { return screenSize_.y; }
    void screenSize(glm::ivec2 size);

    MaterialLibrary& materials() { return materials_; }

    // Told once the end of the frame tried to write the capture: true when the file was
    // written. A caller that reports success waits for this, not for the request.
    using CaptureDone = std::function<void(bool written)>;

    // Asks for a picture of this frame; written at the end of the frame, after everything
    // has moved. Several requests in one frame each get their file. An empty path is
    // refused at once (logged, and `done` told false).
    void CaptureScreenshot(std::string path, CaptureDone done = {});
    std::span<const std::string> pendingCaptures() const { return pendingCaptures_; }
    // The front end installs the back end that reads the GPU. The default one writes
    // nothing and says so in the log. Returns the previous back end.
    CaptureBackEnd SetCaptureBackEnd(CaptureBackEnd backEnd);

    std::span<Camera* const> cameras() const { return cameras_; }  // ascending depth
    std::span<Renderer* const> renderers() const { return renderers_; }
    std::span<TrailRenderer* const> trails() const { return trails_; }
    std::span<WorldText* const> texts() const { return texts_; }  // in no set order

private:
    friend class Camera;
    friend class Renderer;
    friend class TrailRenderer;
    friend class WorldText;
    void Enlist(Camera* camera);
    void Delist(Camera* camera);
    void SortCameras();
    // O(1) both ways: the renderer, trail or label keeps its place in its list (the lists'
    // order is free).
    void Enlist(Renderer* r);
    void Delist(Renderer* r);
    void Enlist(TrailRenderer* t);
    void Delist(TrailRenderer* t);
    void Enlist(WorldText* t);
    void Delist(WorldText* t);
    // An unordered list whose members keep their own place in it (graphicsIndex_).
    template <class T>
    static void AddKeepingPlace(std::vector<T*>& list, T* item);
    template <class T>
    static void RemoveByPlace(std::vector<T*>& list, T* item);
    void EndOfFrame();

    World& world_;
    glm::ivec2 screenSize_{1080, 1920};
    MaterialLibrary materials_;
    std::vector<std::string> pendingCaptures_;
    std::vector<CaptureDone> pendingDone_;  // one per pending capture, maybe empty
    std::vector<std::string> capturing_;
    std::vector<CaptureDone> capturingDone_;
    CaptureBackEnd capture_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<TrailRenderer*> trails_;
    std::vector<WorldText*> texts_;
};

// ---- cameras ---------------------------------------------------------------------------

// A perspective camera looking along its node's +Z with +Y up. Screen points are pixels
// from the bottom-left corner of the screen, y up, plus the depth in metres along the
// camera's forward axis (negative behind the camera).
class Camera final : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main(World& world);

    float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void fieldOfView(float degrees);
    float nearClipPlane() const { return nearClipPlane_; }
    void nearClipPlane(float metres) { nearClipPlane_ = metres; }
    float farClipPlane() const { return farClipPlane_; }
    void farClipPlane(float metres) { farClipPlane_ = metres; }
    // Draw order among cameras: higher draws later, on top.
    float depth() const { return depth_; }
    void depth(float value);
    glm::vec4 backgroundColor() const { return backgroundColor_; }
    void backgroundColor(glm::vec4 value) { backgroundColor_ = value; }

    glm::ivec2 pixelSize() const;  // the screen's
    float aspect() const;          // width / height

    glm::vec3 WorldToScreenPoint(glm::vec3 worldPoint) const;
    // The inverse: screen pixels plus depth back to a world point.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screenPoint) const;
    // From the camera's position through the screen point.
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;

    // For the renderer: world to view (left-handed, +Z ahead) and view to OpenGL clip
    // space (z in -1..1).
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    float depth_ = 0.0f;
    glm::vec4 backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
};

// ---- mesh renderers --------------------------------------------------------------------

enum class PrimitiveType { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };
std::span<const EnumName> EnumNamesOf(PrimitiveType);  // "None", "Cube", ...

// Draws a mesh in one material. The mesh is a named mesh asset when mesh() is set,
// otherwise a unit primitive (cube 1 m, sphere 1 m across, capsule 2 m tall, plane 10 m)
// scaled by the node.
class Renderer : public Component {
public:
    PrimitiveType primitive() const { return primitive_; }
    void primitive(PrimitiveType value) { primitive_ = value; }
    const std::string& mesh() const { return mesh_; }
    void mesh(std::string name) { mesh_ = std::move(name); }
    bool castShadows() const { return castShadows_; }
    void castShadows(bool value) { castShadows_ = value; }

    // The material as assigned, possibly shared with other renderers.
    Material sharedMaterial() const { return material_; }
    void sharedMaterial(Material value) { material_ = value; }
    // This renderer's own copy of its material, made on first access and kept: changing
    // it changes no other renderer. After another material is assigned, the next access
    // copies that one. Copies are freed with the renderer.
    Material material();
    void material(Material value) { material_ = value; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool Owns(const Material& m) const;

    PrimitiveType primitive_ = PrimitiveType::Cube;
    std::string mesh_;
    Material material_;
    bool castShadows_ = true;
    std::vector<Material> ownCopies_;
    friend class Graphics;
    size_t graphicsIndex_ = 0;  // place in Graphics::renderers() while enabled
};

class MeshRenderer final : public Renderer {};

// A character body. Without skeletal assets the front end poses it procedurally from the
// animator on its own object or the nearest parent (platform/animation.h).
class SkinnedMeshRenderer final : public Renderer {
public:
    Animator* animator() const;
};

// ---- trails ----------------------------------------------------------------------------

struct TrailPoint {
    glm::vec3 position;
    double time;  // game clock when recorded
};

// A streak behind a moving node: its world position, recorded at the end of each frame
// while enabled and at least minVertexDistance from the last point; points older than
// time() seconds of game time fade away. Disabled, it records nothing and is not drawn.
class TrailRenderer final : public Component {
public:
    static constexpr size_t kMaxPoints = 64;  // the oldest go first beyond this

    float time() const { return time_; }  // seconds a point lives
    void time(float seconds) { time_ = seconds; }
    float startWidth() const { return startWidth_; }
    void startWidth(float metres) { startWidth_ = metres; }
    float endWidth() const { return endWidth_; }
    void endWidth(float metres) { endWidth_ = metres; }
    float minVertexDistance() const { return minVertexDistance_; }
    void minVertexDistance(float metres) { minVertexDistance_ = metres; }
    Material material() const { return material_; }
    void material(Material value) { material_ = value; }

    // Forgets every point: the next one starts a new streak.
    void Clear() { points_.clear(); }
    std::span<const TrailPoint> points() const { return points_; }  // oldest first
    size_t positionCount() const { return points_.size(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override { points_.reserve(kMaxPoints); }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Graphics;
    void Sample(double now);

    float time_ = 0.3f;
    float startWidth_ = 0.1f;
    float endWidth_ = 0.0f;
    float minVertexDistance_ = 0.1f;
    Material material_;
    std::vector<TrailPoint> points_;
    size_t graphicsIndex_ = 0;  // place in Graphics::trails() while enabled
};

}  // namespace ss
