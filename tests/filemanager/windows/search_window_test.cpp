// The file search: the walk over a generated tree (hidden files, dot-names, directories with
// an extension) lists what `find -iname` lists, in pre-order, with the right counters; a
// search from a drive root; Stop ends every open directory search and Close closes the
// window; the search command reports a missing start directory and opens no window.
#include "filemanager/app/file_error.h"
#include "filemanager/windows/search_window.h"
#include "kit/controls/button.h"
#include "kit/controls/static_text.h"
#include "kit/core/resource_file.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "kit/views/event.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace norp {
namespace {

using Paths = std::vector<std::string>;

// Length-prefixed text: the first byte is the length and the characters follow with no terminator,
// so "*.txt" is stored as 5 and then five bytes. Nothing is checked here; the caller keeps the
// text within 255 bytes and within the field.
void PutField(std::uint8_t* field, std::string_view text) {
    field[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

// Reads back exactly as many characters as the length byte says, so bytes left behind by a longer
// earlier text do not show. A length of 0 gives an empty string.
std::string Field(const std::uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// The lines a shell command writes, sorted.
Paths Lines(const std::string& command) {
    Paths lines;
    // A command that cannot be started leaves the list empty, and the comparison in the test then
    // fails instead of crashing.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, p)) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        ::pclose(p);
    }
    // find writes names in whatever order the host directory yields them, so both sides of a
    // comparison have to be sorted first.
    std::sort(lines.begin(), lines.end());
    return lines;
}

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drives.Ok()) << drives.Error();
        ASSERT_TRUE(resources.Ok());
        kit::DriveFactory = nullptr;
        kit::InitDosLayer();
        app.Init();
    }
    // The hooks are global and the tests install lambdas that capture their own locals by
    // reference; one left in place would reach dead variables in a later test. This runs before
    // the fixture's members are destroyed, so the DOS layer is closed while the drive map still
    // exists.
    void TearDown() override {
        kit::ModalDialogHook() = nullptr;
        FileErrorHook = ShowFileError;
        kit::DoneDosLayer();
    }

    // The tree the walk and find are compared on.
    void MakeTree() {
        // With the start directory and the parents these paths imply, that makes ten directories.
        // docs.txt is a directory whose name matches *.txt: it has to be entered but not listed.
        for (const char* dir : {"c/tree/sub/deep/deeper", "c/tree/docs.txt", "c/tree/.git/objects",
                                "c/tree/empty", "c/tree/archive.d/x.y.z"})
            ASSERT_TRUE(drives.MakeHostDir(dir));
        // The names cover mixed case, no extension, several dots, a leading dot, and a name that
        // is nothing but an extension. The mask a*.txt, for instance, should find a.txt,
        // archive.tar.txt and all.txt.
        for (const char* file :
             {"c/tree/a.txt", "c/tree/B.TXT", "c/tree/notes.Txt", "c/tree/readme", "c/tree/x.doc",
              "c/tree/archive.tar.txt", "c/tree/.hidden.txt", "c/tree/.txt", "c/tree/.profile",
              "c/tree/docs.txt/inner.txt", "c/tree/docs.txt/a.doc", "c/tree/.git/config.txt",
              "c/tree/.git/objects/o1.txt", "c/tree/sub/hid.txt", "c/tree/sub/sys.txt",
              "c/tree/sub/ro.txt", "c/tree/sub/deep/deeper/last.TXT",
              "c/tree/archive.d/x.y.z/all.txt", "c/tree/archive.d/x.y.z/ATTIC.DOC"})
            ASSERT_TRUE(drives.WriteHostFile(file, "x"));
        // Hidden and system by their stored bits, read-only by the owner's write bit.
        ASSERT_EQ(kit::SetFileAttributes("C:\\tree\\sub\\hid.txt", 0x22), 0);
        // 0x24 is the archive bit 0x20 plus the system bit 0x04; hid.txt above has 0x20 plus the
        // hidden bit 0x02.
        ASSERT_EQ(kit::SetFileAttributes("C:\\tree\\sub\\sys.txt", 0x24), 0);
        ASSERT_EQ(::chmod(drives.Host("c/tree/sub/ro.txt").c_str(), 0444), 0);
    }

    // The desktop takes over the window, so the pointer returned is borrowed. A fatal assertion
    // cannot be used in a function that returns a value, which is why each caller asserts on the
    // pointer again.
    SearchWindow* OpenWindow() {
        auto loaded = kit::TheResourceFile->ReadResourceAs<kit::View>(SearchDialogKey);
        auto* window = dynamic_cast<SearchWindow*>(app.AddWindowToDesktop(std::move(loaded)));
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Walks to the end; checks after every step that the newest path is focused and shown.
    void Walk(SearchWindow& w) {
        // The step limit turns a walk that does not end into a failure at the last check below
        // instead of a hanging test.
        for (int steps = 0; w.Walking() && steps < 100000; ++steps) {
            const std::int32_t before = w.FilesFound;
            w.SearchStep();
            if (w.FilesFound != before) {
                const FoundFileList& list = *w.FoundList;
                // A fatal failure here leaves this helper but not the test that called it.
                ASSERT_EQ(list.Range, w.FilesFound);
                ASSERT_EQ(list.FocusIndex, list.Range - 1);
                ASSERT_GE(list.FocusIndex, list.TopItem);
                ASSERT_LE(list.FocusIndex, list.LastVisible());
            }
        }
        EXPECT_FALSE(w.Walking());
    }

    Paths Found(const SearchWindow& w, std::string_view prefix) {
        Paths paths;
        for (std::int32_t i = 0; i < w.FoundList->Range; ++i) {
            std::string p = w.FoundList->ItemText(i);
            EXPECT_EQ(p.compare(0, prefix.size(), prefix), 0) << p;
            p.erase(0, prefix.size());
            std::replace(p.begin(), p.end(), '\\', '/');
            paths.push_back(p);
        }
        return paths;
    }

    // Host paths that begin with c/ appear on drive C:. The order of these members matters: the
    // pump is built from the clock and the presenter, and the application from the pump, and they
    // are destroyed in reverse.
    platform::dos::ScopedDriveMap drives{"C:=%T/c"};
    testing::ProgramTextsInstalled texts;
    testing::ScriptedMessageBoxes boxes;
    testing::BuiltResourcesInstalled resources;
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
    kit::Application app{pump};
};

// sub/deep/x gives sub/deep; a name without a slash gives an empty string, which stands for the
// start directory itself.
std::string Directory(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

TEST_F(Search, ListsWhatFindListsInPreOrderWithHiddenDotAndExtensionDirectories) {
    MakeTree();
    const std::string root = drives.Host("c/tree");
    struct Case {
        const char* mask;    // the search's mask
        const char* pattern; // find's -iname pattern for the same names
    };
    // The DOS mask *.* also matches names without a dot, such as readme, whereas find's *.* would
    // demand one; hence the plain * as its counterpart. The mask *.none checks that an empty
    // result is handled on both sides.
    for (const Case& c : {Case{"*.txt", "*.txt"}, Case{"*.*", "*"}, Case{"*.doc", "*.doc"},
                          Case{"a*.txt", "a*.txt"}, Case{"*.none", "*.none"}}) {
        SCOPED_TRACE(c.mask);
        SearchWindow* w = OpenWindow();
        ASSERT_NE(w, nullptr);
        w->SetCriteria(c.mask, "C:\\tree");
        Walk(*w);
        const Paths found = Found(*w, "C:\\tree\\");
        Paths sorted = found;
        std::sort(sorted.begin(), sorted.end());
        // cut removes the leading ./ that find puts before each path, and -type f leaves out
        // directories such as docs.txt.
        const Paths expected = Lines("cd '" + root + "' && find . -mindepth 1 -type f -iname '" +
                                     c.pattern + "' | cut -c3-");
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(w->FilesFound, static_cast<std::int32_t>(found.size()));
        // Every directory is searched, the start directory included.
        EXPECT_EQ(w->DirsSearched,
                  static_cast<std::int32_t>(Lines("find '" + root + "' -type d").size()));
        // Pre-order: a directory's own files come before any file of its subdirectories.
        std::map<std::string, std::size_t> lastOwn;
        // Later files overwrite earlier ones, so each directory ends up with the index of its last
        // own file.
        for (std::size_t i = 0; i < found.size(); ++i)
            lastOwn[Directory(found[i])] = i;
        for (std::size_t i = 0; i < found.size(); ++i)
            for (const auto& [dir, last] : lastOwn) {
                // The slash added to the directory name keeps sub from counting as the parent of a
                // sibling such as subway. For sub/deep/deeper/last.TXT, the entries for sub and
                // for the start directory apply, and its index must exceed both.
                const std::string d = Directory(found[i]);
                if (d.size() > dir.size() &&
                    (dir.empty() || d.compare(0, dir.size() + 1, dir + "/") == 0)) {
                    EXPECT_GT(i, last) << found[i] << " before the files of '" << dir << "'";
                }
            }
        EXPECT_EQ(drives.Services().OpenSearchCount(), 0u);
        // Each mask gets a window of its own, so counters and rows start from nothing.
        kit::Dispose(w);
    }
}

TEST_F(Search, ADirectoryThatCannotBeSearchedIsPassedOver) {
    MakeTree();
    // Makes the directory search of sub fail, so neither its files nor its subdirectories can be
    // learned.
    drives.Faults().AddRule({platform::dos::FaultOp::Find, "C:\\tree\\sub\\*.*", 5});
    SearchWindow* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    w->SetCriteria("*.txt", "C:\\tree");
    Walk(*w);
    const Paths found = Found(*w, "C:\\tree\\");
    // rfind with position 0 tests for a prefix: it counts the paths that start with sub/.
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const std::string& p) { return p.rfind("sub/", 0) == 0; }),
              0);
    EXPECT_NE(std::find(found.begin(), found.end(), ".git/objects/o1.txt"), found.end());
    // Ten directories; sub counts as searched, the two below it were never reached.
    EXPECT_EQ(w->DirsSearched, 8);
    EXPECT_EQ(drives.Services().OpenSearchCount(), 0u);
}

TEST_F(Search, FromADriveRootTheRootKeepsItsBackslash) {
    ASSERT_TRUE(drives.WriteHostFile("c/top.txt", "x"));
    ASSERT_TRUE(drives.WriteHostFile("c/in/low.txt", "x"));
    SearchWindow* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    SearchCriteriaRecord record;
    PutField(record.Mask, "*.txt");
    PutField(record.StartDir, "C:\\");
    // Here the criteria arrive through the dialog's record, not through SetCriteria, and the walk
    // starts from them just the same.
    EXPECT_EQ(w->TransferData(1, &record), 512u);
    EXPECT_EQ(w->StartDir, "C:\\");
    EXPECT_EQ(w->CriteriaText->DisplayText(), "Search Mask: *.txt\rStarting from: C:\\");
    Walk(*w);
    EXPECT_EQ(Found(*w, ""), (Paths{"C:/top.txt", "C:/in/low.txt"}));
    EXPECT_EQ(w->DirsSearched, 2);
    EXPECT_EQ(w->CountersText->DisplayText(), "Files found: 2\rDirs searched: 2");
}

TEST_F(Search, HostNamesAreShownInCodePage437AndTheOfferedStartIsTheHostsDirectory) {
    // The directory's first letter is C3 84 in UTF-8 and 8E in code page 437; the character in the
    // file name has no place in that code page and shows as a question mark.
    ASSERT_TRUE(drives.WriteHostFile("c/\xC3\x84rger/\xE6\x97\xA5.txt", "x"));
    ASSERT_EQ(kit::ChangeDir("C:\\\xC3\x84rger"), 0);
    std::string offered;
    kit::ModalDialogHook() = [&](kit::View&, void* record) -> std::uint16_t {
        offered = Field(static_cast<SearchCriteriaRecord*>(record)->StartDir);
        return kit::Cmd::Ok; // the offered directory left as it is
    };
    StartSearch();
    kit::ModalDialogHook() = nullptr;
    EXPECT_EQ(offered, "C:\\\x8Erger");
    ASSERT_FALSE(app.GetDesktop()->Children().empty());
    auto* w = dynamic_cast<SearchWindow*>(app.GetDesktop()->Children().front());
    ASSERT_NE(w, nullptr);
    // The record carried the 8E byte, yet the window holds the UTF-8 spelling, the one that names
    // the host directory.
    EXPECT_EQ(w->StartDir, "C:\\\xC3\x84rger");
    EXPECT_EQ(w->CriteriaText->DisplayText(), "Search Mask: *.*\rStarting from: C:\\\x8Erger");
    Walk(*w);
    EXPECT_EQ(Found(*w, ""), (Paths{"C:/\x8Erger/?.txt"}));
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(Search, StopEndsEveryOpenSearchKeepsThePathsAndCloseClosesTheWindow) {
    MakeTree();
    SearchWindow* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    w->SetCriteria("*.txt", "C:\\tree");
    // Into C:\tree\sub\deep\deeper: four levels, each with its directory search open.
    while (w->Walking() &&
           !(w->DirStack->Path == "C:\\tree\\sub\\deep\\deeper" && !w->DirStack->FirstCall))
        w->SearchStep();
    // The loop above also ends when the walk runs out; this makes sure it stopped at the deepest
    // directory instead.
    ASSERT_TRUE(w->Walking());
    // Without this lower bound, the zero expected after Stop could just mean that nothing had been
    // open.
    EXPECT_GE(drives.Services().OpenSearchCount(), 3u);
    const std::int32_t found = w->FilesFound, searched = w->DirsSearched;
    ASSERT_GT(found, 0);

    kit::Event stop = kit::Event::MakeCommand(StopSearchCommand, nullptr);
    w->HandleEvent(stop);
    // A cleared event shows that the window consumed the command.
    EXPECT_EQ(stop.What, kit::EvNothing);
    EXPECT_FALSE(w->Walking());
    EXPECT_EQ(drives.Services().OpenSearchCount(), 0u);
    EXPECT_EQ(w->FoundList->Range, found);
    EXPECT_EQ(w->DirsSearched, searched);
    ASSERT_NE(w->StopButton, nullptr);
    // The same button changes its role: once the walk is over, it closes the window instead of
    // stopping the search.
    EXPECT_EQ(w->StopButton->Title, "~C~lose");
    EXPECT_EQ(w->StopButton->Command, kit::Cmd::Close);
    EXPECT_TRUE(w->StopButton->Flags & kit::ButtonBroadcast);
    EXPECT_EQ(w->StopButton->Owner, w);
    w->SearchStep(); // the walk stays ended
    EXPECT_EQ(w->FilesFound, found);

    // Close broadcasts 4 to the window, which posts its own close.
    w->StopButton->Press();
    kit::Event event;
    app.GetEvent(event);
    ASSERT_EQ(event.What, kit::EvCommand);
    ASSERT_EQ(event.Command, kit::Cmd::Close);
    app.HandleEvent(event);
    app.GetEvent(event);
    // The window may be destroyed by now, so w is not touched; the desktop's children are tested
    // by type.
    for (kit::View* v : app.GetDesktop()->Children())
        EXPECT_EQ(dynamic_cast<SearchWindow*>(v), nullptr);
}

TEST_F(Search, AWindowReadBackHasItsControlsAndNoWalk) {
    // The window stays owned by this pointer and is not put on the desktop.
    auto loaded = kit::TheResourceFile->ReadResourceAs<kit::View>(SearchDialogKey);
    auto* w = dynamic_cast<SearchWindow*>(loaded.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(200), "File Search");
    ASSERT_NE(w->StopButton, nullptr);
    EXPECT_EQ(w->StopButton->Command, StopSearchCommand);
    ASSERT_NE(w->CriteriaText, nullptr);
    EXPECT_EQ(w->CriteriaText->Format(), "Search Mask: %s\rStarting from: %s");
    ASSERT_NE(w->CountersText, nullptr);
    EXPECT_EQ(w->CountersText->Format(), "Files found: %d\rDirs searched: %d");
    ASSERT_NE(w->FoundList, nullptr);
    // No criteria have been set, so there is no directory to walk and the idle call has nothing to
    // do.
    EXPECT_FALSE(w->Walking());
    EXPECT_FALSE(w->IdleWork());
}

TEST_F(Search, CommandSearchesTheDirectoryTypedAndReportsOneThatIsNotThere) {
    ASSERT_TRUE(drives.WriteHostFile("c/work/one.txt", "x"));
    ASSERT_TRUE(drives.WriteHostFile("c/plain", "x"));
    std::vector<std::string> offered;
    std::string answer;
    // Plays the user: notes what the dialog offered, then types over both fields. The answer is
    // captured by reference, so setting it before a StartSearch decides that run; while it is
    // empty, the dialog is cancelled.
    kit::ModalDialogHook() = [&](kit::View&, void* record) -> std::uint16_t {
        auto* r = static_cast<SearchCriteriaRecord*>(record);
        offered.push_back(Field(r->Mask) + " " + Field(r->StartDir));
        PutField(r->Mask, "*.TXT");
        PutField(r->StartDir, answer);
        return answer.empty() ? kit::Cmd::Cancel : kit::Cmd::Ok;
    };
    std::vector<std::string> reports;
    // Takes the place of the error box and keeps each report as code, operation and name,
    // separated by spaces.
    FileErrorHook = [&](std::int16_t code, std::uint16_t op, std::string_view name,
                        std::uint16_t) -> std::uint8_t {
        reports.push_back(std::to_string(code) + " " + std::to_string(op) + " " +
                          std::string(name));
        return FileAnswer::Ok;
    };
    auto searchWindows = [&] {
        int n = 0;
        for (kit::View* v : app.GetDesktop()->Children())
            n += dynamic_cast<SearchWindow*>(v) != nullptr;
        return n;
    };

    // Cancel: nothing.
    StartSearch();
    EXPECT_EQ(searchWindows(), 0);
    // Missing, a file, a directory missing on the way: reported, no window.
    for (const char* missing : {"C:\\NOWHERE", "C:\\plain", "C:\\NO\\WHERE"}) {
        answer = missing;
        StartSearch();
        EXPECT_EQ(searchWindows(), 0) << missing;
    }
    // One report for each of the three targets, and none from the cancelled run.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].substr(0, 4), "3 3 ");
    EXPECT_NE(reports[0].find("NOWHERE"), std::string::npos);
    EXPECT_EQ(reports[1].substr(0, 4), "3 3 ");
    EXPECT_EQ(reports[2].substr(0, 4), "3 3 ");

    // An existing directory, typed in another case: a window on its own spelling.
    answer = "c:\\WORK";
    StartSearch();
    // Fatal, because front() below needs at least one child.
    ASSERT_EQ(searchWindows(), 1);
    auto* w = dynamic_cast<SearchWindow*>(app.GetDesktop()->Children().front());
    ASSERT_NE(w, nullptr);
    // The start directory takes the host's spelling, while the mask stays as typed and still finds
    // one.txt in lower case.
    EXPECT_EQ(w->StartDir, "C:\\work");
    EXPECT_EQ(w->Mask, "*.TXT");
    // Drives the walk through the idle call, which returns true while there is more to do.
    while (w->IdleWork()) {
    }
    EXPECT_EQ(Found(*w, ""), (Paths{"C:/work/one.txt"}));
    EXPECT_EQ(reports.size(), 3u);
    // Without a tree window to ask, the current directory is offered, with the mask *.*.
    EXPECT_EQ(offered.front(), "*.* C:\\");
}

} // namespace
} // namespace norp
