// SPDX-License-Identifier: MIT
// The single-line edit of the in-memory machine: text, selection, caret and typing.
#include "platform/headless/machine.h"

#include <algorithm>

namespace vx::headless::detail {

// The Changed event is dispatched synchronously through the sink; with no sink set, the change
// goes unreported.
void NotifyChanged(Win& edit) {
    backend::Event e{.Kind = backend::EventKind::Changed, .Window = edit.Info.Handle};
    if (M().Sink != nullptr) {
        M().Sink->Dispatch(e);
    }
}

namespace {

// The selection is clamped into the text first, so a stale one cannot overrun it: text "abc",
// SelStart 5, SelLength 2 gives start 3, count 0, and `with` is appended; the caret then sits just
// after the inserted text with nothing selected.
void Replace(Win& w, const std::u16string& with) {
    const int len = int(w.Text.size());
    const int start = std::clamp(w.SelStart, 0, len);
    const int count = std::clamp(w.SelLength, 0, len - start);
    w.Text.replace(size_t(start), size_t(count), with);
    w.SelStart = start + int(with.size());
    w.SelLength = 0;
    NotifyChanged(w);
}

} // namespace

// Only Char and KeyDown events are handled; every other kind leaves the edit unchanged.
void EditDefault(Win& w, const backend::Event& e) {
    const int len = int(w.Text.size());
    if (e.Kind == backend::EventKind::Char) {
        // A zero character and any typing into a read-only edit are ignored; control characters
        // other than 8 fall through both branches below and are dropped too.
        if (e.Char == 0 || w.ReadOnly) {
            return;
        }
        if (e.Char == 8) { // Backspace: the selection, or the unit before the caret
            // With no selection, the unit before the caret is selected so that the replace below
            // deletes it; at position 0 nothing happens.
            if (w.SelLength == 0 && w.SelStart > 0) {
                --w.SelStart;
                w.SelLength = 1;
            }
            if (w.SelLength > 0) {
                Replace(w, u"");
            }
        } else if (e.Char >= 32) {
            Replace(w, std::u16string(1, e.Char));
        }
        return;
    }
    if (e.Kind != backend::EventKind::KeyDown) {
        return;
    }
    switch (e.Key) {
    case 0x24: // Home
        w.SelStart = 0, w.SelLength = 0;
        break;
    case 0x23: // End
        w.SelStart = len, w.SelLength = 0;
        break;
    case 0x25: // Left
        // Left collapses any selection to one place left of its start.
        w.SelStart = std::max(0, w.SelStart - 1), w.SelLength = 0;
        break;
    case 0x27: // Right
        // Right moves to one past the selection's end, e.g. SelStart 2, SelLength 3 in a 10-unit
        // text gives 6, capped at the text length.
        w.SelStart = std::min(len, w.SelStart + w.SelLength + 1), w.SelLength = 0;
        break;
    case 0x2E: // Delete
        if (!w.ReadOnly) {
            // With no selection, Delete selects the unit after the caret, and does nothing at the
            // end of the text.
            if (w.SelLength == 0 && w.SelStart < len) {
                w.SelLength = 1;
            }
            if (w.SelLength > 0) {
                Replace(w, u"");
            }
        }
        break;
    default:
        break;
    }
}

} // namespace vx::headless::detail

namespace vx::backend {

using namespace vx::headless::detail;

std::u16string GetText(wapi::HWND edit) {
    const Win* w = Find(edit);
    return w != nullptr ? w->Text : u"";
}

// Replacing the text also resets the selection to the start, marks the window for repainting and
// reports the change.
void SetText(wapi::HWND edit, const std::u16string& text) {
    Win* w = Find(edit);
    if (w == nullptr) {
        return;
    }
    w->Text = text;
    w->SelStart = 0;
    w->SelLength = 0;
    w->Dirty = true;
    NotifyChanged(*w);
}

void GetSelection(wapi::HWND edit, int& start, int& length) {
    const Win* w = Find(edit);
    start = w != nullptr ? w->SelStart : 0;
    length = w != nullptr ? w->SelLength : 0;
}

// Both values are clamped into the text, e.g. with 5 units, start 7 and length 3 become 5 and 0;
// no change event is sent.
void SetSelection(wapi::HWND edit, int start, int length) {
    Win* w = Find(edit);
    if (w == nullptr) {
        return;
    }
    const int len = int(w->Text.size());
    w->SelStart = std::clamp(start, 0, len);
    w->SelLength = std::clamp(length, 0, len - w->SelStart);
}

void SetReadOnly(wapi::HWND edit, bool readOnly) {
    if (Win* w = Find(edit)) {
        w->ReadOnly = readOnly;
    }
}

void SetColors(wapi::HWND control, TColor background, TColor text) {
    if (Win* w = Find(control)) {
        w->Background = background;
        w->TextColor = text;
        w->Dirty = true;
    }
}

void SetFont(wapi::HWND, const FontDesc&) {}

} // namespace vx::backend
