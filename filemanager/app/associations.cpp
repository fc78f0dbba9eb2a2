// The association list: objects, stored form, lookup, and the editing operations.
#include "filemanager/app/associations.h"

#include "filemanager/app/association_dialog.h"
#include "filemanager/app/launcher.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/stream_types.h"
#include "kit/core/resource_file.h"
#include "kit/core/stream.h"
#include "kit/core/text.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/dos_layer.h"

#include <algorithm>
#include <cstring>

namespace norp {

namespace {

// The one list the program looks associations up in, null before InitAssociations and after
// DoneAssociations. Lookup and editing then do nothing, while AssociationConfigPart writes an
// empty list in its place.
std::unique_ptr<AssociationList> theList;

// The same two bits serve the stored flags byte and the edit dialog's Flags field, so changing a
// value also changes how existing files are read.
constexpr std::uint8_t PromptBit = 0x01;
constexpr std::uint8_t WaitBit = 0x02;

std::unique_ptr<Association> CopyOf(const Association& a) {
    return std::make_unique<Association>(a.Extension, a.Command, a.PromptForParameters,
                                         a.WaitForEsc);
}

// Copies deeply, so the two lists never share an entry and either can be freed alone. Null entries
// are dropped.
void CopyItems(const AssociationList& from, AssociationList& to) {
    for (int i = 0; i < from.Count(); ++i)
        if (const Association* a = from.At(i)) to.Append(CopyOf(*a));
}

std::uint16_t RunEditDialog(AssociationEditData& data) {
    return kit::RunModalDialog("EditAssocDlg", &data);
}

} // namespace

Association::Association(std::string extension, std::string command, bool promptForParameters,
                         bool waitForEsc)
    : Extension(std::move(extension)), PromptForParameters(promptForParameters),
      WaitForEsc(waitForEsc), Command(std::move(command)) {}

// The reading order, extension, command, flags, must mirror Store. Other flag bits are ignored:
// 0x06 gives WaitForEsc true and PromptForParameters false.
void Association::Load(kit::Stream& stream) {
    Extension = stream.ReadFixedString(AssociationTextMax);
    Command = stream.ReadString();
    const std::uint8_t flags = stream.ReadU8();
    PromptForParameters = (flags & PromptBit) != 0;
    WaitForEsc = (flags & WaitBit) != 0;
}

void Association::Store(kit::Stream& stream) const {
    // The bytes after the extension's text are written as zeros.
    stream.WriteFixedString(Extension, AssociationTextMax);
    stream.WriteString(Command);
    stream.WriteU8(static_cast<std::uint8_t>((WaitForEsc ? WaitBit : 0) |
                                             (PromptForParameters ? PromptBit : 0)));
}

// Insert takes the owning pointer by reference and as a kit::Object, hence the named local. On
// false the caller does not get the association back.
bool AssociationList::Append(std::unique_ptr<Association> association) {
    std::unique_ptr<kit::Object> item = std::move(association);
    return Insert(item);
}

// Each item is preceded by its type id, which StoreItem writes. A different id is reported as a
// stream error, which also tells LoadAssociations that the list cannot be used.
std::unique_ptr<kit::Object> AssociationList::LoadItem(kit::Stream& stream) {
    const std::uint16_t type = stream.ReadU16();
    if (!stream.Ok()) return nullptr;
    if (type != StreamType::Association) {
        stream.Error(kit::StreamGetError, type);
        return nullptr;
    }
    auto association = std::make_unique<Association>();
    association->Load(stream);
    return association;
}

void AssociationList::StoreItem(kit::Stream& stream, const kit::Object* item) const {
    stream.WriteU16(StreamType::Association);
    // The cast is unchecked, so the list must hold Association objects only.
    static_cast<const Association*>(item)->Store(stream);
}

AssociationList* TheAssociations() {
    return theList.get();
}

void InitAssociations() {
    theList = std::make_unique<AssociationList>(AssociationListLimit, AssociationListDelta);
}

void DoneAssociations() {
    theList.reset();
}

void StoreAssociations(kit::Stream& stream) {
    // Without a list nothing at all is written, unlike AssociationConfigPart::Store, which keeps a
    // readable empty list in the stream.
    if (theList) theList->Store(stream);
}

bool LoadAssociations(kit::Stream& stream) {
    // Reads into a fresh list, so a damaged stream leaves the current associations untouched.
    // Success replaces the list object, and pointers obtained earlier from TheAssociations or
    // FindAssociation become invalid.
    auto list = std::make_unique<AssociationList>();
    list->Load(stream);
    if (!stream.Ok()) return false;
    theList = std::move(list);
    return true;
}

// Cuts at the last dot and keeps it: "a.tar.gz" gives ".gz", "NAME." gives "." and "README" gives
// an empty string. The case is left as it is.
std::string ExtensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// The argument may be in any case, but stored extensions are compared as they stand, which works
// because the editing functions store them in lower case. The first match wins, and the result
// belongs to theList.
const Association* FindAssociation(std::string_view extension) {
    const std::string key = kit::LowerCaseString(extension);
    if (!theList) return nullptr;
    for (int i = 0; i < theList->Count(); ++i) {
        const Association* a = theList->At(i);
        // An association for "." also covers names without a dot, for which ExtensionOf returns an
        // empty string.
        if (a != nullptr && (a->Extension == key || (a->Extension == "." && key.empty())))
            return a;
    }
    return nullptr;
}

void AssociationConfigPart::Store(kit::Stream& stream) const {
    if (theList) {
        // Writes something in either case, so that Load finds a list at this place in the
        // configuration.
        theList->Store(stream);
    } else {
        AssociationList().Store(stream);
    }
}

bool AssociationConfigPart::Load(kit::Stream& stream) {
    return LoadAssociations(stream);
}

// Turns a typed command into one with a full program path. For "  edit /r" the leading blanks go,
// "edit" is searched on the path, and the path found is joined again with the rest of the typed
// command. An empty result means blank input or no usable program.
std::string ResolveAssociationCommand(std::string_view command) {
    const auto first = command.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    command.remove_prefix(first);
    const SplitCommand typed = SplitAtFirstBlank(command);
    std::string program;
    // A found path that no stored form keeps whole is refused like one not found.
    if (!StoredProgram(kit::FindOnPathList(typed.Program), program) || program.empty()) return {};
    return JoinCommand(program, typed);
}

namespace {

// The command the user typed, looked up; the not-found message when it is not there or the
// result does not fit the stored form.
bool ResolveOrReport(const AssociationEditData& data, std::string& command) {
    command = ResolveAssociationCommand(kit::StringField(data.Command));
    // The length is checked after the lookup, because the full path can make a short typed command
    // too long to store.
    if (!command.empty() && command.size() <= AssociationTextMax) return true;
    ShowMessage(MessageText::ById(AssociationText::NotFound), {},
                MessageOption::Error | MessageOption::Ok);
    return false;
}

} // namespace

bool AddAssociation(AssociationList& list, std::string_view defaultExtension) {
    AssociationEditData data;
    kit::PutStringField(data.Extension, defaultExtension);
    // A new association starts with both options ticked.
    data.Flags = PromptBit | WaitBit;
    if (RunEditDialog(data) != EndCommand::Ok) return false;
    std::string command;
    // A command that is not found ends the whole Add after the message; the dialog is not opened
    // again.
    if (!ResolveOrReport(data, command)) return false;
    return list.Append(std::make_unique<Association>(
        kit::LowerCaseString(kit::StringField(data.Extension)), command,
        (data.Flags & PromptBit) != 0, (data.Flags & WaitBit) != 0));
}

// Fills the dialog from the entry and writes back only after OK and a successful lookup, so a
// cancelled or refused edit leaves all four fields as they were.
bool ChangeAssociation(AssociationList& list, int index) {
    if (list.Count() == 0) return false;
    Association* a = list.At(index);
    if (a == nullptr) return false;
    AssociationEditData data;
    kit::PutStringField(data.Extension, a->Extension);
    kit::PutStringField(data.Command, a->Command);
    data.Flags = (a->PromptForParameters ? PromptBit : 0) | (a->WaitForEsc ? WaitBit : 0);
    if (RunEditDialog(data) != EndCommand::Ok) return false;
    std::string command;
    if (!ResolveOrReport(data, command)) return false;
    a->Extension = kit::LowerCaseString(kit::StringField(data.Extension));
    a->Command = command;
    a->PromptForParameters = (data.Flags & PromptBit) != 0;
    a->WaitForEsc = (data.Flags & WaitBit) != 0;
    return true;
}

bool DeleteAssociation(AssociationList& list, int index) {
    if (list.Count() == 0) return false;
    const Association* a = list.At(index);
    if (a == nullptr) return false;
    const std::uint16_t answer =
        ShowMessage(MessageText::Of(DeleteAssociationQuestion), {a->Extension},
                    MessageOption::Confirmation | MessageOption::Yes | MessageOption::No);
    if (answer != EndCommand::Yes) return false;
    // Frees the entry, so a must not be used from here on; the question above was the last to need
    // its text.
    list.AtFree(index);
    return true;
}

void EditAssociations(std::string_view defaultExtension) {
    if (!theList) return;
    // The dialog edits this copy, which makes Cancel undo every Add, Change and Delete made in it.
    AssociationList working(20, 5);
    CopyItems(*theList, working);
    std::unique_ptr<AssociationDialog> dialog =
        kit::TheResourceFile ? kit::TheResourceFile->ReadResourceAs<AssociationDialog>("AssocDlg")
                             : nullptr;
    if (!dialog) return; // a missing dialog counts as Cancel
    dialog->SetDefaultExtension(defaultExtension);
    // The record carries a pointer to the working list, not its contents, so working has to
    // outlive the modal run.
    AssociationListData data{&working, 0};
    if (kit::RunModalDialog(std::move(dialog), &data) != EndCommand::Ok) return;
    // The entries are replaced but the list object stays, so a pointer from TheAssociations
    // remains valid while one from FindAssociation does not.
    theList->FreeAll();
    CopyItems(working, *theList);
}

// Stops at the first type the registry refuses, leaving the later ones unregistered.
bool RegisterAssociationTypes(kit::TypeRegistry& registry) {
    return registry.RegisterType<Association>(StreamType::Association) &&
           registry.RegisterType<AssociationList>(StreamType::AssociationList) &&
           registry.RegisterType<AssociationListBox>(StreamType::AssociationListBox) &&
           registry.RegisterType<AssociationDialog>(StreamType::AssociationDialog) &&
           registry.RegisterType<ExtensionValidator>(StreamType::ExtensionValidator) &&
           registry.RegisterType<NonBlankValidator>(StreamType::NonBlankValidator);
}

} // namespace norp
