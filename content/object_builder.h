// Scene objects from JSON object descriptions: plain objects, template instances with their
// overrides, components and their fields. Internal to the loader (see scene_loader.h for
// the formats); it throws LoadFailure and keeps what it made so the loader can undo it.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/load_failure.h"
#include "platform/world.h"

namespace ss::content {

class ObjectBuilder {
public:
    // maxObjects: how many objects one load may make, template shells and instances included.
    ObjectBuilder(World& world, size_t maxObjects) : world_(world), maxObjects_(maxObjects) {}

    // A template file's root description. Makes the (empty) template at once so fields
    // can name it before it is built.
    void AddTemplate(const std::string& file, const nlohmann::json& root,
                     const std::string& pointer);
    // Fills every template added so far.
    void BuildTemplates();
    // A root object of the scene, built asleep: it takes its own active flag in Activate().
    // relativeRoot: whether relative paths inside start at this object (maps) or at the
    // scene root (the scene file).
    GameObject* BuildSceneRoot(const std::string& file, const nlohmann::json& object,
                               const std::string& pointer, bool relativeRoot);
    // Second pass over every component's fields: the ones that hold references.
    void ResolveReferences();
    // Values that load but do not do what they say, once the hierarchy is complete: a
    // nested canvas's sorting order without "overrideSorting". One per place.
    std::vector<LoadWarning> Warnings() const;
    // Scene roots take their own active flags, in the order they were built.
    void Activate();
    // Destroys everything built so far (nothing of it has run).
    void Rollback();

    // Where an object of the scene or a map was described: its own place, or for an object
    // that a template made, the place of the instance. No file for anything else.
    struct Origin {
        const std::string* file = nullptr;
        std::string pointer;
    };
    Origin OriginOf(const GameObject* object) const;

private:
    struct TemplateSource {
        const std::string* file;
        const nlohmann::json* root;
        std::string pointer;
        GameObject* shell;
    };
    struct Scope {
        const std::string* file;
        GameObject* root;  // base of relative paths; null: the scene root
        bool rootHere;     // the object being built becomes the base
        int depth;
        bool inTemplate = false;  // described by a template file, not by the scene or a map
    };
    struct FieldRecord {
        Component* component;
        std::string type;
        const nlohmann::json* fields;
        std::string pointer;
        const std::string* file;
        GameObject* root;
    };

    GameObject* BuildObject(const nlohmann::json& j, const std::string& pointer, Transform* parent,
                            const Scope& scope, GameObject* into);
    GameObject* BuildInstance(const nlohmann::json& j, const std::string& pointer,
                              Transform* parent, const Scope& scope, GameObject* into);
    GameObject* NewObject(const std::string& name, Transform* parent);
    // Placement, flags, components and children: what objects and instances share.
    void BuildContents(GameObject& object, const nlohmann::json& j, const std::string& pointer,
                       const Scope& scope);
    void ApplyPlacementAndFlags(GameObject& object, const nlohmann::json& j,
                                const std::string& pointer, const Scope& scope);
    void BuildComponents(GameObject& object, const nlohmann::json& list, const std::string& pointer,
                         const Scope& scope);
    void ApplyOverrides(GameObject& instance, const std::string& templateName,
                        const nlohmann::json& list, const std::string& pointer, const Scope& scope);
    void ReadFields(Component& component, const std::string& type, const nlohmann::json& fields,
                    const std::string& pointer, const Scope& scope);
    void SetActive(GameObject& object, bool active);

    // Counting before building: templates nest, so a few small files can describe more
    // objects than any machine holds. Counts saturate instead of wrapping.
    struct Expansion {
        size_t objects = 0;
        std::string heaviest;  // the template whose instances add the most, "" for none
    };
    Expansion Count(const nlohmann::json& j, int depth);
    size_t ExpandedSize(const std::string& templateName, int depth);
    std::string ChainOf(const std::string& templateName) const;
    // Refuses a part of the load that would take the count past maxObjects_.
    void Reserve(size_t objects, const Expansion& expansion, const std::string& file,
                 const std::string& pointer, const std::string& subject);

    World& world_;
    size_t maxObjects_;
    size_t planned_ = 0;  // objects the load makes so far, counted ahead of building
    std::map<std::string, Expansion, std::less<>> expansions_;
    std::vector<std::string> counting_;  // templates being counted, against cycles
    std::map<std::string, TemplateSource, std::less<>> templates_;
    std::vector<std::string> expanding_;  // template names being expanded, outermost first
    std::vector<FieldRecord> records_;
    std::vector<GameObject*> made_;                     // template shells and scene roots
    std::vector<std::pair<GameObject*, bool>> asleep_;  // scene roots and their own flags
    std::unordered_map<const GameObject*, size_t> asleepIndex_;
    std::unordered_map<const GameObject*, Origin> origins_;
};

}  // namespace ss::content
