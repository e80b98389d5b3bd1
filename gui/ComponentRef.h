// SPDX-License-Identifier: MIT
// A pointer to a component that becomes null when that component is destroyed, so a holder
// needs no Notification code of its own to keep the pointer valid.
//
//   TComponentRef<TPopupMenu> FMenu;
//   FMenu = menu;            // watches `menu` from now on (and stops watching the old one)
//   if (FMenu != nullptr) FMenu->Popup(x, y);
#pragma once

#include "gui/Component.h"

namespace vx {

// The untyped part: a hidden component that the target tells when it goes.
class TComponentLink : private TComponent {
public:
    TComponentLink() : TComponent(nullptr) {}

protected:
    // `raw` is `target` as the typed pointer that Get() gives back.
    void Reset(TComponent* target, void* raw) {
        if (target == FTarget) {
            return;
        }
        if (FTarget != nullptr) {
            FTarget->RemoveFreeNotification(this);
        }
        FTarget = target;
        FRaw = raw;
        if (FTarget != nullptr) {
            FTarget->FreeNotification(this);
        }
    }
    [[nodiscard]] void* Raw() const { return FRaw; }

private:
    TComponent* FTarget = nullptr;
    void* FRaw = nullptr;

    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove && AComponent == FTarget) {
            FTarget = nullptr;
            FRaw = nullptr;
        }
    }
};

// T may be incomplete where the reference is declared and read; assigning needs it complete.
template <class T> class TComponentRef : private TComponentLink {
public:
    TComponentRef() = default;
    TComponentRef& operator=(T* component) {
        Reset(component, component);
        return *this;
    }
    [[nodiscard]] T* Get() const { return static_cast<T*>(Raw()); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
};

} // namespace vx
