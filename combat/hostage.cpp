// A hostage: the living-entity steps and the saved flag.
#include "combat/hostage.h"

namespace ss {

void Hostage::VisitFields(FieldVisitor& v) {
    LivingEntity::VisitFields(v);
    v.State("isSaved", _isSaved);
}

void Hostage::isSaved(bool value) {
    _isSaved = value;
    onStateChange.Raise(value);
}

// Unlike an enemy's, a hostage's before-first-frame step runs only its own Init.
void Hostage::Start() {
    Init();
}

void Hostage::Init() {
    LivingEntity::Init();
    isSaved(false);
}

void Hostage::DoSave() {
    isSaved(true);
}

}  // namespace ss
