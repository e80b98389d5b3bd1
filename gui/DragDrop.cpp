// SPDX-License-Identifier: MIT
#include "gui/DragDrop.h"

#include "gui/Application.h"
#include "gui/ComponentRef.h"
#include "gui/Form.h"
#include "platform/backend.h"

#include <cstdlib>

namespace vx {
namespace {

// Follows the source and the current target, and forgets either if it is destroyed.
struct DragState {
    // Both references drop to null when their control is destroyed, so a destroyed source also
    // makes Active() false.
    TComponentRef<TControl> Source;
    TComponentRef<TControl> Target;
    bool Started = false; // false while waiting for the pointer to pass the threshold
    bool Accepted = false;
    TPoint Start{};
    int Threshold = 5;
};

// Deliberately never freed, so the state stays usable while controls are being destroyed at exit.
DragState& S() {
    static auto& state = *new DragState; // outlives every control
    return state;
}

// Walks down through nested windowed containers to the deepest child at the point; it stops at a
// graphic control or where no child lies under the point.
TControl* Descend(TControl* control, TPoint screen) {
    auto* container = dynamic_cast<TWinControl*>(control);
    while (container != nullptr) {
        TControl* child = container->ControlAtPos(container->ScreenToClient(screen), false);
        if (child == nullptr) {
            break;
        }
        control = child;
        container = dynamic_cast<TWinControl*>(child);
    }
    return control;
}

void Report(TControl* target, TPoint screen, TDragState state) {
    DragState& s = S();
    // With no target or no source there is no one to ask, and the last Accepted value stays as it
    // was.
    if (target == nullptr || s.Source == nullptr) {
        return;
    }
    const TPoint p = target->ScreenToClient(screen);
    bool accept = false;
    // The target sets accept itself; leaving it false refuses the drop.
    target->DragOver(s.Source, p.X, p.Y, state, accept);
    s.Accepted = accept;
}

void MoveTo(TPoint screen) {
    DragState& s = S();
    TControl* target = FindDragTarget(screen);
    // On a change of target, the old one gets a leave and the new one an enter, and acceptance
    // starts over as false; the same target gets a move.
    if (target != s.Target) {
        Report(s.Target, screen, dsDragLeave);
        s.Target = target;
        s.Accepted = false;
        Report(s.Target, screen, dsDragEnter);
    } else {
        Report(s.Target, screen, dsDragMove);
    }
}

void Finish(TPoint screen, bool drop) {
    DragState& s = S();
    TControl* source = s.Source;
    TControl* target = s.Target;
    const bool wasStarted = s.Started;
    // A drop counts only if it is requested, the last report accepted it, and a target exists.
    const bool accepted = drop && s.Accepted && target != nullptr;
    // The state is cleared before any handler runs, so Active() is already false inside DragOver,
    // DragDrop and DoEndDrag.
    s.Source = nullptr;
    s.Target = nullptr;
    s.Started = false;
    if (backend::GetCapture() != nullptr) {
        backend::ReleaseCapture();
    }
    // A drag released before it passed the threshold ends silently: nobody is told.
    if (source == nullptr || !wasStarted) {
        return;
    }
    if (target != nullptr) {
        const TPoint p = target->ScreenToClient(screen);
        bool ignored = false;
        target->DragOver(source, p.X, p.Y, dsDragLeave, ignored);
        if (accepted) {
            target->DragDrop(source, p.X, p.Y);
        }
    }
    // The source gets the drop point in the target's client coordinates, or 0,0 and no target when
    // there is no drop.
    TPoint at{};
    if (accepted) {
        at = target->ScreenToClient(screen);
    }
    source->DoEndDrag(accepted ? target : nullptr, at.X, at.Y);
}

} // namespace

TControl* FindDragTarget(TPoint screen) {
    TForm* best = nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto* form = dynamic_cast<TForm*>(Application->Components(i));
        if (form == nullptr || !form->Visible() || !form->BoundsRect().Contains(screen)) {
            continue;
        }
        // A modal form is above the others; otherwise the one shown last wins.
        if (best == nullptr || form->Modal() || (!best->Modal() && i > 0)) {
            best = form;
        }
    }
    return best != nullptr ? Descend(best, screen) : nullptr;
}

void DragObject::Begin(TControl* source, bool immediate, int threshold) {
    DragState& s = S();
    if (s.Source != nullptr || source == nullptr) {
        return;
    }
    s.Source = source;
    // A drag whose source was destroyed ended without a word: its target is not this one's.
    s.Target = nullptr;
    s.Start = backend::GetCursorPos();
    // A negative threshold means the default of 5; a threshold of 0 starts the drag on the first
    // move.
    s.Threshold = threshold < 0 ? 5 : threshold;
    s.Started = immediate;
    s.Accepted = false;
    // The source takes the capture, so every move and the release arrive even outside it.
    source->SetMouseCapture(true);
    if (immediate) {
        MoveTo(s.Start);
    }
}

bool DragObject::Active() {
    return S().Source != nullptr;
}

TControl* DragObject::Source() {
    return S().Source;
}

void DragObject::MouseMove(TPoint screen) {
    DragState& s = S();
    // Example: starting at (100,100) with threshold 5, (104,103) does not start the drag, while
    // (105,100) does.
    if (!s.Started && (std::abs(screen.X - s.Start.X) >= s.Threshold ||
                       std::abs(screen.Y - s.Start.Y) >= s.Threshold)) {
        s.Started = true;
    }
    if (s.Started) {
        MoveTo(screen);
    }
}

void DragObject::MouseUp(TMouseButton button, TPoint screen) {
    DragState& s = S();
    // Other buttons neither drop nor cancel; the drag keeps running.
    if (button != mbLeft) {
        return;
    }
    // The final position is reported first, so acceptance reflects the release point.
    if (s.Started) {
        MoveTo(screen);
    }
    Finish(screen, true);
}

void DragObject::Cancel() {
    Finish(backend::GetCursorPos(), false);
}

} // namespace vx
