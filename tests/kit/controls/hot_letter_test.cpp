// The hot letters of labels, check boxes and buttons in a dialog, read back from the headless
// screen: the marked letter is drawn in the hot-letter colour, the rest of the text is not,
// whether the control has the focus or not.
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/static_text.h"
#include "kit/dialogs/dialog.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/draw_helpers.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kit {
namespace {

struct Headless {
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
};

// Where a control draws its text: the top-left corner in the control, and the text with
// its "~" marks. The hot letter is the text's first character.
struct TextPlace {
    Point At;
    std::string Text;
};

TextPlace LabelText(const Label& label) {
    const Font& font = label.GetFont();
    return {{2, (label.Size.Y - font.Height()) / 2}, label.Text()};
}

TextPlace ClusterText(const Cluster& cluster) {
    const Font& font = cluster.GetFont();
    const Rect r = cluster.ItemRect(0);
    const int x =
        r.Left + 2 + font.TextWidth(cluster.MarkText(cluster.Marked(0))) + font.CharWidth(' ');
    return {{x, r.Top + (r.Height() - font.Height()) / 2}, cluster.Items[0]};
}

TextPlace ButtonText(const Button& button) {
    // A plain (not default) button: the bevel takes one pixel on each side.
    const Font& font = button.GetFont();
    const Rect face = button.Extent().Grown(-1, -1);
    const int w = font.TextWidth(StripHotMarks(button.Title));
    return {{face.Left + (face.Width() - w) / 2, face.Top + (face.Height() - font.Height()) / 2},
            button.Title};
}

// How often each colour occurs in a rectangle of the view (local coordinates).
struct Count {
    int Hot = 0;
    int Text = 0;
};

Count CountColors(const Application& app, const View& view, const Rect& local, std::uint8_t hot,
                  std::uint8_t text) {
    const platform::Surface& s = app.Gfx.TheScreen().Surface();
    Count n;
    for (int y = local.Top; y < local.Bottom; ++y)
        for (int x = local.Left; x < local.Right; ++x) {
            const Point p = view.MakeGlobal({x, y});
            const std::uint8_t c = s.GetPixel(p.X, p.Y);
            n.Hot += c == hot;
            n.Text += c == text;
        }
    return n;
}

class HotLetterTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<Application>(h_.pump);
        app_->Init();
        auto dialog = std::make_unique<Dialog>(Rect{40, 40, 360, 200}, "Hot letters");
        // Inserted back to front: the button ends up last in the focus order.
        Button_ =
            dialog->Insert(std::make_unique<Button>(Rect{200, 100, 290, 130}, "~O~K", Cmd::Ok));
        Boxes_ = dialog->Insert(std::make_unique<CheckBoxes>(
            Rect{10, 50, 250, 50 + 20}, std::vector<std::string>{"~D~elete single file"}));
        Label_ = dialog->Insert(
            std::make_unique<Label>(Rect{10, 28, 250, 46}, "~F~ile operations", Boxes_));
        Boxes_->Value = 1;
        Dialog_ = static_cast<Dialog*>(app_->AddWindowToDesktop(std::move(dialog)));
        ASSERT_NE(Dialog_, nullptr);
    }

    // The hot letter holds hot-coloured pixels and none of the text's colour; the rest of
    // the text holds text-coloured pixels and no hot ones.
    void ExpectHotLetter(const View& view, const TextPlace& place, std::uint8_t text, bool hotShown,
                         const char* what) {
        SCOPED_TRACE(what);
        app_->FlushDrawing();
        const Font& font = view.GetFont();
        const std::string plain = StripHotMarks(place.Text);
        const int letter = font.CharWidth(static_cast<unsigned char>(plain[0]));
        const int rest = font.TextWidth(plain) - letter;
        const std::uint8_t hot = Foreground(app_->Gfx.AppColors.WordAt(HotLetterAppColor));
        ASSERT_NE(hot, text) << "the scheme gives the hot letter the text's colour";
        // The first and last rows of the line are left out: a focus mark's dotted outline
        // may run along them.
        const int top = place.At.Y + 1, height = font.Height() - 2;
        const Count inLetter =
            CountColors(*app_, view, Rect::FromSize(place.At.X, top, letter, height), hot, text);
        const Count inRest = CountColors(
            *app_, view, Rect::FromSize(place.At.X + letter, top, rest, height), hot, text);
        if (hotShown) {
            EXPECT_GT(inLetter.Hot, 0);
            EXPECT_EQ(inLetter.Text, 0);
        } else {
            EXPECT_EQ(inLetter.Hot, 0);
            EXPECT_GT(inLetter.Text, 0);
        }
        EXPECT_EQ(inRest.Hot, 0);
        EXPECT_GT(inRest.Text, 0);
    }

    Headless h_;
    std::unique_ptr<Application> app_;
    Dialog* Dialog_ = nullptr;
    Label* Label_ = nullptr;
    CheckBoxes* Boxes_ = nullptr;
    Button* Button_ = nullptr;
};

TEST_F(HotLetterTest, NormalAndFocusedControlsShowTheirHotLetter) {
    // The button has the focus: label and check boxes are drawn normally.
    Button_->TakeFocus();
    ASSERT_TRUE(Button_->Focused());
    ExpectHotLetter(*Label_, LabelText(*Label_), Foreground(Label_->GetColor(1)), true, "label");
    ExpectHotLetter(*Boxes_, ClusterText(*Boxes_), Foreground(Boxes_->GetColor(1)), true,
                    "check boxes");
    ExpectHotLetter(*Button_, ButtonText(*Button_), Foreground(Button_->GetColor(1)), true,
                    "focused button");
    // The check boxes take the focus: their label shows it, the button is drawn normally.
    Boxes_->TakeFocus();
    ASSERT_TRUE(Boxes_->Focused());
    ExpectHotLetter(*Label_, LabelText(*Label_), Foreground(Label_->GetColor(2)), true,
                    "label of the focused control");
    ExpectHotLetter(*Boxes_, ClusterText(*Boxes_), Foreground(Boxes_->GetColor(2)), true,
                    "focused check boxes");
    ExpectHotLetter(*Button_, ButtonText(*Button_), Foreground(Button_->GetColor(1)), true,
                    "button");
}

TEST_F(HotLetterTest, GreyedItemsDrawTheHotLetterLikeTheirText) {
    Boxes_->SetEnableMask(0);
    ExpectHotLetter(*Boxes_, ClusterText(*Boxes_), Foreground(Boxes_->GetColor(3)), false,
                    "disabled item");
    app_->SetCommandsEnabled({Cmd::Ok}, false);
    app_->IdleStep(); // the buttons follow the changed command set
    ASSERT_TRUE(Button_->Greyed());
    ExpectHotLetter(*Button_, ButtonText(*Button_), Foreground(Button_->GetColor(3)), false,
                    "greyed button");
}

TEST(DialogColorTableTest, OnlyTheHotLetterEntriesLeaveTheWindowSet) {
    const std::string_view window = WindowColorTable(1);
    const std::string_view dialog = DialogColorTable();
    ASSERT_EQ(dialog.size(), window.size());
    for (std::size_t i = 0; i < dialog.size(); ++i) {
        const int entry = static_cast<int>(i) + 1;
        const bool hot = entry == ControlColor::LabelHot || entry == ControlColor::ButtonHot ||
                         entry == ControlColor::ClusterHot;
        EXPECT_EQ(dialog[i], hot ? HotLetterAppColor : window[i]) << "entry " << entry;
    }
}

} // namespace
} // namespace kit
