// The association dialogs' list box, dialog and validators.
#include "filemanager/app/association_dialog.h"

#include "filemanager/app/associations.h"
#include "filemanager/app/message_box.h"
#include "kit/core/stream.h"
#include "kit/core/text.h"
#include "kit/views/application.h"
#include "kit/views/command_set.h"

#include <algorithm>

namespace norp {

// Shows an association list in a dialog and turns its Add, Change and Delete commands into edits
// of that list. ShownList takes the list from the list box each time, so the edits work directly
// on the list given to the dialog. An edit that changed something ends in RefreshList, which gives
// the box the new count, redraws it and sets Change and Delete again. The two validators pair the
// test of a typed field with its message.
std::string AssociationListBox::ItemText(std::int32_t index) const {
    const auto* list = dynamic_cast<const AssociationList*>(List());
    if (list == nullptr || index < 0 || index >= list->Count()) return {};
    const Association* a = list->At(index);
    if (a == nullptr) return {};
    const std::string extension = kit::LowerCaseString(a->Extension);
    return kit::FormatText("%-13s %s", {extension, a->Command});
}

void AssociationDialog::SetDefaultExtension(std::string_view extension) {
    DefaultExtension = std::string(extension.substr(0, std::min<std::size_t>(extension.size(), 255)));
}

AssociationList* AssociationDialog::ShownList() const {
    return EntryList != nullptr ? dynamic_cast<AssociationList*>(EntryList->List()) : nullptr;
}

void AssociationDialog::UpdateCommands() {
    const AssociationList* list = ShownList();
    if (kit::Application* app = kit::TheApplication())
        app->SetCommandsEnabled({AssociationCommand::Change, AssociationCommand::Delete},
                                list != nullptr && list->Count() > 0);
}

// The base call must come first: in mode 1 it hands the record's list to the box, and
// UpdateCommands counts what the box holds.
std::size_t AssociationDialog::TransferData(int mode, void* record) {
    const std::size_t size = kit::Dialog::TransferData(mode, record);
    if (mode == 1) UpdateCommands();
    return size;
}

void AssociationDialog::HandleCommand(kit::Event& event) {
    AssociationList* list = ShownList();
    UpdateCommands();
    kit::Dialog::HandleCommand(event);
    // The base handler runs first and may consume the event, so its kind is tested again here.
    if (event.What != kit::EvCommand) return;
    if (list != nullptr) {
        // A negative focus index becomes 0; on an empty list the Change and Delete operations then
        // refuse by its count.
        const int index = std::max(EntryList->FocusIndex, 0);
        bool changed = true;
        switch (event.Command) {
        case AssociationCommand::Add:
            changed = AddAssociation(*list, DefaultExtension);
            break;
        case AssociationCommand::Change:
            changed = ChangeAssociation(*list, index);
            break;
        case AssociationCommand::Delete:
            changed = DeleteAssociation(*list, index);
            break;
        default:
            break;
        }
        // A cancelled or refused edit leaves the box as it is and the event unconsumed.
        if (!changed) return;
    }
    RefreshList();
    ConsumeEvent(event);
}

void AssociationDialog::RefreshList() {
    if (EntryList == nullptr) return;
    kit::Application* app = kit::TheApplication();
    if (app != nullptr) app->LockDrawing();
    const kit::Collection* list = EntryList->List();
    EntryList->SetItemCount(list != nullptr ? list->Count() : 0);
    EntryList->DrawView();
    if (app != nullptr) app->UnlockDrawing();
    UpdateCommands();
}

// The link names a child view, so the dialog with its children is read first; Store keeps the same
// order.
void AssociationDialog::Load(kit::Stream& stream) {
    kit::Dialog::Load(stream);
    EntryList = ReadChildLink<AssociationListBox>(stream);
}

void AssociationDialog::Store(kit::Stream& stream) const {
    kit::Dialog::Store(stream);
    WriteChildLink(stream, EntryList);
}

// The dot must be the very first character: ".txt" passes, "txt" does not. A lone "." passes too,
// for names without an extension.
bool ExtensionValidator::AcceptsText(std::string_view text) {
    return !text.empty() && text.front() == '.';
}

void ExtensionValidator::ReportInvalid() {
    ShowMessage(MessageText::ById(AssociationText::BadExtension), {},
                MessageOption::Information | MessageOption::Ok);
}

bool NonBlankValidator::AcceptsText(std::string_view text) {
    return !text.empty() && kit::PictureValidator::AcceptsText(text);
}

void NonBlankValidator::ReportInvalid() {
    ShowMessage(MessageText::ById(AssociationText::BlankField), {},
                MessageOption::Information | MessageOption::Ok);
}

} // namespace norp
