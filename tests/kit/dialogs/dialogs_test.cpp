// Dialogs run headless from scripted keys, the modal-dialog hook, and message-box layout.
#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/controls/text_layout.h"
#include "kit/core/history.h"
#include "kit/dialogs/dialog.h"
#include "kit/dialogs/message_box.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/script.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kit {
namespace {

#pragma pack(push, 1)
// Runs dialogs and message boxes without a screen and checks the command they end with and the
// data they leave behind. A script supplies the keys, the dialog loop plays them, and on OK the
// input lines write their text into a packed record of length-prefixed strings. Other tests put a
// hook in place of the loop or only build a box and measure it. Hooks and history are global, so
// tests clear the history before counting on it and replace their hooks before they end.
struct TwoLines {
    // One length byte and 20 characters, matching the limit of 20 given to the input line. The
    // fields must stand in the order in which the lines are inserted.
    std::uint8_t First[21];
    std::uint8_t Second[21];
};
#pragma pack(pop)
static_assert(sizeof(TwoLines) == 42);

// The text must fit the field behind its length byte. Bytes after it keep their old values, which
// Get ignores because it reads only the stated length.
void Put(std::uint8_t* field, std::string_view s) {
    field[0] = static_cast<std::uint8_t>(s.size());
    std::memcpy(field + 1, s.data(), s.size());
}
std::string Get(const std::uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// A headless application playing a script.
struct ScriptedApp {
    // The order of these members matters: they are destroyed in reverse, so the application goes
    // before the pump it was built on, and the pump before the presenter and clock.
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    std::unique_ptr<platform::EventPump> pump;
    std::unique_ptr<Application> app;
    explicit ScriptedApp(const std::string& script) {
        platform::InputOptions options;
        options.script = platform::ParseScript(script, "test").script;
        pump = std::make_unique<platform::EventPump>(clock, presenter, options);
        app = std::make_unique<Application>(*pump);
        app->Init();
    }
};

// Only the first line has a history id, 7. It is made current last, so scripted typing starts
// there unless a Tab comes first.
std::unique_ptr<Dialog> MakeTwoLineDialog() {
    auto d = std::make_unique<Dialog>(Rect(0, 0, 300, 200), "Two lines");
    auto* first = d->Insert(std::make_unique<InputLine>(Rect(20, 30, 200, 50), 20, nullptr, 7));
    d->Insert(std::make_unique<InputLine>(Rect(20, 60, 200, 80), 20));
    d->Insert(std::make_unique<Button>(Rect(20, 120, 100, 144), "O~K~", Cmd::Ok, ButtonDefault));
    d->Insert(std::make_unique<Button>(Rect(120, 120, 200, 144), "Cancel", Cmd::Cancel));
    d->SetCurrent(first);
    return d;
}

TEST(DialogRunTest, TabTypeAndEnterFillTheRecord) {
    ScriptedApp h("key Tab\ntype hello\nkey Enter\n");
    TheHistory().Clear();
    TwoLines record{};
    Put(record.First, "keep");
    Put(record.Second, "old");
    EXPECT_EQ(RunModalDialog(MakeTwoLineDialog(), &record), Cmd::Ok);
    EXPECT_EQ(Get(record.First), "keep");
    EXPECT_EQ(Get(record.Second), "hello"); // the new text replaced the selected old one
    // Ended with OK: the line with a history id recorded its text.
    ASSERT_EQ(TheHistory().Count(7), 1);
    EXPECT_EQ(TheHistory().Text(7, 0), "keep");
}

TEST(DialogRunTest, EscCancelsAndLeavesTheRecordUntouched) {
    ScriptedApp h("type zzz\nkey Esc\n");
    TheHistory().Clear();
    TwoLines record{};
    Put(record.First, "keep");
    const TwoLines before = record;
    EXPECT_EQ(RunModalDialog(MakeTwoLineDialog(), &record), Cmd::Cancel);
    // The whole record is compared, so a stray write behind the short text would show as well.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(TheHistory().Count(7), 0);
}

TEST(DialogRunTest, RefusedTextKeepsTheDialogOpen) {
    // OK with an empty line the picture refuses, then text and OK again.
    ScriptedApp h("key Enter\ntype x\nkey Enter\n");
    auto d = std::make_unique<Dialog>(Rect(0, 0, 300, 200), "Check");
    int reports = 0;
    // Refuses only empty text, whatever the picture says. It counts through a pointer because the
    // dialog, and the validator with it, is handed over before the test reads the count.
    struct Counting : PictureValidator {
        int* count;
        explicit Counting(int* c) : PictureValidator("@*[@]", false), count(c) {}
        bool AcceptsText(std::string_view t) override { return !t.empty(); }
        void ReportInvalid() override { ++*count; }
    };
    auto* line = d->Insert(std::make_unique<InputLine>(Rect(20, 30, 200, 50), 20,
                                                       std::make_unique<Counting>(&reports)));
    d->Insert(std::make_unique<Button>(Rect(20, 120, 100, 144), "O~K~", Cmd::Ok, ButtonDefault));
    d->SetCurrent(line);
    std::uint8_t field[21] = {};
    EXPECT_EQ(RunModalDialog(std::move(d), field), Cmd::Ok);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Get(field), "x");
}

TEST(DialogRunTest, HistoryListClosedByEscLeavesTheDialogWorking) {
    // Down opens the line's history list; Esc closes it, and typing and Enter still reach
    // the dialog.
    ScriptedApp h("key Down\nwait 100\nkey Esc\nwait 100\ntype new\nkey Enter\n");
    TheHistory().Clear();
    TheHistory().Add(7, "older");
    auto d = MakeTwoLineDialog();
    // MakeTwoLineDialog left its first line current, which is the one the history button has to
    // serve.
    auto* line = dynamic_cast<InputLine*>(d->Current);
    ASSERT_NE(line, nullptr);
    d->Insert(std::make_unique<HistoryButton>(Rect(200, 30, 216, 50), line, 7));
    TwoLines record{};
    // Esc must be used up by the list; if it reached the dialog, the result would be Cancel.
    EXPECT_EQ(RunModalDialog(std::move(d), &record), Cmd::Ok);
    EXPECT_EQ(Get(record.First), "new");
}

TEST(DialogRunTest, HelpGoesToTheHelpHookAndTheDialogKeepsItsEdits) {
    // Typing, Help by its letter, more typing, then OK: all in one run of the dialog.
    ScriptedApp h("type abc\nkey Alt+H\nwait 100\ntype def\nkey Enter\n");
    std::vector<std::uint16_t> helpShown;
    HelpHook() = [&helpShown](std::uint16_t context) { helpShown.push_back(context); };
    auto d = MakeTwoLineDialog();
    d->HelpCtx = 4321;
    d->Insert(std::make_unique<Button>(Rect(210, 120, 290, 144), "~H~elp", Cmd::Help));
    TwoLines record{};
    EXPECT_EQ(RunModalDialog(std::move(d), &record), Cmd::Ok);
    HelpHook() = nullptr;
    EXPECT_EQ(Get(record.First), "abcdef");
    EXPECT_EQ(helpShown, (std::vector<std::uint16_t>{4321}));
}

// An application whose event filter asks a question on Ctrl+PrtSc, wherever the focus is,
// and notes on each idle pass while that question runs how its title bar is drawn.
class QuestionApp : public Application {
public:
    using Application::Application;
    View* Outer = nullptr;   // the dialog the question comes up in
    bool TitleShown = false; // the question's title bar, where it crosses that dialog
    void FetchEvent(Event& event) override {
        Application::FetchEvent(event);
        if (event.What == EvKeyDown && event.KeyCode == 0x7200) {
            event.What = EvNothing;
            MessageBox("Save it?", {}, MessageConfirmation | MessageYes | MessageNo);
        }
    }
    void IdleStep() override {
        Application::IdleStep();
        auto* box = dynamic_cast<Window*>(ModalView());
        if (box == nullptr || box == Outer || Outer == nullptr) return;
        FlushDrawing();
        const Rect bar = box->WindowFrame->TitleBarRect();
        const Point p{Outer->MakeGlobal({10, 0}).X,
                      box->MakeGlobal({0, bar.Top + bar.Height() / 2}).Y};
        ASSERT_TRUE(Outer->Contains(p));
        TitleShown = Gfx.TheScreen().Surface().GetPixel(p.X, p.Y) ==
                     Background(box->WindowFrame->GetColor(2));
    }
};

TEST(DialogRunTest, QuestionInsideADialogOverTheApplicationComesInFrontAndGivesTheFocusBack) {
    // Space ticks the first box; the question, put away with Esc; Space again unticks it, Down and
    // Space tick the second; Enter: OK.
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::InputOptions options;
    options.script = platform::ParseScript("key Space\nkey Ctrl+PrtSc\nwait 200\nkey Esc\n"
                                           "wait 100\nkey Space\nkey Down\nkey Space\n"
                                           "key Enter\n",
                                           "test")
                         .script;
    platform::EventPump pump(clock, presenter, options);
    QuestionApp app(pump);
    app.Init();
    auto d = std::make_unique<Dialog>(Rect(0, 0, 300, 200), "Options");
    d->Options |= OptionCentred;
    auto* boxes = d->Insert(std::make_unique<CheckBoxes>(
        Rect(20, 40, 200, 80), std::vector<std::string>{"~F~irst", "~S~econd"}));
    d->Insert(std::make_unique<Button>(Rect(20, 120, 100, 144), "O~K~", Cmd::Ok, ButtonDefault));
    d->SetCurrent(boxes);
    app.Outer = d.get();
    std::uint32_t value = 0;
    EXPECT_EQ(RunModalDialog(std::move(d), &value, true), Cmd::Ok);
    EXPECT_TRUE(app.TitleShown);
    EXPECT_EQ(value, 2u);
}

TEST(MessageBoxTest, HelpButtonAnswersHelp) {
    ScriptedApp h("key Alt+H\n");
    EXPECT_EQ(MessageBoxInRect(Rect(0, 0, 400, 160), "Which?", {},
                               MessageConfirmation | MessageOk | MessageHelp, 0),
              Cmd::Help);
}

TEST(DialogRunTest, HookAnswersWithoutALoop) {
    ScriptedApp h("");
    TwoLines record{};
    Put(record.First, "a");
    ModalDialogHook() = [](View& dialog, void* rec) -> std::uint16_t {
        // The dialog holds the record's data already.
        auto* d = dynamic_cast<Dialog*>(&dialog);
        EXPECT_NE(d, nullptr);
        Put(static_cast<TwoLines*>(rec)->Second, "from hook");
        return Cmd::Yes;
    };
    // The dialog has no Yes button, so this result can come only from the hook.
    EXPECT_EQ(RunModalDialog(MakeTwoLineDialog(), &record), Cmd::Yes);
    EXPECT_EQ(Get(record.Second), "from hook");
    // A missing resource ends as cancelled.
    EXPECT_EQ(RunModalDialog("NoSuchDialog", &record), Cmd::Cancel);
    // The hook would otherwise answer for the dialogs of later tests too.
    ModalDialogHook() = nullptr;
}

TEST(MessageBoxTest, LongPathWrapsInside400By160) {
    ScriptedApp h("");
    // 115 characters without a blank, so the layout cannot rely on blanks alone to break the path.
    const std::string path =
        "C:\\" + std::string(60, 'D') + "\\" + std::string(40, 'S') + "\\REPORT.TXT";
    const FormatParam params[] = {FormatParam(5), FormatParam("Access denied"),
                                  FormatParam(" trying to open"), FormatParam(path)};
    // The literal is split after \x03 because the E that follows is a hex digit and would become
    // part of the escape. The text reads "Error 5 (Access denied) trying to open C:\..." and so
    // on.
    auto box = BuildMessageBox(Rect(0, 0, 400, 160),
                               "\x03"
                               "Error %d (%s)%s %s",
                               params, MessageError | MessageOk | MessageCentred, 0);
    EXPECT_EQ(box->GetTitle(), "Error");
    const Rect inner = box->InteriorBounds(0);
    StaticText* text = nullptr;
    int buttons = 0;
    for (View* v : box->Children()) {
        if (auto* t = dynamic_cast<StaticText*>(v)) text = t;
        if (dynamic_cast<Button*>(v)) ++buttons;
    }
    EXPECT_EQ(buttons, 1);
    ASSERT_NE(text, nullptr);
    const Rect r = text->Bounds();
    EXPECT_GE(r.Left, inner.Left);
    EXPECT_LE(r.Right, inner.Right);
    EXPECT_GE(r.Top, inner.Top);
    EXPECT_LE(r.Bottom, inner.Bottom);
    const Font& font = h.app->ResolveFont({});
    // The line count is capped by the height of the text view, so a box too small for its message
    // would lose the end of the path.
    auto lines = LayoutMessageText(text->Text(), r.Width(), font, r.Height() / font.Height());
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const auto& l : lines) {
        EXPECT_LE(font.TextWidth(l.Text), r.Width());
        EXPECT_TRUE(l.Centred);
        // Joined without separators, so a file name broken across two lines is still found.
        joined += l.Text;
    }
    EXPECT_LE(static_cast<int>(lines.size()) * font.Height(), r.Height());
    EXPECT_NE(joined.find("REPORT.TXT"), std::string::npos);
}

TEST(MessageBoxTest, ButtonsOfTheOptionWordAndEscGivesCancel) {
    ScriptedApp h("key Esc\n");
    // This box is only built and takes no input, which leaves the scripted Esc for the MessageBox
    // call at the end.
    auto box = BuildMessageBox(
        Rect(0, 0, 400, 160), "Replace?", {},
        MessageConfirmation | MessageYes | MessageNo | MessageCancel | MessageAll, 0);
    std::vector<std::uint16_t> commands;
    for (View* v : box->Children())
        if (auto* b = dynamic_cast<Button*>(v)) commands.push_back(b->Command);
    // Sorting makes the check independent of the order of the children; the expected commands are
    // therefore listed by rising value.
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands, (std::vector<std::uint16_t>{Cmd::Cancel, Cmd::Yes, Cmd::No, Cmd::All}));
    EXPECT_EQ(MessageBox("Replace?", {}, 0xB03), Cmd::Cancel);
}

TEST(MessageBoxTest, EveryBoxGoesThroughTheHook) {
    ScriptedApp h("");
    std::string seen;
    std::uint16_t options = 0;
    // Captures locals by reference, so it must not stay installed after the test.
    MessageBoxHook() = [&](MessageRef m, std::span<const FormatParam> p, std::uint16_t o,
                           std::uint16_t) -> std::uint16_t {
        seen = FormatMessage(m.Resolve(), p);
        options = o;
        return Cmd::No;
    };
    EXPECT_EQ(MessageBox("%s?", {FormatParam("Delete")}, 0x303), Cmd::No);
    EXPECT_EQ(seen, "Delete?");
    EXPECT_EQ(options, 0x303);
    // Takes the place of the capturing hook and passes each box on to the hook that works with a
    // rectangle, adding 0x30 to the options: 0x303 becomes 0x333.
    MessageBoxHook() = [](MessageRef message, std::span<const FormatParam> params, std::uint16_t o,
                          std::uint16_t help) {
        return MessageBoxInRectHook()(Rect(0, 0, 400, 160), message, params, o | 0x30, help);
    };
}

TEST(InputBoxTest, OkUpdatesTheText) {
    ScriptedApp h("type NEWNAME\nkey Enter\n");
    std::string text = "old";
    EXPECT_EQ(InputBox("Rename", "~N~ame", text, 12), Cmd::Ok);
    // Typing replaced the selected "old". Appending would have given 10 characters, which the
    // limit of 12 would not have cut.
    EXPECT_EQ(text, "NEWNAME");
}

} // namespace
} // namespace kit
