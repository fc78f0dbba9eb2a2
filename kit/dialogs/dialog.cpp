// Dialog and RunModalDialog.
#include "kit/dialogs/dialog.h"

#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/resource_file.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"

namespace kit {

// Turns keys and commands into the ending of a modal window, and runs such a window with a
// caller's data record. Esc posts the Cancel command and Enter presses a button; HandleCommand
// turns the ending commands into EndModal, and Execute returns what ended the loop. RunModalDialog
// wraps this: it checks the new view, fills it from the record, runs it and copies the data back
// unless it was cancelled. Both hooks are function-local statics, so one setting serves the whole
// program.
Dialog::Dialog() {
    Flags = WindowMove | WindowClose;
}

Dialog::Dialog(const Rect& bounds, std::string title) : Window(bounds, std::move(title)) {
    Flags = WindowMove | WindowClose;
}

// The copy is built on the first call and kept in a static, so the returned view stays valid.
// Colour entries count from 1 and string positions from 0, hence the minus 1; at() throws if the
// window table has no such entry.
std::string_view DialogColorTable() {
    static const std::string table = [] {
        std::string t(WindowColorTable(1));
        for (char entry :
             {ControlColor::LabelHot, ControlColor::ButtonHot, ControlColor::ClusterHot})
            t.at(static_cast<unsigned char>(entry) - 1) = HotLetterAppColor;
        return t;
    }();
    return table;
}

std::string_view Dialog::ColorTable() const {
    return Palette == 1 ? DialogColorTable() : Window::ColorTable();
}

void Dialog::HandleKey(Event& event) {
    // The window goes first; a key it has consumed is no longer EvKeyDown and is left alone.
    Window::HandleKey(event);
    if (event.What != EvKeyDown) return;
    if (event.KeyCode == KeyCode::Esc) {
        if (Modal()) {
            ConsumeEvent(event);
            // Esc only posts the command; HandleCommand ends the dialog when it arrives there.
            PutEvent(Event::MakeCommand(Cmd::Cancel));
        }
        return;
    }
    if (event.KeyCode == KeyCode::Enter) {
        // The focused button answers Enter itself; otherwise the default button does.
        if (auto* button = dynamic_cast<Button*>(Current);
            button != nullptr && button->Focused() && !button->Greyed()) {
            button->Press();
            ConsumeEvent(event);
            return;
        }
        Event b = Event::MakeBroadcast(DefaultButtonBroadcast);
        // b becomes EvNothing only if something in the dialog answered the broadcast. Otherwise
        // Enter stays unconsumed, for whoever handles the event next.
        HandleEvent(b);
        if (b.What == EvNothing) ConsumeEvent(event);
    }
}

HelpHookFunction& HelpHook() {
    static HelpHookFunction hook;
    return hook;
}

void Dialog::HandleCommand(Event& event) {
    const std::uint16_t c = event.Command;
    if (c == Cmd::Help) {
        // Help never ends the dialog: it stays, with its edits, while the help is shown.
        ConsumeEvent(event);
        if (HelpHook()) {
            const Application* app = App();
            HelpHook()(app != nullptr ? app->CurrentHelpContext() : HelpCtx);
        }
        return;
    }
    if (Modal()) {
        if (c == Cmd::Close) {
            ConsumeEvent(event);
            EndModal(Cmd::Cancel);
            return;
        }
        if (c >= Cmd::Ok && c <= Cmd::Retry) {
            ConsumeEvent(event);
            EndModal(c);
            return;
        }
    }
    Window::HandleCommand(event);
}

void RecordInputHistory(Group& group) {
    for (View* v : group.Children()) {
        if (auto* line = dynamic_cast<InputLine*>(v))
            line->RecordHistory();
        else if (auto* g = dynamic_cast<Group*>(v))
            RecordInputHistory(*g);
    }
}

std::uint16_t Dialog::Execute() {
    const std::uint16_t result = Window::Execute();
    if (result == Cmd::Ok) RecordInputHistory(*this);
    return result;
}

ModalDialogHookFunction& ModalDialogHook() {
    static ModalDialogHookFunction hook;
    return hook;
}

std::uint16_t RunModalDialog(std::string_view key, void* record, bool overApplication) {
    std::unique_ptr<View> dialog;
    if (TheResourceFile) dialog = TheResourceFile->ReadResourceAs<View>(key);
    if (!dialog) return Cmd::Cancel;
    return RunModalDialog(std::move(dialog), record, overApplication);
}

namespace {
// A modal view the application holds outside its desktop.
bool RunsOverDesktop(const Application& app, const View* modal) {
    if (modal == nullptr || modal == &app) return false;
    // Climbing the owners meets the desktop for the desktop itself and for anything inside it. A
    // view that reaches the top without meeting it runs over the desktop.
    for (const View* v = modal; v != nullptr; v = v->Owner)
        if (v == app.GetDesktop()) return false;
    return true;
}
} // namespace

// Owns the dialog, which is freed on return whatever the outcome, so the caller gets its data only
// through the record. The check comes before the first transfer: a view that fails it never sees
// the record.
std::uint16_t RunModalDialog(std::unique_ptr<View> dialog, void* record, bool overApplication) {
    Application* app = TheApplication();
    if (!dialog) return Cmd::Cancel;
    if (app != nullptr)
        dialog = app->CheckNewView(std::move(dialog));
    else if (!dialog->Validate(0))
        dialog.reset();
    if (!dialog) return Cmd::Cancel;
    if (record != nullptr) dialog->TransferData(1, record);
    std::uint16_t result = Cmd::Cancel;
    if (ModalDialogHook()) {
        // The hook fills the record itself.
        return ModalDialogHook()(*dialog, record);
    }
    if (app == nullptr) return Cmd::Cancel;
    // In the desktop, unless asked otherwise or unless a modal view runs over the desktop
    // (a dialog run over the application): the new one must come in front of that view.
    Group* host = app;
    if (!overApplication && app->GetDesktop() != nullptr &&
        !RunsOverDesktop(*app, app->ModalView()))
        host = app->GetDesktop();
    result = host->ExecView(dialog.get());
    // After Cancel the record is not written here, so it keeps the values the caller put in.
    if (result != Cmd::Cancel && record != nullptr) dialog->TransferData(2, record);
    return result;
}

} // namespace kit
