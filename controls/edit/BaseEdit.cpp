// SPDX-License-Identifier: MIT
#include "controls/edit/BaseEdit.h"

#include "controls/edit/Tborderedit.h"
#include "gui/Properties.h"

#include "gui/Classes.h"
#include "gui/FormReader.h"

#include <string_view>

namespace vx::edit {
namespace {

bool InRange(char16_t key, char16_t first, char16_t last) {
    return key >= first && key <= last;
}

bool Letter(char16_t key) {
    return InRange(key, u'A', u'Z') || InRange(key, u'a', u'z');
}

bool Digit(char16_t key) {
    return InRange(key, u'0', u'9');
}

bool OneOf(char16_t key, std::u16string_view set) {
    return set.find(key) != std::u16string_view::npos;
}

} // namespace

// The order of the checks matters: 0 and an ignored Enter are refused first, then every other
// control code passes before the filter is consulted. So key 13 with ignoreEnter false returns
// true, and Backspace passes even the Date filter.
bool TBaseEdit::AcceptKey(TEditKeyFilter filter, char16_t key, bool ignoreEnter) {
    if (key == 0 || (key == 13 && ignoreEnter)) {
        return false;
    }
    if (key < 32) {
        return true; // Backspace, Tab, Enter, Escape and the Ctrl+letter codes
    }
    switch (filter) {
    case TEditKeyFilter::Alphanumeric:
        return Letter(key) || Digit(key) || OneOf(key, u"-_");
    case TEditKeyFilter::Number:
        return Digit(key) || key == u'.';
    case TEditKeyFilter::RealNumber:
        return Digit(key) || OneOf(key, u"-.");
    case TEditKeyFilter::PostCode:
    case TEditKeyFilter::Telephone:
        return Digit(key) || key == u'-';
    case TEditKeyFilter::Date:
        return Digit(key) || key == u'/';
    case TEditKeyFilter::Code:
        return Letter(key) || Digit(key) || OneOf(key, u"%*+-._");
    case TEditKeyFilter::Mail:
        // Only lowercase letters pass here, so 'A' is refused while 'a' passes.
        return InRange(key, u'a', u'z') || Digit(key) || OneOf(key, u"!#$%&'*+-/=?^_`{|}~.@");
    case TEditKeyFilter::None:
        break;
    }
    return true;
}

TBaseEdit::TBaseEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    ShowStateColor();
}

// Read-only takes precedence over focus: a focused read-only edit still shows FReadOnlyColor.
TColor TBaseEdit::StateColor() const {
    if (ReadOnly()) {
        return FReadOnlyColor;
    }
    return Focused() ? FFocusColor : FNormalColor;
}

void TBaseEdit::SetFocusColor(TColor value) {
    FFocusColor = value;
    ShowStateColor();
}

void TBaseEdit::SetNormalColor(TColor value) {
    FNormalColor = value;
    ShowStateColor();
}

void TBaseEdit::SetReadOnlyColor(TColor value) {
    FReadOnlyColor = value;
    ShowStateColor();
}

// Colour is recomputed here because StateColor depends on ReadOnly.
void TBaseEdit::SetReadOnly(bool value) {
    TCustomEdit::SetReadOnly(value);
    ShowStateColor();
}

// Filtering runs before the OnKeyPress handler, so the handler only ever sees accepted characters.
void TBaseEdit::KeyPress(char16_t& Key) {
    if (!AcceptKey(FKeyFilter, Key, FIgnoreEnter)) {
        Key = 0; // dropped without a sound
        return;
    }
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

// BeforeEnter runs before anything is read, so a subclass can still change the text or the state.
// The base DoEnter runs last, so its handlers see the plain value and the focus colour. A
// read-only edit keeps its text unchanged.
void TBaseEdit::DoEnter() {
    BeforeEnter();
    std::u16string text = Text();
    if (ReadOnly()) {
        SetColor(FReadOnlyColor);
    } else {
        SetColor(FFocusColor);
        text = EnterText(text, FDataType, FFormatStr);
    }
    SetText(text); // only a different text is assigned
    if (AutoSelect() && !Text().empty() && !ReadOnly() && Enabled()) {
        SelectAll();
    }
    TCustomEdit::DoEnter();
}

// The selection is cleared before the text is rewritten. A typed value that cannot be parsed
// becomes empty text, and Integer "1234567" with UseComma becomes "1,234,567".
void TBaseEdit::DoExit() {
    std::u16string text = Text();
    SetSelStart(0);
    SetSelLength(0);
    if (ReadOnly()) {
        SetColor(FReadOnlyColor);
    } else {
        SetColor(FNormalColor);
        text = ExitText(text, FDataType, FFormatStr, FUseComma);
    }
    SetText(text);
    TCustomEdit::DoExit();
}

// Property setters may run in any order while a form description is read, so the colour is settled
// once everything has been read.
void TBaseEdit::Loaded() {
    TCustomEdit::Loaded();
    ShowStateColor();
}

// The list is built once, on the first call, and it extends TCustomEdit's list. The colour
// properties are read through TReader::Color.
const TProperties& TBaseEdit::Properties() const {
    using P = TPropertyMaker<TBaseEdit>;
    static const TProperties list(
        &TCustomEdit::Properties(),
        {
            P::Property("KeyFilter", &TBaseEdit::SetKeyFilter),
            P::Property("DataType", &TBaseEdit::SetDataType),
            P::Property("FormatStr", &TBaseEdit::SetFormatStr),
            P::Property("UseComma", &TBaseEdit::SetUseComma),
            P::Property("IgnoreEnter", &TBaseEdit::SetIgnoreEnter),
            P::Property("Round", &TBaseEdit::SetRound),
            P::Property("FocusColor", &TBaseEdit::SetFocusColor, &TReader::Color),
            P::Property("NormalColor", &TBaseEdit::SetNormalColor, &TReader::Color),
            P::Property("ReadOnlyColor", &TBaseEdit::SetReadOnlyColor, &TReader::Color),
            P::Property("ReadOnly", &TBaseEdit::SetReadOnly),
        });
    return list;
}

// These names let form descriptions create both edit classes.
void RegisterEditControls() {
    RegisterComponentClass<TBaseEdit>("TBaseEdit");
    RegisterComponentClass<TBorderEdit>("TBorderEdit");
}

} // namespace vx::edit
