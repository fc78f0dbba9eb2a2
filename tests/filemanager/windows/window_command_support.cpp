// The scripted dialogs, popups, confirmations and notices of the window command tests.
#include "tests/filemanager/windows/window_command_support.h"

#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/windows/command_support.h"
#include "filemanager/windows/window_notices.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/dialogs/dialog.h"
#include "kit/views/window.h"
#include "tests/filemanager/built_resources.h"
#include "tests/filemanager/windows/window_test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace norp::testing {

WindowResources::WindowResources() {
    // The stream types are registered before the file is opened, so that objects stored in it can
    // be read back by type.
    RegisterProgramTypes();
    kit::TheResourceFile = OpenBuiltResources();
}

WindowResources::~WindowResources() {
    kit::TheResourceFile.reset();
}

bool WindowResources::Ok() const {
    // A file that opened but holds no entries counts as a failure too.
    return kit::TheResourceFile && kit::TheResourceFile->Count() > 0;
}

// The hooks are globals whose lambdas hold this object and the desk by address, so the desk must
// outlive it and a second instance would take over the first one's hooks.
CommandHooks::CommandHooks(kit::Group& desk) {
    kit::ModalDialogHook() = [this](kit::View& dialog, void* record) -> std::uint16_t {
        const auto* window = dynamic_cast<const kit::Window*>(&dialog);
        DialogsRun.push_back(window != nullptr ? window->GetTitle() : std::string());
        // The title is already logged, so a dialog beyond the script is cancelled yet still shows
        // up in DialogsRun.
        if (Dialogs.empty()) return kit::Cmd::Cancel;
        DialogAnswer answer = std::move(Dialogs.front());
        Dialogs.pop_front();
        // Fill changes the caller's record in place before the command is returned; a dialog run
        // without a record skips it.
        if (answer.Fill && record != nullptr) answer.Fill(record);
        return answer.Command;
    };
    PopupMenuHook = [this](std::string_view key, kit::Point) -> std::uint16_t {
        PopupsRun.emplace_back(key);
        if (PopupAnswers.empty()) return 0;
        const std::uint16_t answer = PopupAnswers.front();
        PopupAnswers.pop_front();
        return answer;
    };
    OperationMessageHook = [this](std::uint16_t id, std::span<const kit::FormatParam> params,
                                  std::uint16_t) -> std::uint16_t {
        Confirmations.push_back(id);
        // A missing or non-text first parameter adds an empty string, which keeps this list index
        // for index with Confirmations.
        ConfirmationTexts.emplace_back(!params.empty() && params[0].IsText() ? params[0].Text()
                                                                             : "");
        return ConfirmationAnswer;
    };
    OperationBroadcastHook = [&desk](std::uint16_t command, void* info) {
        return kit::SendViewMessage(&desk, kit::EvBroadcast, command, info) != nullptr;
    };
    EnableAllCommandHook = [](bool) {};
    DirChangedReceiver = &desk;
    DirChangedProc = [](kit::View* receiver, const std::string* path) {
        // The message takes a plain void pointer, hence the cast; handlers get the caller's own
        // string, not a copy.
        kit::SendViewMessage(receiver, kit::EvBroadcast, CmdPathChanged,
                             const_cast<std::string*>(path));
    };
}

// Clearing the hooks here keeps later calls from reaching a destroyed script or desk. They become
// null; earlier values are not restored.
CommandHooks::~CommandHooks() {
    kit::ModalDialogHook() = nullptr;
    PopupMenuHook = nullptr;
    OperationMessageHook = nullptr;
    OperationBroadcastHook = nullptr;
    EnableAllCommandHook = nullptr;
    DirChangedReceiver = nullptr;
    DirChangedProc = nullptr;
}

std::function<void(void*)> SetLine(std::size_t offset, std::string text) {
    // The field is a length byte followed by the characters, without a terminator: offset 10 with
    // "abc" stores 3 at byte 10 and the letters at 11 to 13. Later bytes keep their old contents.
    // The text must not exceed 255 characters, the most one length byte can hold.
    return [offset, text](void* record) {
        auto* field = static_cast<std::uint8_t*>(record) + offset;
        field[0] = static_cast<std::uint8_t>(text.size());
        std::memcpy(field + 1, text.data(), text.size());
    };
}

kit::Event MouseDown(const kit::View& view, kit::Point local, std::uint16_t buttons,
                     std::uint8_t shift, bool doubleClick) {
    kit::Event e;
    e.What = kit::EvMouseDown;
    // Events carry global coordinates, so the view must already sit in its final place when this
    // is called.
    e.Where = view.MakeGlobal(local);
    e.Buttons = buttons;
    e.Shift = shift;
    e.Double = doubleClick;
    return e;
}

void TagNoticeCounter::HandleBroadcast(kit::Event& event) {
    if (event.Command == Notice::TagChanged) ++Count;
}

} // namespace norp::testing
