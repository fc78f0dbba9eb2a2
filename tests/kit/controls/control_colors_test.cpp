// The controls' colours in a dialog and in a plain window, with the kit's default scheme: no
// entry of any control leads past its window's colour set to the scheme's fallback colour,
// and list boxes and scroll bars read back from the headless screen hold no pixel of the
// fallback's red, show their text apart from the window and their focused item apart from
// the other items.
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/list_viewer.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_collection.h"
#include "kit/dialogs/dialog.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

struct Headless {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
};

constexpr std::uint16_t FallbackWord =
    MakeColorWord(ColorScheme::FallbackColor & 0x0F, ColorScheme::FallbackColor >> 4);

std::unique_ptr<StringCollection> Texts(int count) {
    auto texts = std::make_unique<StringCollection>(count, 4);
    for (int i = 0; i < count; ++i)
        texts->InsertText("Item " + std::to_string(i));
    return texts;
}

enum class OwnerKind { Dialog, Window };

class ControlColorTest : public ::testing::TestWithParam<OwnerKind> {
protected:
    void SetUp() override {
        app_ = std::make_unique<Application>(h_.pump);
        app_->Init();
        const Rect bounds{20, 30, 620, 430};
        std::unique_ptr<Window> owner;
        if (GetParam() == OwnerKind::Dialog)
            owner = std::make_unique<Dialog>(bounds, "Lists");
        else
            owner = std::make_unique<Window>(bounds, "Lists");

        // A two-column list with more items than it shows (its bar has a thumb to draw and
        // the columns a line between them), and a one-column list beside it that does not
        // have the focus, so that its focused item is drawn as the unfocused list's mark.
        VBar_ = owner->Insert(std::make_unique<ScrollBar>(Rect{300, 30, 316, 250}));
        HBar_ = owner->Insert(std::make_unique<ScrollBar>(Rect{20, 254, 300, 270}));
        List_ = owner->Insert(std::make_unique<ListBox>(Rect{20, 30, 300, 250}, 2, VBar_));
        List_->SetList(Texts(60));
        HBar_->SetParams(3, 0, 10, 2, 1);
        Other_ = owner->Insert(std::make_unique<ListBox>(Rect{340, 30, 560, 250}, 1, nullptr));
        Other_->SetList(Texts(5));
        Other_->MoveFocusTo(2);

        // The other controls, for their entries only.
        auto* line = owner->Insert(std::make_unique<InputLine>(Rect{20, 290, 300, 310}, 40));
        others_ = {
            line,
            owner->Insert(std::make_unique<Label>(Rect{20, 276, 300, 288}, "~N~ame", line)),
            owner->Insert(std::make_unique<StaticText>(Rect{20, 316, 300, 330}, "Text")),
            owner->Insert(std::make_unique<CheckBoxes>(Rect{340, 260, 560, 280},
                                                       std::vector<std::string>{"~C~heck"})),
            owner->Insert(std::make_unique<RadioButtons>(Rect{340, 290, 560, 310},
                                                         std::vector<std::string>{"~R~adio"})),
            owner->Insert(std::make_unique<Button>(Rect{340, 320, 430, 346}, "~O~K", Cmd::Ok)),
        };
        Owner_ = static_cast<Window*>(app_->AddWindowToDesktop(std::move(owner)));
        ASSERT_NE(Owner_, nullptr);
        List_->TakeFocus();
        List_->MoveFocusTo(1);
        app_->FlushDrawing();
    }

    std::uint8_t Pixel(const View& view, Point local) const {
        const Point p = view.MakeGlobal(local);
        return app_->Gfx.TheScreen().Surface().GetPixel(p.X, p.Y);
    }

    int CountPixels(const View& view, std::uint8_t color) const {
        int n = 0;
        for (int y = 0; y < view.Size.Y; ++y)
            for (int x = 0; x < view.Size.X; ++x)
                n += Pixel(view, {x, y}) == color;
        return n;
    }

    Headless h_;
    std::unique_ptr<Application> app_;
    Window* Owner_ = nullptr;
    ListBox* List_ = nullptr;
    ListBox* Other_ = nullptr;
    ScrollBar* VBar_ = nullptr;
    ScrollBar* HBar_ = nullptr;
    std::vector<View*> others_;
};

TEST_P(ControlColorTest, EveryControlEntryReachesTheScheme) {
    std::vector<View*> controls = {List_, Other_, VBar_, HBar_};
    controls.insert(controls.end(), others_.begin(), others_.end());
    for (const View* control : controls) {
        const std::size_t entries = control->ColorTable().size();
        ASSERT_GT(entries, 0u);
        for (std::size_t i = 1; i <= entries; ++i)
            EXPECT_NE(control->GetColor(static_cast<int>(i)), FallbackWord)
                << typeid(*control).name() << " entry " << i;
    }
}

TEST_P(ControlColorTest, ListsAndScrollBarsAreDrawnInTheSchemeColours) {
    ASSERT_TRUE(List_->Focused());
    ASSERT_FALSE(Other_->Focused());
    const std::uint8_t red = Background(FallbackWord);
    for (const View* view : std::initializer_list<const View*>{List_, Other_, VBar_, HBar_})
        EXPECT_EQ(CountPixels(*view, red), 0) << typeid(*view).name();

    // The list's background stands apart from the window's interior, and its focused item
    // (the end of the row, past the text) from the other items.
    const std::uint8_t interior = Background(Owner_->GetColor(3));
    const std::uint8_t listFace = Pixel(*List_, {List_->Size.X / 2 - 4, List_->Size.Y - 3});
    EXPECT_NE(listFace, interior);
    const Rect focused = List_->ItemRect(1);
    const std::uint8_t mark = Pixel(*List_, {focused.Right - 6, focused.Top + 1});
    EXPECT_NE(mark, listFace);
    EXPECT_EQ(Pixel(*List_, {focused.Right - 6, List_->ItemRect(2).Top + 1}), listFace);

    // The unfocused list marks its focused item too, differently from the normal items.
    const Rect other = Other_->ItemRect(2);
    EXPECT_NE(Pixel(*Other_, {other.Right - 6, other.Top + 1}),
              Pixel(*Other_, {other.Right - 6, Other_->ItemRect(3).Top + 1}));
}

// Each row's text starts a few pixels in from the row's left edge (the list's edge or the
// line between columns), its first letter whole: the first columns hold only the row's
// background, the text's ink follows right after them.
TEST_P(ControlColorTest, ListTextKeepsAGapFromTheRowsLeftEdge) {
    for (const ListBox* list : {List_, Other_}) {
        for (std::int32_t i = list->TopItem; i < list->TopItem + list->PageSize(); ++i) {
            if (i >= list->Range) break;
            const Rect r = list->ItemRect(i);
            const std::uint8_t back = Pixel(*list, {r.Right - 3, r.Top + 1});
            int gapInk = 0, firstLetterInk = 0;
            for (int y = r.Top; y < r.Bottom; ++y) {
                for (int x = r.Left; x < r.Left + 3; ++x)
                    gapInk += Pixel(*list, {x, y}) != back;
                for (int x = r.Left + 3; x < r.Left + 10; ++x)
                    firstLetterInk += Pixel(*list, {x, y}) != back;
            }
            EXPECT_EQ(gapInk, 0) << "row " << i;
            EXPECT_GT(firstLetterInk, 4) << "row " << i; // "I" of "Item"
        }
    }
}

TEST_P(ControlColorTest, SelectedTextAndDisabledControlsStandApart) {
    auto* line = static_cast<InputLine*>(others_[0]);
    auto* boxes = static_cast<CheckBoxes*>(others_[3]);
    auto* button = static_cast<Button*>(others_[5]);
    line->TakeFocus();
    line->SetText("Selected");
    line->Editor().Select(0, 3);
    line->DrawView();
    boxes->EnableMask = 0;
    boxes->DrawView();
    button->SetState(StateDisabled, true);
    app_->FlushDrawing();

    // The selected range's background is not the line's own, and its text shows on it.
    const std::uint8_t face = Pixel(*line, {line->Size.X - 8, line->Size.Y / 2});
    const std::uint8_t selected = Pixel(*line, {4, 3});
    EXPECT_NE(selected, face);
    EXPECT_NE(Foreground(line->GetColor(2)), selected);

    // A disabled button and a disabled cluster item draw their text in a colour of their
    // own, not the enabled text's.
    for (View* control : std::initializer_list<View*>{button, boxes}) {
        const std::uint8_t normal = Foreground(control->GetColor(1));
        const std::uint8_t greyed = Foreground(control->GetColor(3));
        EXPECT_NE(greyed, normal) << typeid(*control).name();
        int greyedPixels = 0;
        for (int y = 2; y < control->Size.Y - 2; ++y)
            for (int x = 2; x < control->Size.X - 2; ++x) {
                greyedPixels += Pixel(*control, {x, y}) == greyed;
            }
        EXPECT_GT(greyedPixels, 10) << typeid(*control).name();
    }
}

TEST_P(ControlColorTest, TheDefaultOutlineGoesToTheFocusedButton) {
    auto* ok = Owner_->Insert(
        std::make_unique<Button>(Rect{340, 350, 430, 376}, "~Y~es", Cmd::Yes, ButtonDefault));
    auto* cancel =
        Owner_->Insert(std::make_unique<Button>(Rect{440, 350, 530, 376}, "~N~o", Cmd::No));
    const std::uint8_t outline = Foreground(ok->GetColor(2));
    const Point edge{0, 13}; // the middle of the left edge
    List_->TakeFocus();
    app_->FlushDrawing();
    EXPECT_EQ(Pixel(*ok, edge), outline);
    EXPECT_NE(Pixel(*cancel, edge), outline);
    cancel->TakeFocus(); // Enter now presses No, and the outline says so
    app_->FlushDrawing();
    EXPECT_NE(Pixel(*ok, edge), outline);
    EXPECT_EQ(Pixel(*cancel, edge), outline);
}

INSTANTIATE_TEST_SUITE_P(Owners, ControlColorTest,
                         ::testing::Values(OwnerKind::Dialog, OwnerKind::Window),
                         [](const ::testing::TestParamInfo<OwnerKind>& info) {
                             return info.param == OwnerKind::Dialog ? "InADialog" : "InAWindow";
                         });

} // namespace
} // namespace kit
