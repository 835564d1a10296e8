// Building objects, instances and components from their JSON descriptions.
#include "content/object_builder.h"

#include <algorithm>
#include <limits>
#include <set>

#include "content/field_reader.h"
#include "content/load_failure.h"
#include "platform/ui.h"

namespace ss::content {

using nlohmann::json;

namespace {

// Deeper than any hierarchy a designer writes; stops runaway nesting and instance chains.
constexpr int kMaxDepth = 128;

// The members that ApplyPlacementAndFlags reads, and the two must be kept in step: a key missing
// here is refused as unknown, and a key listed here but not read there would be accepted and
// ignored.
const char* const kPlacementKeys[] = {"tag",   "layer",    "active", "position",
                                      "euler", "rotation", "scale"};

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// Refuses members of an object description that the format does not know.
void CheckMembers(const json& j, std::initializer_list<const char*> allowed, bool placement,
                  const std::string& file, const std::string& pointer, const char* what) {
    // Needs j to be an object, since it.key() is not available on other values; the callers check
    // that first. The list of allowed names is put together only once a member has been refused.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        auto same = [&](const char* a) { return key == a; };
        if (std::any_of(allowed.begin(), allowed.end(), same)) continue;
        if (placement && std::any_of(std::begin(kPlacementKeys), std::end(kPlacementKeys), same))
            continue;
        std::vector<std::string> names(allowed.begin(), allowed.end());
        if (placement)
            names.insert(names.end(), std::begin(kPlacementKeys), std::end(kPlacementKeys));
        Fail(file, PointerAppend(pointer, key),
             "unknown member \"" + key + "\" of " + what + " (allowed: " + Join(names) + ")");
    }
}

// Returns a reference into the JSON itself, so it is valid only as long as the document. A missing
// member is reported at the enclosing object, a wrong type at the member.
const std::string& RequireString(const json& j, const char* key, const std::string& file,
                                 const std::string& pointer, const char* what) {
    auto it = j.find(key);
    if (it == j.end()) Fail(file, pointer, std::string(what) + " needs \"" + key + "\" (a string)");
    if (!it->is_string()) {
        Fail(file, PointerAppend(pointer, key),
             std::string("\"") + key + "\" of " + what + ": expected a string, got " +
                 DescribeJson(*it));
    }
    return it->get_ref<const std::string&>();
}

// Paths separate names with "/", so a name that holds one could never be referenced.
const std::string& RequireName(const json& j, const char* key, const std::string& file,
                               const std::string& pointer, const char* what) {
    const std::string& name = RequireString(j, key, file, pointer, what);
    if (name.find('/') != std::string::npos) {
        Fail(file, PointerAppend(pointer, key),
             std::string("\"") + key + "\" of " + what + ": \"" + name +
                 "\" holds a \"/\", which paths use between names, so nothing could refer to it");
    }
    return name;
}

}  // namespace

// Registers a template and makes its shell; BuildTemplates fills the shell later. The entry keeps
// the addresses of file and root, so both must stay alive and in place until building is over.
void ObjectBuilder::AddTemplate(const std::string& file, const json& root,
                                const std::string& pointer) {
    if (!root.is_object())
        Fail(file, pointer, "the template: expected an object, got " + DescribeJson(root));
    const std::string& name = RequireString(root, "name", file, pointer, "a template root");
    // Asked before the world is, because a clash within this load can name the file that defined
    // the template first.
    if (auto it = templates_.find(name); it != templates_.end()) {
        Fail(file, PointerAppend(pointer, "name"),
             "a template named \"" + name + "\" is already defined in " + *it->second.file);
    }
    if (world_.FindTemplate(name)) {
        Fail(file, PointerAppend(pointer, "name"),
             "the world already holds a template named \"" + name + "\"");
    }
    GameObject* shell = world_.CreateTemplate(name);
    made_.push_back(shell);
    templates_.emplace(name, TemplateSource{&file, &root, pointer, shell});
}

namespace {

// Far below the largest size_t, so two counts that are each at most the cap can be added without
// wrapping.
constexpr size_t kCountCap = std::numeric_limits<size_t>::max() / 4;

// Adds two counts but stops at the cap. If the cap were 100, then 70 and 40 would compare 70 > 60
// and give 100, while 70 and 20 compare 70 > 80 and give 90.
size_t SaturatingAdd(size_t a, size_t b) {
    return a > kCountCap - std::min(b, kCountCap) ? kCountCap : a + b;
}

}  // namespace

// Predicts how many objects a description makes, without making any, and which template weighs
// most in it. An instance that expands to 3 objects, with one plain child and one child instance
// of "Ammo" that expands to 5, gives 3 + 1 + 5 = 9 with "Ammo" as the heaviest. Overrides are not
// counted, as they change objects and create none.
ObjectBuilder::Expansion ObjectBuilder::Count(const json& j, int depth) {
    // What the builder would refuse is counted as nothing; it says why when it gets there.
    if (!j.is_object() || depth > kMaxDepth) return {};
    Expansion out{1, ""};
    size_t heaviest = 0;
    if (auto instance = j.find("instance"); instance != j.end() && instance->is_string()) {
        const std::string& name = instance->get_ref<const std::string&>();
        // Replaces the initial 1 instead of adding to it: the template's root becomes the
        // instance, so there is no separate object for the instance.
        out.objects = ExpandedSize(name, depth + 1);
        out.heaviest = name;
        heaviest = out.objects;
    }
    if (auto children = j.find("children"); children != j.end() && children->is_array()) {
        for (const json& child : *children) {
            const Expansion inner = Count(child, depth + 1);
            out.objects = SaturatingAdd(out.objects, inner.objects);
            // A child without any instance below it names no template, so it adds to the count but
            // cannot become the heaviest.
            if (!inner.heaviest.empty() && inner.objects > heaviest) {
                heaviest = inner.objects;
                out.heaviest = inner.heaviest;
            }
        }
    }
    return out;
}

// Measures each template once and remembers the result, which keeps the count quick where the
// expansion is huge. If T0 is one object and each later template holds two instances of the one
// before, the sizes are 1, 3, 7 and so on, 2047 for T10, yet only eleven templates are walked.
size_t ObjectBuilder::ExpandedSize(const std::string& templateName, int depth) {
    if (auto known = expansions_.find(templateName); known != expansions_.end())
        return known->second.objects;
    // Deeper than the builder goes: it refuses the nesting itself, so the count need not.
    if (depth > kMaxDepth) return 1;
    auto source = templates_.find(templateName);
    if (source == templates_.end() ||
        std::find(counting_.begin(), counting_.end(), templateName) != counting_.end()) {
        return 1;  // unknown or cyclic: refused by the builder with its own message
    }
    // Names the template as being measured while Count runs, so an instance of it further down is
    // seen as a cycle and the recursion ends.
    counting_.push_back(templateName);
    Expansion e = Count(*source->second.root, depth);
    counting_.pop_back();
    e.objects = std::max<size_t>(e.objects, 1);
    expansions_[templateName] = e;
    return e.objects;
}

// Follows the heaviest template from one to the next for a message, as in "Level -> Gun ->
// Bullet". Two templates that contain each other can each be the other's heaviest, so the number
// of hops is bounded by the number of templates.
std::string ObjectBuilder::ChainOf(const std::string& templateName) const {
    std::string chain = templateName;
    std::string at = templateName;
    for (size_t hops = 0; hops <= templates_.size(); ++hops) {
        auto it = expansions_.find(at);
        if (it == expansions_.end() || it->second.heaviest.empty()) break;
        at = it->second.heaviest;
        chain += " -> " + at;
    }
    return chain;
}

// Books objects against the limit for the whole load before they are made. With a limit of 1000
// and 900 planned, 100 more are accepted and 200 are refused. A refusal throws and leaves planned_
// as it was.
void ObjectBuilder::Reserve(size_t objects, const Expansion& expansion, const std::string& file,
                            const std::string& pointer, const std::string& subject) {
    // The first test keeps a huge count out of the sum in the second.
    if (objects <= maxObjects_ && planned_ + objects <= maxObjects_) {
        planned_ += objects;
        return;
    }
    // A count at the cap may have been cut off by SaturatingAdd, so it is given as a lower bound.
    const std::string count =
        objects >= kCountCap ? "more than " + std::to_string(kCountCap) : std::to_string(objects);
    std::string what = subject + " expands to " + count + " objects";
    if (!expansion.heaviest.empty()) what += " (templates " + ChainOf(expansion.heaviest) + ")";
    what += "; one load makes at most " + std::to_string(maxObjects_);
    if (planned_ > 0) what += ", and " + std::to_string(planned_) + " are made before it";
    Fail(file, pointer, what);
}

// Checks the size of all templates together, then fills the shells made by AddTemplate. Nested
// instances are expanded from the template's JSON and not from its built shell, so the order in
// which templates are built does not matter.
void ObjectBuilder::BuildTemplates() {
    // Every template is built, used or not: count them all first, the largest first.
    std::vector<std::pair<size_t, const std::string*>> sizes;
    for (const auto& [name, source] : templates_) sizes.emplace_back(ExpandedSize(name, 0), &name);
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!sizes.empty()) {
        size_t others = 0;
        for (size_t i = 1; i < sizes.size(); ++i) others = SaturatingAdd(others, sizes[i].first);
        // The smaller templates are booked first without a check, so that the one check below
        // covers the total and blames the largest. Sizes 50, 20 and 5 book 25, then reserve 50.
        planned_ = SaturatingAdd(planned_, others);
        const std::string& name = *sizes.front().second;
        const TemplateSource& source = templates_.find(name)->second;
        Reserve(sizes.front().first, Expansion{sizes.front().first, name}, *source.file,
                source.pointer, "template \"" + name + "\"");
    }
    for (auto& [name, source] : templates_) {
        // The template starts its own chain, so an instance of itself anywhere inside is
        // recognised as a cycle.
        expanding_.assign(1, name);
        BuildObject(*source.root, source.pointer, nullptr,
                    Scope{source.file, nullptr, true, 0, true}, source.shell);
        expanding_.clear();
    }
}

// Counts and reserves the whole tree before building, so an object that is too large fails with
// nothing of it made. With relativeRoot the new object becomes the start of relative paths below
// it; without it they have no starting object. The address of file is kept in the records, so the
// string must outlive them.
GameObject* ObjectBuilder::BuildSceneRoot(const std::string& file, const json& object,
                                          const std::string& pointer, bool relativeRoot) {
    const Expansion expansion = Count(object, 0);
    Reserve(expansion.objects, expansion, file, pointer, "this object");
    return BuildObject(object, pointer, nullptr, Scope{&file, nullptr, relativeRoot, 0}, nullptr);
}

// Only roots are put to sleep and listed in made_. The active state a root should end with is kept
// in asleep_, at first true, and is applied by Activate once the load is complete; asleepIndex_
// finds a root's entry without a search.
GameObject* ObjectBuilder::NewObject(const std::string& name, Transform* parent) {
    if (parent != nullptr) return world_.CreateObject(name, parent, true);
    GameObject* root = world_.CreateObject(name, nullptr, false);
    made_.push_back(root);
    asleepIndex_.emplace(root, asleep_.size());
    asleep_.emplace_back(root, true);
    return root;
}

// For a sleeping root this only notes the wish, so no root is switched on halfway through a load.
// The last call wins: a template's "active": false followed by true on the instance ends as true.
// Other objects are set at once.
void ObjectBuilder::SetActive(GameObject& object, bool active) {
    if (auto it = asleepIndex_.find(&object); it != asleepIndex_.end()) {
        asleep_[it->second].second = active;
        return;
    }
    object.SetActive(active);
}

// Builds one description and everything below it, either into a given shell or as a new object.
// Descriptions with "instance" go to BuildInstance before the members are checked, because that
// form allows other members.
GameObject* ObjectBuilder::BuildObject(const json& j, const std::string& pointer, Transform* parent,
                                       const Scope& scope, GameObject* into) {
    const std::string& file = *scope.file;
    if (!j.is_object())
        Fail(file, pointer, "an object description: expected an object, got " + DescribeJson(j));
    if (scope.depth > kMaxDepth) {
        Fail(file, pointer, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    if (j.contains("instance")) return BuildInstance(j, pointer, parent, scope, into);
    CheckMembers(j, {"name", "components", "children"}, true, file, pointer, "an object");
    const std::string& name = RequireName(j, "name", file, pointer, "an object");

    GameObject* object = into != nullptr ? into : NewObject(name, parent);
    object->name(name);
    // Objects that come out of a template get no origin of their own; OriginOf finds the instance
    // above them instead.
    if (!scope.inTemplate) origins_[object] = Origin{scope.file, pointer};
    // Where the scope says so, this object becomes the root for relative paths. The flag is then
    // off for everything inside, so descendants keep this root, until a nested instance sets its
    // own.
    const Scope inside{scope.file, scope.rootHere ? object : scope.root, false, scope.depth + 1,
                       scope.inTemplate};
    BuildContents(*object, j, pointer, inside);
    return object;
}

// Builds the template's content first, then lets the instance add and change things on top, so
// later writes win: template, then the instance's own members, then overrides. The result is a
// single object, the template's root with the instance's changes.
GameObject* ObjectBuilder::BuildInstance(const json& j, const std::string& pointer,
                                         Transform* parent, const Scope& scope, GameObject* into) {
    const std::string& file = *scope.file;
    CheckMembers(j, {"instance", "name", "components", "children", "overrides"}, true, file,
                 pointer, "a template instance");
    const std::string& templateName =
        RequireString(j, "instance", file, pointer, "a template instance");
    auto source = templates_.find(templateName);
    if (source == templates_.end()) {
        std::vector<std::string> names;
        for (const auto& [n, s] : templates_) names.push_back(n);
        Fail(
            file, PointerAppend(pointer, "instance"),
            "there is no template named \"" + templateName + "\" (templates: " + Join(names) + ")");
    }
    // expanding_ holds the templates being unfolded right now, outermost first. It is a path and
    // not a list of those used before, so two instances of one template side by side are fine.
    if (std::find(expanding_.begin(), expanding_.end(), templateName) != expanding_.end()) {
        std::string chain;
        for (const auto& n : expanding_) chain += n + " -> ";
        Fail(file, PointerAppend(pointer, "instance"),
             "template \"" + templateName + "\" would contain itself (" + chain + templateName +
                 ")");
    }

    expanding_.push_back(templateName);
    const TemplateSource& t = source->second;
    // The content is read with the template's own file and pointer, so a mistake in it is reported
    // there, and its relative paths start at the new object. Depth counts on from the instance, so
    // chains of templates meet the same limit as nested children.
    GameObject* object = BuildObject(*t.root, t.pointer, parent,
                                     Scope{t.file, nullptr, true, scope.depth + 1, true}, into);
    // Popped before the instance's own children are built: they belong to the instance, so a "Gun"
    // placed in the scene may have another "Gun" as its child.
    expanding_.pop_back();
    if (!scope.inTemplate) origins_[object] = Origin{scope.file, pointer};

    // What the instance says about itself is relative to the instance.
    const Scope inside{scope.file, object, false, scope.depth + 1, scope.inTemplate};
    if (j.contains("name"))
        object->name(RequireName(j, "name", file, pointer, "a template instance"));
    BuildContents(*object, j, pointer, inside);
    if (auto it = j.find("overrides"); it != j.end()) {
        // Runs after the instance's children exist, so an override path can name those as well as
        // objects from the template.
        ApplyOverrides(*object, templateName, *it, PointerAppend(pointer, "overrides"), inside);
    }
    return object;
}

// Fills an object that exists already, shared by plain objects and instances. For an instance the
// template's components and children are there before this runs, so the lists given here add to
// them and replace nothing.
void ObjectBuilder::BuildContents(GameObject& object, const json& j, const std::string& pointer,
                                  const Scope& scope) {
    ApplyPlacementAndFlags(object, j, pointer, scope);
    if (auto it = j.find("components"); it != j.end()) {
        BuildComponents(object, *it, PointerAppend(pointer, "components"), scope);
    }
    auto children = j.find("children");
    if (children == j.end()) return;
    const std::string childrenPointer = PointerAppend(pointer, "children");
    if (!children->is_array()) {
        Fail(*scope.file, childrenPointer,
             "\"children\": expected an array of objects, got " + DescribeJson(*children));
    }
    for (size_t i = 0; i < children->size(); ++i) {
        BuildObject((*children)[i], PointerAppend(childrenPointer, i), &object.transform(), scope,
                    nullptr);
    }
}

// Changes only what the description names. This lets instances and overrides reuse it: a member
// that is left out keeps the value it has, for example the one from the template.
void ObjectBuilder::ApplyPlacementAndFlags(GameObject& object, const json& j,
                                           const std::string& pointer, const Scope& scope) {
    const FieldContext ctx{world_, *scope.file, scope.root};
    if (auto it = j.find("tag"); it != j.end()) {
        object.tag(ReadAs<std::string>(*it, PointerAppend(pointer, "tag"), ctx, "\"tag\""));
    }
    if (auto it = j.find("layer"); it != j.end()) {
        const std::string p = PointerAppend(pointer, "layer");
        const int layer = ReadAs<int>(*it, p, ctx, "\"layer\"");
        if (layer < 0 || layer > 31)
            Fail(*scope.file, p,
                 "\"layer\": expected a layer from 0 to 31, got " + DescribeJson(*it));
        object.layer(layer);
    }
    if (auto it = j.find("active"); it != j.end()) {
        SetActive(object, ReadAs<bool>(*it, PointerAppend(pointer, "active"), ctx, "\"active\""));
    }
    Transform& node = object.transform();
    if (auto it = j.find("position"); it != j.end()) {
        node.localPosition(
            ReadAs<glm::vec3>(*it, PointerAppend(pointer, "position"), ctx, "\"position\""));
    }
    const auto euler = j.find("euler");
    const auto rotation = j.find("rotation");
    // Both members set the same local rotation, so one would silently overwrite the other. The
    // test sees one description only; an instance may well give "rotation" where its template used
    // "euler".
    if (euler != j.end() && rotation != j.end()) {
        Fail(*scope.file, PointerAppend(pointer, "rotation"),
             "give \"euler\" or \"rotation\", not both");
    }
    if (euler != j.end()) {
        node.localEulerAngles(
            ReadAs<glm::vec3>(*euler, PointerAppend(pointer, "euler"), ctx, "\"euler\" (degrees)"));
    }
    if (rotation != j.end()) {
        node.localRotation(
            ReadAs<glm::quat>(*rotation, PointerAppend(pointer, "rotation"), ctx, "\"rotation\""));
    }
    if (auto it = j.find("scale"); it != j.end()) {
        const std::string p = PointerAppend(pointer, "scale");
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        node.localScale(it->is_number()
                            ? glm::vec3(ReadAs<float>(*it, p, ctx, "\"scale\""))
                            : ReadAs<glm::vec3>(*it, p, ctx, "\"scale\" (a number or [x, y, z])"));
    }
}

void ObjectBuilder::BuildComponents(GameObject& object, const json& list,
                                    const std::string& pointer, const Scope& scope) {
    const std::string& file = *scope.file;
    if (!list.is_array())
        Fail(file, pointer, "\"components\": expected an array, got " + DescribeJson(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const std::string p = PointerAppend(pointer, i);
        if (!entry.is_object())
            Fail(file, p, "a component: expected an object, got " + DescribeJson(entry));
        CheckMembers(entry, {"type", "enabled", "fields"}, false, file, p, "a component");
        const std::string& type = RequireString(entry, "type", file, p, "a component");
        // The component is attached before its fields are read, since ReadFields writes straight
        // into it. An unknown type name yields null.
        Component* component = world_.AddComponent(object, type);
        if (component == nullptr) {
            Fail(file, PointerAppend(p, "type"),
                 "unknown component type \"" + type +
                     "\" (known: " + Join(world_.componentTypes().names()) + ")");
        }
        if (auto it = entry.find("enabled"); it != entry.end()) {
            const FieldContext ctx{world_, file, scope.root};
            component->enabled(ReadAs<bool>(*it, PointerAppend(p, "enabled"), ctx, "\"enabled\""));
        }
        if (auto it = entry.find("fields"); it != entry.end()) {
            ReadFields(*component, type, *it, PointerAppend(p, "fields"), scope);
        }
    }
}

// Sets the plain values now and keeps a record for the references, which ResolveReferences reads
// from the same JSON later. The record holds addresses, so the component, the JSON and the file
// name must stay in place until then.
void ObjectBuilder::ReadFields(Component& component, const std::string& type, const json& fields,
                               const std::string& pointer, const Scope& scope) {
    const FieldContext ctx{world_, *scope.file, scope.root};
    ReadComponentFields(component, type, fields, pointer, ctx, FieldPhase::Values);
    records_.push_back(FieldRecord{&component, type, &fields, pointer, scope.file, scope.root});
}

// Applies changes to objects inside a finished instance, in list order, so of two entries for the
// same field the later one wins.
void ObjectBuilder::ApplyOverrides(GameObject& instance, const std::string& templateName,
                                   const json& list, const std::string& pointer,
                                   const Scope& scope) {
    const std::string& file = *scope.file;
    if (!list.is_array())
        Fail(file, pointer, "\"overrides\": expected an array, got " + DescribeJson(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const std::string p = PointerAppend(pointer, i);
        if (!entry.is_object())
            Fail(file, p, "an override: expected an object, got " + DescribeJson(entry));
        CheckMembers(entry, {"path", "component", "fields"}, true, file, p, "an override");
        const std::string& path = RequireString(entry, "path", file, p, "an override");
        const FieldContext ctx{world_, file, &instance};
        // A path from the scene root could lead out of the instance, so it is not looked up; the
        // empty match has count 0 and is refused below like a path that names nothing.
        const PathMatch match =
            path.empty() || path.front() != '/' ? MatchPath(ctx, path) : PathMatch{};
        if (match.count != 1) {
            Fail(file, PointerAppend(p, "path"),
                 PathProblem(match, path, "inside the instance of \"" + templateName + "\""));
        }
        GameObject* target = match.object;
        // Placement is applied whether or not the entry names a component, so an entry may move or
        // hide an object and do nothing else.
        ApplyPlacementAndFlags(*target, entry, p, scope);
        const auto component = entry.find("component");
        const auto fields = entry.find("fields");
        if (component == entry.end()) {
            // Without a component name there is nothing to tell which component the fields are
            // for, so they are refused instead of dropped.
            if (fields != entry.end())
                Fail(file, PointerAppend(p, "fields"),
                     "\"fields\" need a \"component\" to belong to");
            continue;
        }
        const std::string& type = RequireString(entry, "component", file, p, "an override");
        const ComponentTypes::Entry* kind = world_.componentTypes().Find(type);
        if (kind == nullptr) {
            Fail(file, PointerAppend(p, "component"),
                 "unknown component type \"" + type +
                     "\" (known: " + Join(world_.componentTypes().names()) + ")");
        }
        Component* found = nullptr;
        for (const auto& c : target->components()) {
            const Component& candidate = *c;
            // Compares the exact dynamic type, so a component of a derived class does not match
            // its base's name. If the object has several of the type, the first is taken.
            if (typeid(candidate) == *kind->type) {
                found = c.get();
                break;
            }
        }
        if (found == nullptr) {
            Fail(file, PointerAppend(p, "component"),
                 "\"" + path + "\" in the instance of \"" + templateName + "\" has no " + type +
                     " component");
        }
        if (fields != entry.end())
            ReadFields(*found, type, *fields, PointerAppend(p, "fields"), scope);
    }
}

// Call this after all objects of the load are built and before Activate, which drops the records.
// Records are replayed in the order they were made, so a reference given by an override is set
// after the template's and replaces it.
void ObjectBuilder::ResolveReferences() {
    for (const FieldRecord& r : records_) {
        const FieldContext ctx{world_, *r.file, r.root};
        ReadComponentFields(*r.component, r.type, *r.fields, r.pointer, ctx,
                            FieldPhase::References);
    }
}

// Climbs from the object to the nearest ancestor with a recorded place. For a part that came out
// of a template this gives the place of the instance in the scene. Null, or a chain without any
// record, gives an empty origin. Activate and Rollback clear the table, so ask before them.
ObjectBuilder::Origin ObjectBuilder::OriginOf(const GameObject* object) const {
    for (const Transform* node = object != nullptr ? &object->transform() : nullptr;
         node != nullptr; node = node->parent()) {
        if (auto it = origins_.find(&node->gameObject()); it != origins_.end()) return it->second;
    }
    return {};
}

// Looks for canvas settings that have no effect. It needs the finished hierarchy and values, and
// the records that Activate clears, so it belongs between building and Activate.
std::vector<LoadWarning> ObjectBuilder::Warnings() const {
    std::vector<LoadWarning> warnings;
    std::set<std::pair<std::string, std::string>> places;  // an instanced template says it once
    for (const FieldRecord& r : records_) {
        const auto* canvas = dynamic_cast<const Canvas*>(r.component);
        // Looks at the component as it ended up, not at this record's JSON: if a template gives
        // "sortingOrder" and an override turns on "overrideSorting", neither record is reported.
        if (canvas == nullptr || canvas->isRootCanvas() || canvas->overrideSorting()) continue;
        if (!r.fields->is_object() || !r.fields->contains("sortingOrder")) continue;
        std::string pointer = PointerAppend(r.pointer, "sortingOrder");
        if (!places.emplace(*r.file, pointer).second) continue;
        warnings.push_back(
            LoadWarning{*r.file, std::move(pointer),
                        "a nested canvas's \"sortingOrder\" is used only with \"overrideSorting\": "
                        "true; without it the canvas sorts with the canvas above it"});
    }
    return warnings;
}

// Ends a successful load by giving each root the active state noted for it, in order of creation.
// Afterwards made_ is empty, so a later Rollback destroys nothing.
void ObjectBuilder::Activate() {
    // An Awake may destroy another root before its turn: hold them by handle.
    std::vector<std::pair<Ref<GameObject>, bool>> roots(asleep_.begin(), asleep_.end());
    // Emptied before the first root is switched on, so from here on SetActive acts directly and no
    // longer just takes a note.
    asleep_.clear();
    asleepIndex_.clear();
    for (auto& [root, active] : roots) {
        if (GameObject* object = root.Get()) object->SetActive(active);
    }
    made_.clear();
    records_.clear();
    origins_.clear();
}

// Undoes a load that failed before Activate by destroying the template shells and scene roots,
// newest first. The other tables hold addresses of these objects and their components, so they are
// emptied as well.
void ObjectBuilder::Rollback() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) world_.DestroyImmediate(*it);
    made_.clear();
    asleep_.clear();
    asleepIndex_.clear();
    records_.clear();
    origins_.clear();
}

}  // namespace ss::content
