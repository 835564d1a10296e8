// The material library and the handles into it.
#include <string>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss {

namespace {
// Materials live in library slots, and a handle holds a library pointer, an index and a generation
// that are checked against the slot on access. Freeing a slot changes its generation and queues
// its index for reuse, so handles to the former occupant go dead even once a new material moves
// in. Reads through a dead handle give defaults and writes do nothing. Name lookup finds designer
// materials and passes over instances, which are copies made from another material.
const std::string kNoName;
}  // namespace

// ---- handles ---------------------------------------------------------------------------

MaterialLibrary::Slot* MaterialLibrary::SlotOf(const Material& m) {
    if (m.library_ == nullptr || m.index_ >= m.library_->slots_.size()) return nullptr;
    Slot& slot = m.library_->slots_[m.index_];
    return slot.live && slot.generation == m.generation_ ? &slot : nullptr;
}

bool Material::IsAlive() const {
    return MaterialLibrary::SlotOf(*this) != nullptr;
}

// The result is a reference, so a dead handle gets the file-wide empty string, which outlives the
// call.
const std::string& Material::name() const {
    const auto* slot = MaterialLibrary::SlotOf(*this);
    return slot != nullptr ? slot->name : kNoName;
}

glm::vec4 Material::color() const {
    const auto* slot = MaterialLibrary::SlotOf(*this);
    return slot != nullptr ? slot->color : glm::vec4(1.0f);
}

void Material::color(glm::vec4 value) {
    if (auto* slot = MaterialLibrary::SlotOf(*this)) slot->color = value;
}

void Material::alpha(float value) {
    if (auto* slot = MaterialLibrary::SlotOf(*this)) slot->color.w = value;
}

const std::string& Material::texture() const {
    const auto* slot = MaterialLibrary::SlotOf(*this);
    return slot != nullptr ? slot->texture : kNoName;
}

void Material::texture(std::string value) {
    if (auto* slot = MaterialLibrary::SlotOf(*this)) slot->texture = std::move(value);
}

bool Material::transparent() const {
    const auto* slot = MaterialLibrary::SlotOf(*this);
    // Either cause is enough: with the flag off, an alpha of 0.5 still makes the material
    // transparent.
    return slot != nullptr && (slot->transparent || slot->color.w < 1.0f);
}

void Material::transparent(bool value) {
    if (auto* slot = MaterialLibrary::SlotOf(*this)) slot->transparent = value;
}

bool Material::isInstance() const {
    const auto* slot = MaterialLibrary::SlotOf(*this);
    return slot != nullptr && slot->instance;
}

const void* Material::identity() const {
    // Handles to one live slot share this address, and a dead handle gives null. Slots are reused,
    // so the address identifies a material only while that material lives.
    return MaterialLibrary::SlotOf(*this);
}

bool Material::Resolve(World& world, std::string_view name, Material& out) {
    // An empty name asks for no material and succeeds with an empty handle. An unknown name also
    // empties out, but returns false.
    if (name.empty()) {
        out = Material();
        return true;
    }
    out = world.Service<Graphics>().materials().Find(name);
    return static_cast<bool>(out);
}

// ---- the library -----------------------------------------------------------------------

Material MaterialLibrary::HandleOf(uint32_t index) const {
    Material m;
    m.library_ = const_cast<MaterialLibrary*>(this);
    m.index_ = index;
    m.generation_ = slots_[index].generation;
    return m;
}

uint32_t MaterialLibrary::Allocate() {
    // A reused slot still holds its former occupant's values, so the caller must set them afresh.
    // Its generation was already changed when it was freed.
    if (!free_.empty()) {
        const uint32_t index = free_.back();
        free_.pop_back();
        return index;
    }
    slots_.emplace_back();
    return static_cast<uint32_t>(slots_.size() - 1);
}

Material MaterialLibrary::Create(std::string name, glm::vec4 color) {
    if (Find(name)) {
        log_.Warning("a material named \"" + name + "\" already exists; the new one hides it");
    }
    const uint32_t index = Allocate();
    Slot& slot = slots_[index];
    slot.name = std::move(name);
    slot.texture.clear();
    slot.color = color;
    slot.transparent = false;
    slot.instance = false;
    slot.live = true;
    return HandleOf(index);
}

Material MaterialLibrary::Find(std::string_view name) const {
    // Testing before the decrement lets the unsigned index end at 0 without wrapping.
    for (size_t i = slots_.size(); i-- > 0;) {
        const Slot& slot = slots_[i];
        if (slot.live && !slot.instance && slot.name == name) {
            return HandleOf(static_cast<uint32_t>(i));
        }
    }
    return {};
}

Material MaterialLibrary::Instantiate(Material source) {
    const Slot* from = SlotOf(source);
    if (from == nullptr) return {};
    const Slot copy = *from;  // Create may grow the deque; keep a copy of the source
    const uint32_t index = Allocate();
    Slot& slot = slots_[index];
    // Copying the source overwrites the whole slot, so the target's own generation is saved and
    // put back. With the source's number instead, handles to the former occupant could match
    // again.
    const uint32_t generation = slot.generation;
    slot = copy;
    slot.generation = generation;
    // The suffix is added once: "Steel" gives "Steel (Instance)", and an instance of that keeps
    // the same name.
    if (!copy.instance) slot.name += " (Instance)";
    slot.instance = true;
    slot.live = true;
    return HandleOf(index);
}

void MaterialLibrary::Release(Material copy) {
    Slot* slot = SlotOf(copy);
    if (slot == nullptr) return;
    if (!slot->instance) {
        log_.Warning("material \"" + slot->name + "\" is a designer material and stays");
        return;
    }
    slot->live = false;
    // A handle holding generation 7 stops matching once the slot moves to 8. At the top of the
    // range the count restarts at 1, skipping 0.
    slot->generation = slot->generation == UINT32_MAX ? 1 : slot->generation + 1;
    free_.push_back(copy.index_);
}

void MaterialLibrary::Remove(Material designer) {
    Slot* slot = SlotOf(designer);
    if (slot == nullptr || slot->instance) return;
    slot->live = false;
    slot->generation = slot->generation == UINT32_MAX ? 1 : slot->generation + 1;
    free_.push_back(designer.index_);
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    for (const Slot& slot : slots_) {
        if (slot.live && !slot.instance) out.push_back(slot.name);
    }
    return out;
}

}  // namespace ss
