// SPDX-License-Identifier: MIT
#include "controls/button/Borderspeedbutton.h"

#include "gui/Form.h"
#include "gui/FormReader.h"
#include "gui/Properties.h"
#include "platform/wapi.h"

namespace vx::button {

void TBorderSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Recorded for every button, so a release measures from the most recent press of any button,
    // not only its own.
    FMouseDownTick = wapi::GetTickCount();
    TSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TBorderSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Unsigned subtraction stays right across the tick counter's wrap after 49.7 days.
    const uint32_t elapsed = uint32_t(wapi::GetTickCount()) - FMouseDownTick;
    // Strictly longer: with the default 500, a 500 ms hold does not fire OnLongPress and a 501 ms
    // hold does; e.g. down at tick 0xFFFFFF00 and up at 0x100 gives 0x200 = 512 ms.
    if (elapsed > FLongPressTime && OnLongPress) {
        OnLongPress(this, Button, Shift, X, Y);
    }
    TSpeedButton::MouseUp(Button, Shift, X, Y);
}

const TProperties& TBorderSpeedButton::Properties() const {
    using P = TPropertyMaker<TBorderSpeedButton>;
    // Built once, chained to the speed button's list.
    static const TProperties list(
        &TSpeedButton::Properties(),
        {
            P::Custom("LongPressTime",
                      [](TBorderSpeedButton& b, TReader& r, const FormValue& v) {
                          b.SetLongPressTime(uint32_t(r.Integer(v)));
                      }),
            P::Field("OnLongPress", &TBorderSpeedButton::OnLongPress),
        });
    return list;
}

} // namespace vx::button
