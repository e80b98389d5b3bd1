// SPDX-License-Identifier: MIT
// Enumerations, colours and event signatures of the GUI layer.
#pragma once

#include "gui/EnumNames.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>

namespace vx {

// The virtual destructor makes every type derived from TObject polymorphic. A Sender can then be
// tested with dynamic_cast, and deleting through TObject* runs the derived destructor.
class TObject {
public:
    virtual ~TObject() = default;
};

// Colours: plain 0x00BBGGRR, or 0xFF0000nn for system colour nn.
constexpr TColor clBlack = 0x000000;
// Under the 0x00BBGGRR layout, clMaroon puts 0x80 in the red byte and clNavy puts 0x80 in the blue
// byte.
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
// Red sits in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000, the reverse of RRGGBB
// notation.
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clWhite = 0xFFFFFF;
// A system colour carries 0xFF in the top byte and its index in the lowest, so clBtnFace is system
// colour 0x0F. The constants are not listed in index order: clHighlight (0x0D) follows
// clBtnHighlight (0x14).
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr TColor clGrayText = 0xFF000011;
constexpr TColor clBtnText = 0xFF000012;
constexpr TColor clBtnHighlight = 0xFF000014;
constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clHighlightText = 0xFF00000E;
// The top bytes of clNone (0x1F) and clDefault (0x20) match neither the plain layout, which needs
// 0x00, nor the system layout, which needs 0xFF.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Pairs each colour constant above with its identifier text; all 23 constants appear exactly once.
inline constexpr TEnumName<TColor> ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clNavy, "clNavy"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clBlue, "clBlue"},
    {clAqua, "clAqua"},
    {clYellow, "clYellow"},
    {clWhite, "clWhite"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clBtnHighlight, "clBtnHighlight"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Charset values with their identifier texts in CharsetNames.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;
inline constexpr TEnumName<int> CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
};

// Each shift flag is its own bit, so any combination fits in one TShiftState. Shift+Ctrl is 1 | 4
// = 5, and TButton's modifier test masks ssShift | ssCtrl | ssAlt = 7.
inline constexpr uint32_t ssShift = 1u << 0;
inline constexpr uint32_t ssAlt = 1u << 1;
inline constexpr uint32_t ssCtrl = 1u << 2;
inline constexpr uint32_t ssLeft = 1u << 3;
inline constexpr uint32_t ssRight = 1u << 4;
inline constexpr uint32_t ssMiddle = 1u << 5;
inline constexpr uint32_t ssDouble = 1u << 6;
using TShiftState = uint32_t;

// using enum lets code write mbLeft unqualified, as TButton::MouseDown does. The same holds for
// each using enum below.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

// Of these values, Realign lays out only alClient, giving such a child the whole client rectangle.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;
// The unnamed parameter only selects the overload for the enum type. Because enum and function
// share namespace vx, argument-dependent lookup finds it. Each table lists every enumerator of its
// type once.
constexpr auto EnumNames(TAlign) {
    return NameTable<TAlign>({{alNone, "alNone"},
                              {alTop, "alTop"},
                              {alBottom, "alBottom"},
                              {alLeft, "alLeft"},
                              {alRight, "alRight"},
                              {alClient, "alClient"}});
}

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;
constexpr auto EnumNames(TBevelCut) {
    return NameTable<TBevelCut>({{bvNone, "bvNone"},
                                 {bvLowered, "bvLowered"},
                                 {bvRaised, "bvRaised"},
                                 {bvSpace, "bvSpace"}});
}

// Horizontal placement of text, used by TLabel and by TButton's centred caption.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;
constexpr auto EnumNames(TAlignment) {
    return NameTable<TAlignment>({{taLeftJustify, "taLeftJustify"},
                                  {taRightJustify, "taRightJustify"},
                                  {taCenter, "taCenter"}});
}

// Vertical placement of text; TButton's caption uses tlCenter.
enum class TTextLayout { tlTop, tlCenter, tlBottom };
using enum TTextLayout;
constexpr auto EnumNames(TTextLayout) {
    return NameTable<TTextLayout>(
        {{tlTop, "tlTop"}, {tlCenter, "tlCenter"}, {tlBottom, "tlBottom"}});
}

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;
constexpr auto EnumNames(TFormBorderStyle) {
    return NameTable<TFormBorderStyle>({{bsNone, "bsNone"},
                                        {bsSingle, "bsSingle"},
                                        {bsSizeable, "bsSizeable"},
                                        {bsDialog, "bsDialog"},
                                        {bsToolWindow, "bsToolWindow"},
                                        {bsSizeToolWin, "bsSizeToolWin"}});
}
// A control's border: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;
// Only bsNone and bsSingle are named for control borders; the other form border values have no
// entry in this table.
inline constexpr TEnumName<TBorderStyle> BorderStyleNames[] = {{bsNone, "bsNone"},
                                                               {bsSingle, "bsSingle"}};

// The border icons are independent bits, combined with |, as with the shift flags.
inline constexpr uint32_t biSystemMenu = 1u << 0;
inline constexpr uint32_t biMinimize = 1u << 1;
inline constexpr uint32_t biMaximize = 1u << 2;
inline constexpr uint32_t biHelp = 1u << 3;
using TBorderIcons = uint32_t;
inline constexpr TEnumName<TBorderIcons> BorderIconNames[] = {
    {biSystemMenu, "biSystemMenu"},
    {biMinimize, "biMinimize"},
    {biMaximize, "biMaximize"},
    {biHelp, "biHelp"},
};

enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using enum TFormStyle;
constexpr auto EnumNames(TFormStyle) {
    return NameTable<TFormStyle>({{fsNormal, "fsNormal"},
                                  {fsMDIChild, "fsMDIChild"},
                                  {fsMDIForm, "fsMDIForm"},
                                  {fsStayOnTop, "fsStayOnTop"}});
}

enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
using enum TPosition;
constexpr auto EnumNames(TPosition) {
    return NameTable<TPosition>({{poDesigned, "poDesigned"},
                                 {poDefault, "poDefault"},
                                 {poDefaultPosOnly, "poDefaultPosOnly"},
                                 {poDefaultSizeOnly, "poDefaultSizeOnly"},
                                 {poScreenCenter, "poScreenCenter"},
                                 {poDesktopCenter, "poDesktopCenter"},
                                 {poMainFormCenter, "poMainFormCenter"},
                                 {poOwnerFormCenter, "poOwnerFormCenter"}});
}

enum class TPopupMode { pmNone, pmAuto, pmExplicit };
using enum TPopupMode;
constexpr auto EnumNames(TPopupMode) {
    return NameTable<TPopupMode>(
        {{pmNone, "pmNone"}, {pmAuto, "pmAuto"}, {pmExplicit, "pmExplicit"}});
}

// The font styles are independent bits: bold with italic is 1 | 2 = 3.
inline constexpr uint32_t fsBold = 1u << 0;
inline constexpr uint32_t fsItalic = 1u << 1;
inline constexpr uint32_t fsUnderline = 1u << 2;
inline constexpr uint32_t fsStrikeOut = 1u << 3;
using TFontStyles = uint32_t;
inline constexpr TEnumName<TFontStyles> FontStyleNames[] = {
    {fsBold, "fsBold"},
    {fsItalic, "fsItalic"},
    {fsUnderline, "fsUnderline"},
    {fsStrikeOut, "fsStrikeOut"},
};

using TModalResult = int;
// mrNone means no result. TButton::Click leaves the form's modal result alone when its own is
// mrNone.
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
// The drag callbacks below report a drag entering, moving over or leaving a control. In
// TDragOverEvent, Accept, and likewise CanClose in TCloseQueryEvent, is passed by reference so the
// handler writes its answer back to the caller.
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using enum TDragState;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

} // namespace vx
