// The operation gate: while a file operation runs, only the progress dialog's input, frame
// moves and sizes of other windows and broadcasts get through.
#include "app_fixture.h"
#include "kit/controls/button.h"
#include "kit/dialogs/dialog.h"
#include "kit/views/operation_gate.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Builds a headless application with two overlapping windows, an ordinary one and a dialog that
// stands for the running operation, and checks what the gate decides for hand-made events. Most
// checks go through Judge, which passes the fixture's dialog to JudgeGatedEvent and compares the
// returned verdict without dispatching anything. The last test does dispatch an event, then checks
// the nesting of GatedOperation scopes.
class OperationGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Init();
        other = static_cast<Window*>(
            app.AddWindowToDesktop(testing::MakeWindow({0, 0, 400, 300}, "Tree")));
        auto d = std::make_unique<Dialog>(Rect{300, 200, 600, 320}, "Copying...");
        // Insert hands back a plain pointer while the dialog takes ownership, so button stays
        // usable after d is moved into the desktop.
        button = d->Insert(
            std::make_unique<Button>(Rect{200, 70, 280, 100}, "Cancel", Cmd::Close, ButtonDefault));
        dialog = static_cast<Dialog*>(app.AddWindowToDesktop(std::move(d)));
        // A fatal failure here makes the framework skip the test body, which dereferences both
        // pointers.
        ASSERT_TRUE(other && dialog);
    }
    Point Global(const View& v, Point local) { return v.MakeGlobal(local); }
    Event Mouse(Point where, std::uint16_t what = EvMouseDown, std::uint16_t buttons = ButtonLeft) {
        Event e;
        e.What = what;
        e.Where = where;
        e.Buttons = buttons;
        return e;
    }
    GateVerdict Judge(const Event& e) { return JudgeGatedEvent(app, e, dialog); }

    // The application is constructed from h.pump, so h must stay declared before app; reverse
    // destruction then ends app first.
    testing::Headless h;
    Application app{h.pump};
    Window* other = nullptr;
    Dialog* dialog = nullptr;
    Button* button = nullptr;
};

TEST_F(OperationGateTest, OnlyTheDialogAndOtherWindowsFramesTakeTheMouse) {
    const Rect title = other->WindowFrame->TitleBarRect();
    const Point titlePoint = Global(*other->WindowFrame, {title.Left + 40, title.Top + 3});
    const Rect close = other->WindowFrame->CloseBoxRect();
    const Point closePoint = Global(*other->WindowFrame, {close.Left + 2, close.Top + 2});
    const Point interior = Global(*other, {100, 100});
    const Point edge = Global(*other, {1, 150});
    // Local 50,50 is 350,250 on the desktop, which is also inside the other window's 400 by 300,
    // so this point tests the overlap.
    const Point inDialog = Global(*dialog, {50, 50});
    const struct {
        const char* what;
        Event event;
        GateVerdict verdict;
    } cases[] = {
        {"click in the dialog", Mouse(inDialog), GateVerdict::Dispatch},
        {"mouse moves over the dialog", Mouse(inDialog, EvMouseMove), GateVerdict::Dispatch},
        {"click in another window", Mouse(interior), GateVerdict::Drop},
        {"title bar of another window", Mouse(titlePoint), GateVerdict::ToFrame},
        {"left edge of another window", Mouse(edge), GateVerdict::ToFrame},
        {"close box of another window", Mouse(closePoint), GateVerdict::Drop},
        {"control menu (right button)", Mouse(titlePoint, EvMouseDown, ButtonRight),
         GateVerdict::Drop},
        {"the desktop outside windows", Mouse(Global(*app.GetDesktop(), {700, 500})),
         GateVerdict::Drop},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Judge(c.event), c.verdict) << c.what;
    // The same point gives ToFrame for a single left press, so only the Double flag turns the
    // verdict into Drop.
    Event doubleClick = Mouse(titlePoint);
    doubleClick.Double = true; // zoom
    EXPECT_EQ(Judge(doubleClick), GateVerdict::Drop);
}

TEST_F(OperationGateTest, KeysGoToTheDialogAndOnlyItsOwnCloseCommandPasses) {
    EXPECT_EQ(Judge(Event::Key(KeyCode::Tab)), GateVerdict::ToDialog);
    // With no dialog to receive it, the same key is dropped.
    EXPECT_EQ(JudgeGatedEvent(app, Event::Key(KeyCode::Tab), nullptr), GateVerdict::Drop);
    // The command's source decides: the dialog or a button inside it passes, while the same
    // command from the other window is dropped.
    EXPECT_EQ(Judge(Event::MakeCommand(Cmd::Close, button)), GateVerdict::ToDialog);
    EXPECT_EQ(Judge(Event::MakeCommand(Cmd::Close, dialog)), GateVerdict::ToDialog);
    EXPECT_EQ(Judge(Event::MakeCommand(Cmd::Close, other)), GateVerdict::Drop);
    EXPECT_EQ(Judge(Event::MakeCommand(Cmd::Exit)), GateVerdict::Drop);
    EXPECT_EQ(Judge(Event::MakeCommand(Cmd::Next)), GateVerdict::Drop);
    EXPECT_EQ(Judge(Event::MakeBroadcast(Cmd::CommandsChanged)), GateVerdict::Dispatch);
}

TEST_F(OperationGateTest, DroppedEventsChangeNothingAndGatesNest) {
    Event close = Event::MakeCommand(Cmd::Close, other);
    EXPECT_FALSE(DispatchGatedEvent(app, close, dialog));
    // Finding the window at this point, left of the dialog, proves that the refused Close did not
    // remove it.
    EXPECT_EQ(app.GetDesktop()->DropTargetAt(Global(*other, {10, 100})), other);
    EXPECT_FALSE(OperationGate::Active());
    {
        GatedOperation outer;
        {
            // Leaving the inner scope must not end the outer one, so a plain flag cleared on
            // destruction would fail the next check.
            GatedOperation inner;
            EXPECT_TRUE(OperationGate::Active());
        }
        EXPECT_TRUE(OperationGate::Active());
    }
    EXPECT_FALSE(OperationGate::Active());
}

} // namespace
} // namespace kit
