// File-extension associations: the association object and the program's one list of them, the
// lookup the launcher uses, the list's stored form in the configuration file, and the add,
// change and delete operations behind the association dialogs.
#pragma once

#include "filemanager/app/config_parts.h"
#include "kit/core/collection.h"
#include "kit/core/object.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kit {
class Stream;
class TypeRegistry;
} // namespace kit

namespace norp {

// The longest extension and command an association keeps: their stored forms give each a
// length byte.
constexpr std::size_t AssociationTextMax = 255;

class Association : public kit::Object {
public:
    Association() = default;
    // Takes the extension as given (no lower-casing).
    Association(std::string extension, std::string command, bool promptForParameters,
                bool waitForEsc);

    // With its leading dot, lower case (".txt"); "." stands for names without an extension.
    std::string Extension;
    bool PromptForParameters = false;
    bool WaitForEsc = false;
    // The program's host path, then its options; empty when there is none.
    std::string Command;

    // 256 bytes of extension (length byte, the text, zeros), the command as a length byte and
    // its characters, one flag byte: bit 0 prompt for parameters, bit 1 wait for Esc.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;
};

// The kit collection of associations, in the order they were made. Reading accepts only
// association objects; anything else fails the stream.
class AssociationList : public kit::Collection {
public:
    AssociationList() : AssociationList(AssociationListLimit, AssociationListDelta) {}
    AssociationList(int limit, int delta) : kit::Collection(limit, delta) {}

    Association* At(int index) const { return static_cast<Association*>(Collection::At(index)); }
    // Appends an association; false when the list cannot grow.
    bool Append(std::unique_ptr<Association> association);

protected:
    std::unique_ptr<kit::Object> LoadItem(kit::Stream& stream) override;
    void StoreItem(kit::Stream& stream, const kit::Object* item) const override;
};

// The program's list: nil before InitAssociations and after DoneAssociations.
AssociationList* TheAssociations();
// Makes the list (capacity 10, growth 5), replacing any list there was.
void InitAssociations();
// Frees the list and every association in it.
void DoneAssociations();
// Writes the list's stored form; nothing when there is no list.
void StoreAssociations(kit::Stream& stream);
// Reads a list and makes it the program's, but only when the whole list was read; otherwise
// the program's list stays and false is returned (the stream's status tells why).
bool LoadAssociations(kit::Stream& stream);

// The first association of the list whose extension equals the key lower-cased, or the "."
// association for an empty key; nil when none matches or there is no list. The key is a file
// name's extension from its last dot on, dot included, or empty.
const Association* FindAssociation(std::string_view extension);
// The key FindAssociation takes for a file name.
std::string ExtensionOf(std::string_view name);

// The configuration file's view of the list: writes the program's list (an empty collection
// when there is none, so that a reader finds the list where it expects it) and reads one into
// it.
class AssociationConfigPart : public AssociationPart {
public:
    void Store(kit::Stream& stream) const override;
    bool Load(kit::Stream& stream) override;
};

// The record of "EditAssocDlg", in the order of its views' data: the extension line, the
// command line, the check boxes.
#pragma pack(push, 1)
struct AssociationEditData {
    std::uint8_t Extension[256] = {}; // string[255]
    std::uint8_t Command[256] = {};   // string[255]
    std::uint32_t Flags = 0;          // bit 0 prompt for parameters, bit 1 wait for Esc
};
// The record of "AssocDlg": the list shown and its focused item.
struct AssociationListData {
    kit::Collection* List = nullptr;
    std::uint16_t Focused = 0;
};
#pragma pack(pop)

namespace AssociationCommand {
constexpr std::uint16_t Add = 103;
constexpr std::uint16_t Change = 104;
constexpr std::uint16_t Delete = 105;
} // namespace AssociationCommand

// Texts of the association dialogs and their messages.
namespace AssociationText {
constexpr std::uint16_t BadExtension = 11448; // "Enter a valid file extension in the form ..."
constexpr std::uint16_t BlankField = 11449;   // "Field can not be blank."
constexpr std::uint16_t EditTitle = 20200;    // "Edit Association"
constexpr std::uint16_t ExtensionLabel = 20201;
constexpr std::uint16_t CommandLabel = 20202;
constexpr std::uint16_t PromptBox = 20203;
constexpr std::uint16_t WaitBox = 20204;
constexpr std::uint16_t NotFound = 20205; // the program is not on the path
} // namespace AssociationText
constexpr std::string_view DeleteAssociationQuestion = "\x03"
                                                       "Delete association for %s?";

// The program's path search for a command: its first word looked up on PATH (never the
// current directory; a word with a directory part is taken as a path), the rest kept after a
// blank. Empty when the program is not found.
std::string ResolveAssociationCommand(std::string_view command);

// The dialog's three operations on a list; each returns true when the list changed. Add
// offers the default extension; Change and Delete work on the item at index.
bool AddAssociation(AssociationList& list, std::string_view defaultExtension);
bool ChangeAssociation(AssociationList& list, int index);
bool DeleteAssociation(AssociationList& list, int index);

// Runs "AssocDlg" on a copy of the program's list; OK replaces the program's list with the
// copy, anything else leaves it as it was.
void EditAssociations(std::string_view defaultExtension);

// Registers the association group's stream types (13001-13006).
bool RegisterAssociationTypes(kit::TypeRegistry& registry);

} // namespace norp
