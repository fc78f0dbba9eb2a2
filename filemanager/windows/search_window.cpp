// The file search window and command 122.
#include "filemanager/windows/search_window.h"

#include "filemanager/app/commands.h"
#include "filemanager/app/file_error.h"
#include "filemanager/app/kit_subclasses.h"
#include "filemanager/app/program_seams.h"
#include "filemanager/app/stream_types.h"
#include "kit/controls/button.h"
#include "kit/controls/static_text.h"
#include "kit/core/resource_file.h"
#include "kit/core/stream.h"
#include "kit/core/text.h"
#include "kit/core/type_registry.h"
#include "kit/gfx/cp437_text.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/event.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace norp {

namespace {

// How long one idle pass may walk before the loop looks at input again.
constexpr auto SearchSlice = std::chrono::milliseconds(8);

// A found path list is never stored, so it may hold more than a stored collection.
constexpr int MaxFoundPaths = std::numeric_limits<int>::max() / 2;

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

} // namespace

// Converted for display only; the collection keeps the paths as they were found.
std::string FoundFileList::ItemText(std::int32_t index) const {
    return kit::Utf8ToCp437(kit::ListBox::ItemText(index));
}

SearchWindow::~SearchWindow() {
    // Levels still on the stack may hold open directory searches, which have to be ended.
    FreeDirStack();
}

std::size_t SearchWindow::TransferData(int mode, void* record) {
    // Only mode 1 with a record sets anything; the size is returned in every case.
    if (mode == 1 && record != nullptr)
        SetCriteria(*static_cast<const SearchCriteriaRecord*>(record));
    return sizeof(SearchCriteriaRecord);
}

void SearchWindow::SetCriteria(const SearchCriteriaRecord& record) {
    SetCriteria(kit::StringField(record.Mask), kit::StringField(record.StartDir));
}

// Restarts the window from any state: the old walk is ended, counters and list are emptied, and
// one level for the start directory is pushed. The walk itself runs later, from IdleWork.
void SearchWindow::SetCriteria(std::string mask, std::string startDir) {
    FreeDirStack();
    Mask = std::move(mask);
    StartDir = std::move(startDir);
    FilesFound = 0;
    DirsSearched = 0;
    ShowCounters();
    if (FoundList != nullptr) {
        auto list = std::make_unique<OwnedTextCollection>(20, 10);
        list->SetMaxSize(MaxFoundPaths);
        FoundList->SetList(std::move(list));
        FoundList->SetItemCount(0);
    }
    // Paths are joined with a backslash of their own, so a trailing separator would double it:
    // "C:\" becomes "C:" and is searched as "C:\*.*".
    if (!StartDir.empty() && (StartDir.back() == '\\' || StartDir.back() == '/'))
        StartDir.pop_back();
    auto level = std::make_unique<SearchLevel>();
    level->Path = StartDir;
    DirStack = std::move(level);
    // For display only, as the level has its copy of the path by now: "C:" is shown as "C:\".
    if (StartDir.size() < 3) StartDir += '\\';
    ShowCriteria();
}

void SearchWindow::ShowCounters() {
    if (CountersText == nullptr) return;
    const kit::FormatParam params[] = {FilesFound, DirsSearched};
    CountersText->SetParams(params);
}

void SearchWindow::ShowCriteria() {
    if (CriteriaText == nullptr) return;
    const std::string shownMask = kit::Utf8ToCp437(Mask), shownStart = kit::Utf8ToCp437(StartDir);
    const kit::FormatParam params[] = {shownMask, shownStart};
    CriteriaText->SetParams(params);
}

// Returns the next file of this level that matches the mask; an empty name tells SearchStep that
// the file phase is over.
std::string SearchWindow::NextFile(SearchLevel& level) {
    bool found;
    if (level.FirstCall) {
        level.FirstCall = false;
        found =
            kit::FindFirstEntry(level.Path + "\\" + Mask, SearchFileAttributes, level.SearchRec);
    } else {
        found = kit::FindNextEntry(level.SearchRec);
    }
    if (!found) {
        // Nothing (more) here, or a directory that cannot be read: both end the phase.
        kit::EndFind(level.SearchRec);
        // Running out of entries is the normal end here, so its error code must not linger for a
        // later check.
        kit::ClearDosError();
        return {};
    }
    return level.SearchRec.name;
}

// Counts the file even when the list does not take its path, so the counter may exceed the number
// of rows.
void SearchWindow::AddFound(std::string path) {
    if (FoundList != nullptr) {
        if (auto* list = dynamic_cast<OwnedTextCollection*>(FoundList->List());
            list != nullptr && list->InsertText(std::move(path))) {
            // Row count, focus and counter change together, with drawing held until all three are
            // set.
            LockDrawing();
            FoundList->SetItemCount(list->Count());
            // Keeps the newest path in focus; the row has to be counted before it can be focused.
            FoundList->MoveFocusTo(list->Count() - 1);
            ++FilesFound;
            ShowCounters();
            UnlockDrawing();
            return;
        }
    }
    ++FilesFound;
    ShowCounters();
}

// Needs a level on the stack. A directory counts as searched when it is left, not when it is
// entered, so a stopped search leaves out the levels still open. Leaving the last one ends the
// search and swaps the button.
void SearchWindow::PopLevel() {
    std::unique_ptr<SearchLevel> top = std::move(DirStack);
    kit::EndFind(top->SearchRec);
    DirStack = std::move(top->Parent);
    ++DirsSearched;
    ShowCounters();
    if (DirStack == nullptr) ShowCloseButton();
}

// Does one small piece of a depth-first walk: reports one file, switches a level from files to
// subdirectories, enters one subdirectory, or leaves a finished level. After a subdirectory is
// left, its parent goes on from its own SearchRec, so the position in each open directory survives
// the descent.
void SearchWindow::SearchStep() {
    SearchLevel* level = DirStack.get();
    if (level == nullptr) return;
    if (!level->SubdirPhase) {
        std::string name = NextFile(*level);
        if (!name.empty()) {
            AddFound(level->Path + "\\" + name);
        } else {
            // The same record now serves a second search, which has to begin with a find-first
            // call.
            level->SubdirPhase = true;
            level->FirstCall = true;
        }
        return;
    }
    // Every subdirectory is entered, names with an extension and dot-names included; only
    // the entries for the directory itself and its parent are passed over.
    bool found;
    // Looks for all names, not the mask: with "*.TXT", a directory named "DOCS" must still be
    // entered.
    if (level->FirstCall) {
        level->FirstCall = false;
        found =
            kit::FindFirstEntry(level->Path + "\\*.*", SearchDirectoryAttributes, level->SearchRec);
    } else {
        found = kit::FindNextEntry(level->SearchRec);
    }
    while (found && IsDotEntry(level->SearchRec.name))
        found = kit::FindNextEntry(level->SearchRec);
    if (found) {
        auto next = std::make_unique<SearchLevel>();
        // The path is built before the stack changes hands. The level itself stays alive as the
        // new level's parent.
        next->Path = level->Path + "\\" + level->SearchRec.name;
        next->Parent = std::move(DirStack);
        DirStack = std::move(next);
        return;
    }
    kit::ClearDosError();
    PopLevel();
}

// Unlike PopLevel, it leaves the counter and the button alone; with an empty stack it does
// nothing.
void SearchWindow::FreeDirStack() {
    // Level by level, so that a deep walk never frees itself recursively; each level's open
    // directory search is ended with it.
    while (DirStack != nullptr) {
        std::unique_ptr<SearchLevel> top = std::move(DirStack);
        kit::EndFind(top->SearchRec);
        DirStack = std::move(top->Parent);
    }
}

// Puts a Close button in the stop button's row once no search is left to stop. StopButton then
// points to the new button, so Store writes a valid link.
void SearchWindow::ShowCloseButton() {
    if (StopButton == nullptr) return;
    const kit::Application* app = kit::TheApplication();
    // Without an application the size rests on a cell of 8 by 16, which makes the button 88 wide
    // and 32 high.
    const int cellW = app != nullptr ? app->Gfx.CharCellWidth() : 8;
    const int cellH = app != nullptr ? app->Gfx.CharCellHeight() : 16;
    const int top = StopButton->Origin.Y;
    auto close = std::make_unique<kit::Button>(kit::Rect{0, top, 11 * cellW, top + 2 * cellH},
                                               "~C~lose", kit::Cmd::Close, kit::ButtonBroadcast);
    // The left edge of 0 is just a start; this option centers the button.
    close->Options |= kit::OptionCenterX;
    kit::View* old = StopButton;
    // Cleared first, so the member does not point to a disposed view before the new button is in.
    StopButton = nullptr;
    kit::Dispose(old);
    StopButton = Insert(std::move(close));
}

bool SearchWindow::IdleWork() {
    const bool pending = kit::Dialog::IdleWork();
    if (DirStack == nullptr) return pending;
    const auto end = std::chrono::steady_clock::now() + SearchSlice;
    // At least one step is done per pass. The clock is read between steps, so a slow directory
    // call can overrun the slice.
    do {
        SearchStep();
    } while (DirStack != nullptr && std::chrono::steady_clock::now() < end);
    // True while levels remain, which reports that there is more idle work to do.
    return pending || DirStack != nullptr;
}

void SearchWindow::HandleCommand(kit::Event& event) {
    kit::Dialog::HandleCommand(event);
    // The dialog's own handler ran first and may have used up the event, so its kind is checked
    // again. Stopping keeps the files found so far.
    if (event.What == kit::EvCommand && event.Command == StopSearchCommand) {
        FreeDirStack();
        ShowCloseButton();
        ConsumeEvent(event);
    }
}

void SearchWindow::HandleBroadcast(kit::Event& event) {
    kit::Dialog::HandleBroadcast(event);
    if (event.What == kit::EvBroadcast && event.Command == kit::Cmd::Close) {
        // The Close button broadcasts; this turns the broadcast into a close command aimed at this
        // window.
        PutEvent(kit::Event::MakeCommand(kit::Cmd::Close, this));
        ConsumeEvent(event);
    }
}

void SearchWindow::Load(kit::Stream& stream) {
    kit::Dialog::Load(stream);
    // The four links are read in the order Store writes them.
    StopButton = ReadChildLink<kit::Button>(stream);
    CriteriaText = ReadChildLink<kit::FormattedText>(stream);
    CountersText = ReadChildLink<kit::FormattedText>(stream);
    FoundList = ReadChildLink<FoundFileList>(stream);
}

void SearchWindow::Store(kit::Stream& stream) const {
    kit::Dialog::Store(stream);
    WriteChildLink(stream, StopButton);
    WriteChildLink(stream, CriteriaText);
    WriteChildLink(stream, CountersText);
    WriteChildLink(stream, FoundList);
}

void StartSearch() {
    kit::Application* app = kit::TheApplication();
    SearchCriteriaRecord record;
    kit::PutStringField(record.Mask, "*.*");
    std::string current;
    // Asks the views on the desktop for their current directory; if none answers, the current
    // directory of the default drive is used.
    if (kit::Desktop* desktop = app != nullptr ? app->GetDesktop() : nullptr;
        desktop == nullptr || kit::SendViewMessage(desktop, kit::EvBroadcast,
                                                   Broadcast::CurrentDirQuery, &current) == nullptr)
        current = kit::CurrentDirOfDrive(0);
    // The lines show code page 437; what the user leaves of the start directory keeps the
    // host's bytes, and the mask is matched against host names.
    kit::PutStringField(record.StartDir, kit::Utf8ToCp437(current));
    if (kit::RunModalDialog(SearchCriteriaKey, &record) != kit::Cmd::Ok) return;

    std::string start = kit::EditedHostText(kit::StringField(record.StartDir), current), normal;
    kit::DosError error =
        kit::NormalizePath(kit::AddTrailingBackslash(start), kit::PathExists, normal);
    // A start directory that is missing is a path not found, whichever part is missing.
    if (error == 2) error = 3;
    // A root such as "C:\" is three characters long and is not looked up; for longer paths,
    // attribute bit 0x10 has to mark a directory.
    if (error == 0 && normal.size() > 3) {
        // A file of that name is no start directory either.
        std::uint8_t attr = 0;
        if (kit::GetFileAttributes(kit::StripTrailingBackslash(normal), attr) != 0 ||
            (attr & 0x10) == 0)
            error = 3;
    }
    // The outcome is kept in error, so the global code can be reset before reporting.
    kit::ClearDosError();
    if (error != 0) {
        // A start directory that is not there would list nothing and look like a search
        // that found nothing.
        ReportFileError(static_cast<std::int16_t>(error), FileOp::Open,
                        kit::StripTrailingBackslash(normal.empty() ? start : normal),
                        FileButtons::Ok);
        return;
    }

    if (app == nullptr || !kit::TheResourceFile) return;
    std::unique_ptr<kit::View> loaded =
        kit::TheResourceFile->ReadResourceAs<kit::View>(SearchDialogKey);
    if (loaded == nullptr) return;
    // The normalised path is handed over whole: the record's field would cut a long one.
    auto* window = dynamic_cast<SearchWindow*>(app->AddWindowToDesktop(std::move(loaded)));
    // Setting the criteria pushes the first level, so the walk starts with the window's next idle
    // pass. The mask goes back from code page 437 to UTF-8 for this.
    if (window != nullptr)
        window->SetCriteria(kit::Cp437ToUtf8(kit::StringField(record.Mask)), normal);
}

// The window is rebuilt from a resource stream, so both types have to be registered before
// StartSearch loads it. A failed first registration skips the second.
bool RegisterSearchTypes(kit::TypeRegistry& registry) {
    return registry.RegisterType<FoundFileList>(StreamType::FoundFileList) &&
           registry.RegisterType<SearchWindow>(StreamType::SearchWindow);
}

void InstallSearchSeams(ProgramSeams& seams) {
    seams.StartSearch = StartSearch;
}

} // namespace norp
