// SPDX-License-Identifier: MIT
#pragma once

#include "gui/CustomControl.h"

#include <string>

namespace vx {

// A container with bevelled edges and an optional centred caption.
class TCustomPanel : public TCustomControl {
public:
    // Before the constructor body runs, the field initializers below give a raised outer bevel of
    // width 1, no inner bevel, a centred caption and a parent background.
    explicit TCustomPanel(TComponent* AOwner);
    [[nodiscard]] const char* ClassName() const override { return "TCustomPanel"; }

    [[nodiscard]] TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    [[nodiscard]] TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    [[nodiscard]] int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    [[nodiscard]] TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    [[nodiscard]] const TProperties& Properties() const override;

protected:
    // Draws the panel's face, bevels and caption.
    void Paint() override;

    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
    TAlignment FAlignment = taCenter;
    bool FParentBackground = true;
};

// Adds nothing to TCustomPanel but its own ClassName, which is the name reported in
// form-description errors such as TReader::Unknown.
class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    [[nodiscard]] const char* ClassName() const override { return "TPanel"; }
};

// The enumerator spellings match the names EnumNames lists below, so a description writes a value
// as it appears in code.
enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
using enum TShapeType;
// The argument only selects this overload by type; TReader::Enum calls EnumNames(E{}) to get the
// table, so a TShapeType in a description is read by these names, for example stCircle.
constexpr auto EnumNames(TShapeType) {
    return NameTable<TShapeType>({{stRectangle, "stRectangle"},
                                  {stSquare, "stSquare"},
                                  {stRoundRect, "stRoundRect"},
                                  {stRoundSquare, "stRoundSquare"},
                                  {stEllipse, "stEllipse"},
                                  {stCircle, "stCircle"}});
}

// A rectangle drawn with the shape's pen and brush.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    [[nodiscard]] const char* ClassName() const override { return "TShape"; }

    // Public members with no setter, so callers change the brush and pen in place; Paint draws the
    // shape with them.
    TBrush Brush;
    TPen Pen;
    [[nodiscard]] TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType value);

    [[nodiscard]] const TProperties& Properties() const override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    // Stays a plain rectangle until SetShape chooses another kind.
    TShapeType FShape = stRectangle;
};

// Shows an icon from the executable's resources.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    [[nodiscard]] const char* ClassName() const override { return "TImage"; }

    [[nodiscard]] const std::string& Icon() const { return FIcon; }
    // Takes the resource name by value; Icon returns a reference to the stored field, so a
    // reference kept from Icon sees the new name after the next SetIcon.
    void SetIcon(std::string resource);
    [[nodiscard]] bool Transparent() const { return FTransparent; }

    [[nodiscard]] const TProperties& Properties() const override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    std::string FIcon;
    bool FAutoSize = false;
    bool FTransparent = false;
};

} // namespace vx
