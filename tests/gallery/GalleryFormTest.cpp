// SPDX-License-Identifier: MIT
// The form descriptions as laid out: Tab visits every control in one clear order, and the
// gallery's picture buttons show their whole caption inside their frame.
#include "app/MainFrm.h"
#include "app/SelectRangeFrm.h"
#include "app/VersionFrm.h"
#include "controls/button/Register.h"
#include "controls/edit/BaseEdit.h"
#include "gallery/GalleryFrm.h"
#include "gui/Application.h"
#include "platform/headless/headless.h"
#include "tests/support/HeadlessTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace hl = vx::headless;
using namespace vx;

namespace {

class GalleryFormTest : public vxtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Application->Initialize();
        edit::RegisterEditControls();
        button::RegisterButtonControls();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        MainForm = nullptr;
        SelectRangeForm = nullptr;
        VersionForm = nullptr;
        GalleryForm = nullptr;
    }
};

// Each parent's focusable children with the same tab order, as "parent: a, b".
void CollectTabOrderClashes(const TWinControl& parent, std::vector<std::string>& clashes) {
    std::map<int, std::vector<std::string>> byOrder;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) {
            if (w->TabStop()) {
                byOrder[w->TabOrder()].push_back(w->Name());
            }
            CollectTabOrderClashes(*w, clashes);
        }
    }
    for (const auto& [order, names] : byOrder) {
        if (names.size() > 1) {
            std::string clash = parent.Name() + " TabOrder " + std::to_string(order) + ":";
            for (const std::string& name : names) {
                clash += " " + name;
            }
            clashes.push_back(clash);
        }
    }
}

TEST_F(GalleryFormTest, NoTwoControlsOfAParentShareATabOrder) {
    Application->CreateForm(MainForm);
    Application->CreateForm(SelectRangeForm);
    Application->CreateForm(VersionForm);
    Application->CreateForm(GalleryForm);
    for (TForm* form :
         std::initializer_list<TForm*>{MainForm, SelectRangeForm, VersionForm, GalleryForm}) {
        std::vector<std::string> clashes;
        CollectTabOrderClashes(*form, clashes);
        EXPECT_EQ(clashes, std::vector<std::string>{}) << form->Name();
    }
}

TEST_F(GalleryFormTest, PictureButtonsShowTheirWholeCaptionInsideTheFrameBesideThePicture) {
    Application->CreateForm(GalleryForm);
    GalleryForm->SetVisible(true);
    hl::Pump();
    for (button::TCuteButton* b : {GalleryForm->PictureLeftButton, GalleryForm->PictureCentreButton,
                                   GalleryForm->PictureRightButton}) {
        SCOPED_TRACE(b->Name());
        b->Invalidate();
        hl::ClearApiLog();
        hl::Pump();
        const auto window = int64_t(reinterpret_cast<uintptr_t>(b->Handle()));
        std::optional<hl::ApiCall> text;
        std::optional<hl::ApiCall> picture;
        for (const hl::ApiCall& c : hl::ApiLog()) {
            if (c.Args.back() != window) {
                continue;
            }
            if (c.Name == "DrawText" && c.Texts.at(0) == b->Caption()) {
                text = c;
            } else if (c.Name == "DrawBitmap") {
                picture = c;
            }
        }
        ASSERT_TRUE(text && picture);
        // Where the caption's letters land: its measured width placed in the rectangle it is
        // drawn in, by the rectangle's alignment.
        const int width = b->Canvas().TextExtent(b->Caption()).X;
        const int64_t left = text->Args[0];
        const int64_t right = text->Args[2];
        const auto flags = uint32_t(text->Args[8]);
        int64_t start = left;
        if ((flags & backend::TextRight) != 0) {
            start = right - width;
        } else if ((flags & backend::TextCenter) != 0) {
            start = left + (right - left - width) / 2;
        }
        const int64_t end = start + width;
        // The frame: the bevel rings at the edge and as much again inside them.
        const int frame = 2 * b->BevelWidth();
        EXPECT_GE(start, frame);
        EXPECT_LE(end, b->Width() - frame);
        const int64_t pictureLeft = picture->Args[0];
        const int64_t pictureRight = pictureLeft + picture->Args[2];
        EXPECT_GE(pictureLeft, frame);
        EXPECT_LE(pictureRight, b->Width() - frame);
        // Apart, as a person reads them: a gap of a few pixels.
        constexpr int gap = 3;
        EXPECT_TRUE(end + gap <= pictureLeft || start >= pictureRight + gap)
            << "caption " << start << ".." << end << ", picture " << pictureLeft << ".."
            << pictureRight;
    }
}

} // namespace
