// Dialog: a window with the dialog's keys and endings. Run modally, the ending commands 10-16
// end it (after Validate), the close box and Esc end it as 11 and Enter presses the default
// button; modeless, nothing ends it and 4 goes to Validate(4). Help (9) never ends a dialog:
// it goes to the help hook. RunModalDialog runs one with a data record, and the modal-dialog
// hook lets tests answer dialogs without a loop.
#pragma once

#include "kit/views/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

class Dialog : public Window {
public:
    Dialog();
    Dialog(const Rect& bounds, std::string title);

    bool Modal() const { return GetState(StateModal); }

    void HandleKey(Event& event) override;
    void HandleCommand(Event& event) override;
    // The modal loop; when it ends with OK the input lines' texts go into the history.
    std::uint16_t Execute() override;
    // With colour set 1 (the stored default) the dialog colour set, else the window's.
    std::string_view ColorTable() const override;

    // The stored form is the window's.
};

// The application entry of the hot-letter colour, which the menus' hot letters take too.
constexpr char HotLetterAppColor = 0x0D;

// The dialog colour set: window colour set 1, except that the hot-letter entries of labels,
// buttons and clusters lead to the hot-letter colour; through the window set they would land
// on entries that hold the text's own colour, and the letter would not stand out.
std::string_view DialogColorTable();

// Every input line of the group (and of groups inside it) records its text in the history.
void RecordInputHistory(Group& group);

// What Help (9) in a dialog does: called with the current help context while the dialog
// stays open. Unset, Help does nothing.
using HelpHookFunction = std::function<void(std::uint16_t helpContext)>;
HelpHookFunction& HelpHook();

// The test facility: when set, RunModalDialog hands it the dialog (after the mode-1 transfer)
// and the record instead of running the dialog; it fills the record itself and returns the
// ending command.
using ModalDialogHookFunction = std::function<std::uint16_t(View& dialog, void* record)>;
ModalDialogHookFunction& ModalDialogHook();

// Loads the dialog by key from the resource file (or takes the one given), CheckNewView, a
// mode-1 transfer of the record, runs it modally in the desktop (or over the application,
// when asked or when the modal view running now is over the application), a mode-2
// transfer only when it did not end with 11, frees it; returns the ending command (11 when
// the dialog could not be made).
std::uint16_t RunModalDialog(std::string_view key, void* record, bool overApplication = false);
std::uint16_t RunModalDialog(std::unique_ptr<View> dialog, void* record,
                             bool overApplication = false);

} // namespace kit
