// The file search of command 122: SearchWindow walks the tree below a start directory, one
// directory-search call per step, and lists every file matching the mask in its
// FoundFileList; StartSearch asks for the criteria and opens the window.
#pragma once

#include "kit/controls/list_viewer.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/dos_layer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kit {
class Button;
class FormattedText;
class TypeRegistry;
} // namespace kit

namespace norp {

struct ProgramSeams;

inline constexpr std::string_view SearchCriteriaKey = "SearchCriterea";
inline constexpr std::string_view SearchDialogKey = "SearchDialog";
constexpr std::uint16_t SearchCriteriaTitleText = 11200;
constexpr std::uint16_t SearchMaskLabelText = 11201;
constexpr std::uint16_t SearchStartLabelText = 11202;
constexpr std::uint16_t StopSearchCommand = 4201;
constexpr std::uint8_t SearchMaskHistory = 12;
constexpr std::uint8_t SearchStartHistory = 13;

// Attribute words of the two phases: matching files are read-only, hidden, system and
// archive entries, never directories; subdirectories are every directory, hidden and system
// ones included (names beginning with a dot are hidden).
constexpr std::uint16_t SearchFileAttributes = 0x27;
constexpr std::uint16_t SearchDirectoryAttributes = 0x1037;

// The data record of "SearchCriterea" and of the search window: two string[255].
#pragma pack(push, 1)
struct SearchCriteriaRecord {
    std::uint8_t Mask[256] = {};
    std::uint8_t StartDir[256] = {};
};
#pragma pack(pop)
static_assert(sizeof(SearchCriteriaRecord) == 512);

// One directory on the walk's path: its open search and where the walk stands in it.
struct SearchLevel {
    kit::SearchRecord SearchRec;
    std::string Path; // without a trailing backslash; a drive root is "X:"
    std::unique_ptr<SearchLevel> Parent;
    bool FirstCall = true;
    bool SubdirPhase = false;
};

// The list of found paths, one text per file, in the order found.
class FoundFileList : public kit::ListBox {
public:
    using kit::ListBox::ListBox;
    // The path of row index in code page 437, as drawn.
    std::string ItemText(std::int32_t index) const override;
    // The stored form is the list viewer's; no list is stored.
};

class SearchWindow : public kit::Dialog {
public:
    using kit::Dialog::Dialog;
    ~SearchWindow() override;

    std::string Mask;
    std::string StartDir; // as shown: a drive root keeps its backslash
    std::int32_t FilesFound = 0;
    std::int32_t DirsSearched = 0;
    std::unique_ptr<SearchLevel> DirStack; // the top level; nil when the walk has ended

    kit::Button* StopButton = nullptr;
    kit::FormattedText* CriteriaText = nullptr;
    kit::FormattedText* CountersText = nullptr;
    FoundFileList* FoundList = nullptr;

    // Mode 1 takes a SearchCriteriaRecord and starts a walk; every mode gives 512.
    std::size_t TransferData(int mode, void* record) override;
    void SetCriteria(const SearchCriteriaRecord& record);
    // The same with the texts given whole (a start directory longer than the record holds).
    void SetCriteria(std::string mask, std::string startDir);

    // One step of the walk: exactly one FindFirst or FindNext. Nothing once the walk ended.
    void SearchStep();
    // The next matching file of a level, empty when there is none (its search is then ended).
    std::string NextFile(SearchLevel& level);
    // Ends every level's search and frees the stack.
    void FreeDirStack();
    // Replaces the stop button by "~C~lose", which broadcasts command 4.
    void ShowCloseButton();
    bool Walking() const { return DirStack != nullptr; }

    // The group's idle work, then steps of the walk for a few milliseconds.
    bool IdleWork() override;
    // 4201 stops the walk; the found paths and counters stay.
    void HandleCommand(kit::Event& event) override;
    // Broadcast 4 (from the close button) closes the window.
    void HandleBroadcast(kit::Event& event) override;

    // The dialog's form, then the links to the stop button, the criteria text, the counters
    // text and the found list (u16 child index, 0 for none). The walk is not stored.
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;

private:
    void ShowCounters();
    void ShowCriteria();
    void AddFound(std::string path);
    void PopLevel();
};

// Command 122: the criteria dialog, then a search window on the desktop. A start directory
// that does not exist is reported and no window opens.
void StartSearch();

// Registers FoundFileList (12070) and SearchWindow (12071).
bool RegisterSearchTypes(kit::TypeRegistry& registry);

// Fills the seam of command 122.
void InstallSearchSeams(ProgramSeams& seams);

} // namespace norp
