// SPDX-License-Identifier: MIT
#include "gui/Component.h"

#include "gui/FormReader.h"
#include "gui/Properties.h"

#include <algorithm>

namespace vx {

// Registering with the owner puts this component in the owner's list, so DestroyComponents deletes
// it; with a null owner, whoever created it must delete it.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner != nullptr) {
        FOwner->FComponents.push_back(this);
    }
}

TComponent::~TComponent() {
    // Tell everyone who refers to us first, so that no reference outlives us.
    const std::vector<TComponent*> others = std::move(FNotifyOthers);
    for (TComponent* other : others) {
        // Links are kept on both sides, so the other component's entry for this one is erased
        // before it is notified and never points at a dead object.
        std::erase(other->FNotifyOthers, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // The owner is told last, after this component's own children are gone, so its Notification
    // sees a component that owns nothing.
    if (FOwner != nullptr) {
        std::erase(FOwner->FComponents, this);
        FOwner->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents() {
    // Reverse order of creation: children before their parents.
    while (!FComponents.empty()) {
        delete FComponents.back(); // its destructor removes it from the list
    }
}

// Searches only the directly owned components, in creation order, and returns the first whose name
// matches, or null.
TComponent* TComponent::FindComponent(std::string_view name) const {
    for (TComponent* c : FComponents) {
        if (c->FName == name) {
            return c;
        }
    }
    return nullptr;
}

// The link is recorded on both components, so whichever is destroyed first tells the other; null,
// self and repeated links are ignored.
void TComponent::FreeNotification(TComponent* other) {
    if (other == nullptr || other == this) {
        return;
    }
    if (std::find(FNotifyOthers.begin(), FNotifyOthers.end(), other) == FNotifyOthers.end()) {
        FNotifyOthers.push_back(other);
        other->FNotifyOthers.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (other != nullptr) {
        std::erase(FNotifyOthers, other);
        std::erase(other->FNotifyOthers, this);
    }
}

void TComponent::ReadProperty(TReader& reader, std::string_view name, const FormValue& value) {
    // Properties() is virtual, so the table of the most derived class is searched, and through its
    // base chain the tables of its bases too.
    if (!Properties().Read(*this, reader, name, value)) {
        reader.Unknown(*this, name, value);
    }
}

const TProperties& TComponent::Properties() const {
    // The root table has no base and no entries, so a plain TComponent knows no property names.
    static const TProperties list(nullptr, {});
    return list;
}

void TComponent::Notification(TComponent*, TOperation) {}

} // namespace vx
