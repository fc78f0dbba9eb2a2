// The user-level operations: confirmations by the confirmation options, the progress texts,
// the broadcasts before and after, refusals that start nothing, and what each operation
// leaves on the temporary drives.
#include "copy_test_support.h"

#include "filemanager/app/display_settings.h"
#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/text_helpers.h"
#include "filemanager/operations/file_operation.h"
#include "filemanager/resources/program_texts.h"
#include "filemanager/resources/string_table.h"
#include "kit/core/string_list.h"
#include "kit/dialogs/dialog_texts.h"
#include "kit/views/event.h"
#include "kit/views/operation_gate.h"

#include <algorithm>
#include <filesystem>

namespace norp {
namespace {

// One question as the hook received it. The defaulted comparison covers the id, the parameters and
// the options, so comparing a whole vector also catches an extra, missing or reordered question.
struct Asked {
    std::uint16_t id;
    std::vector<std::string> params;
    std::uint16_t options;
    bool operator==(const Asked&) const = default;
};

// Records the questions, broadcasts and directory notices; answers questions from a script.
class OperationTest : public testing::CopyTestBase {
protected:
    void SetUp() override {
        CopyTestBase::SetUp();
        int clash = -1;
        // Kit and program texts go into one list, which must be installed before an operation
        // opens its progress, because the captions the tests compare are taken from it.
        auto strings = BuildStringList(kit::KitTexts(), ProgramTexts(), clash);
        ASSERT_TRUE(strings);
        kit::InstallStringList(std::move(strings));
        // The confirmations are shared settings that a test may change, so TearDown puts this copy
        // back.
        saved = TheSettings().Confirmations;
        OperationMessageHook = [this](std::uint16_t id, std::span<const kit::FormatParam> params,
                                      std::uint16_t options) {
            // The parameters are copied into strings because the span only views the caller's
            // array, while the record is read after the operation has returned.
            Asked a{id, {}, options};
            for (const auto& p : params)
                a.params.emplace_back(p.Text());
            asked.push_back(a);
            // Yes stands in once the script is used up, so a test that sets no answers lets the
            // operation go ahead. Scripted answers are taken from the front, one for each
            // question.
            std::uint16_t answer = kit::Cmd::Yes;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        };
        // Broadcasts and directory notices share one log, so its order shows how they follow each
        // other. Command 4003 is stored as "b4003".
        OperationBroadcastHook = [this](std::uint16_t command, void*) {
            events.push_back("b" + std::to_string(command));
            return false;
        };
        EnableAllCommandHook = [this](bool on) { allEnabled = on; };
        // A null path is logged as "*", which keeps it apart from a notice that names one
        // directory.
        DirChangedProc = [this](kit::View*, const std::string* path) {
            events.push_back("changed " + (path ? *path : std::string("*")));
        };
        ASSERT_TRUE(drives.File("c/SRC/a.txt", "alpha"));
        ASSERT_TRUE(drives.File("c/SRC/b.txt", "beta"));
        ASSERT_TRUE(drives.File("c/SRC/SUB/s.txt", "sub"));
        ASSERT_TRUE(drives.Dir("d/DST"));
        src = Node('C', "SRC");
        dst = Node('D', "DST");
        ASSERT_TRUE(src && dst);
        // Both files come back tagged, so a test that leaves the tags alone works on two files.
        list = Files(*src);
    }
    void TearDown() override {
        // The hooks outlive the test and their lambdas hold this fixture's address, so they are
        // cleared before it is destroyed.
        OperationMessageHook = nullptr;
        OperationBroadcastHook = nullptr;
        EnableAllCommandHook = nullptr;
        DirChangedProc = nullptr;
        TheSettings().Confirmations = saved;
        // Checked after each test: a progress left open on a refused, cancelled or finished path
        // would still hold the gate.
        EXPECT_FALSE(kit::OperationGate::Active());
        CopyTestBase::TearDown();
    }
    // Untags the rest as well, which turns the two-file list into a single-file request. A name
    // that is not in the list leaves nothing tagged.
    void TagOnly(const char* name) {
        for (int i = 0; i < list->Count(); ++i)
            list->ItemAt(i)->tagged = list->ItemAt(i)->name == name;
    }

    ConfirmationFlags saved;
    std::vector<Asked> asked;
    std::deque<std::uint16_t> answers;
    std::vector<std::string> events;
    bool allEnabled = false;
    DirectoryNode* src = nullptr;
    DirectoryNode* dst = nullptr;
    // Owned here, while an operation gets a bare pointer. After replacing the list, a test has to
    // build a new operation.
    std::unique_ptr<FileItemList> list;
};

// The phases are driven by hand through CallProgress, so the captions can be read between one call
// and the next. Because moving is set, the copy phase says "Moving:".
TEST_F(OperationTest, ProgressCaptionsFollowThePhases) {
    FileOperation op(src, list.get(), nullptr);
    op.moving = true;
    op.OpenProgress(ProgressText::CopyingFiles);
    EXPECT_TRUE(kit::OperationGate::Active());
    // A freshly opened progress holds single blanks here, not empty strings.
    EXPECT_EQ(op.progress.FromText, " ");
    EXPECT_EQ(op.progress.Caption1, " ");
    op.progress.FromText = "C:\\SRC\\a.txt";
    op.progress.ToText = "D:\\DST\\a.txt";
    EXPECT_FALSE(CallProgress(ProgressStart, op.progress));
    EXPECT_EQ(op.progress.Caption1, "Reading:");
    EXPECT_EQ(op.progress.Caption2, "Target:");
    // The slot has to show the path assigned after OpenProgress; a pointer taken before that
    // assignment could be stale.
    EXPECT_STREQ(op.dialogData[2], "C:\\SRC\\a.txt");
    CallProgress(ProgressCopy, op.progress);
    EXPECT_EQ(op.progress.Caption1, "Moving:");
    EXPECT_EQ(op.progress.Caption2, "To:");
    CallProgress(ProgressDelete, op.progress);
    EXPECT_EQ(op.progress.Caption1, "Deleting"); // cut to eight characters
    EXPECT_EQ(op.progress.Caption2, "To:");
    // Stage 0 rewrites FromText in place, so "A:" becomes "Drive A:". Stage 1 puts Current and
    // Total into ToText instead.
    op.progress.FormatStage = 0;
    op.progress.FromText = "A:";
    CallProgress(ProgressFormat, op.progress);
    EXPECT_EQ(op.progress.FromText, "Drive A:");
    op.progress.FormatStage = 1;
    op.progress.Current = 3;
    op.progress.Total = 80;
    CallProgress(ProgressFormat, op.progress);
    EXPECT_EQ(op.progress.ToText, "Formating Track 3 of 80");
    op.CloseProgress();
    EXPECT_FALSE(kit::OperationGate::Active());
}

// The track line's text comes from the resource file: whatever conversions it holds, only the
// two numbers are put in, and nothing else is read.
TEST_F(OperationTest, TrackTextsFromTheResourceFileAreNeverPrintfFormats) {
    // A conversion without a number left gives 0 for %d and nothing for %s, so "%d %d %d %s"
    // becomes "3 80 0 " with its last blank kept. %n and %p stay as text and use up no number, so
    // the %d after them still gets 3. Width and zero padding work: %05d gives 00003.
    struct Case {
        const char* text;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{"Track %d of %d", "Track 3 of 80"},
                                           {"%s%s%s%s", ""},
                                           {"%d %d %d %s", "3 80 0 "},
                                           {"%n%p %d", "%n%p 3"},
                                           {"100%% %05d", "100% 00003"}}) {
        SCOPED_TRACE(c.text);
        // The change is made in a copy, so the program's own table keeps its text. SetUp installs
        // a fresh list for the next test.
        std::vector<kit::KitText> texts(ProgramTexts().begin(), ProgramTexts().end());
        for (kit::KitText& t : texts)
            if (t.Id == ProgressText::FormatingTrack) t.Text = c.text;
        int clash = -1;
        auto strings = BuildStringList(kit::KitTexts(), texts, clash);
        ASSERT_TRUE(strings);
        kit::InstallStringList(std::move(strings));
        FileOperation op(src, list.get(), nullptr);
        op.OpenProgress(ProgressText::FormattingDrive);
        op.progress.FormatStage = 1;
        op.progress.Current = 3;
        op.progress.Total = 80;
        CallProgress(ProgressFormat, op.progress);
        EXPECT_EQ(op.progress.ToText, c.line);
        op.CloseProgress();
    }
}

TEST_F(OperationTest, CopyFilesAsksByTheCountAndAnnouncesStartEndAndChanges) {
    FileOperation op(src, list.get(), nullptr);
    op.target = dst;
    op.moving = true;
    EXPECT_TRUE(op.CopyFiles());
    // Two tagged files give the question that names just the target directory; the file names are
    // not among its parameters.
    EXPECT_EQ(asked, (std::vector<Asked>{{11433, {"D:\\DST"}, 0x0303}}));
    EXPECT_TRUE(allEnabled);
    // The end broadcast comes before the directory notices, and the target is announced before the
    // source. The source is listed because a move empties it.
    EXPECT_EQ(events,
              (std::vector<std::string>{"b4003", "b4004", "changed D:\\DST", "changed C:\\SRC"}));
    EXPECT_TRUE(Content("d/DST/a.txt") == "alpha");
    EXPECT_FALSE(drives.HostExists("c/SRC/a.txt"));
    EXPECT_EQ(op.kind, OpCopyMove);
    ExpectIdle();
}

TEST_F(OperationTest, TheViewsListMayBeReadAgainWhileTheOperationRuns) {
    ASSERT_TRUE(drives.File("d/DST/a.txt", "old"));
    // The overwrite question comes while the operation runs; meanwhile the pane reads its
    // directory again and frees the items it had.
    FileErrorHook = [this](std::int16_t, std::uint16_t, std::string_view, std::uint16_t) {
        // The question is about a.txt, so b.txt is still to come when the items are freed. It can
        // arrive only if the operation took what it needs from the list beforehand.
        list->FreeAll();
        return FileAnswer::Yes;
    };
    FileOperation op(src, list.get(), nullptr);
    op.target = dst;
    op.moving = true;
    EXPECT_TRUE(op.CopyFiles());
    EXPECT_TRUE(Content("d/DST/a.txt") == "alpha");
    EXPECT_TRUE(Content("d/DST/b.txt") == "beta");
    EXPECT_FALSE(drives.HostExists("c/SRC/a.txt"));
    EXPECT_FALSE(drives.HostExists("c/SRC/b.txt"));
    ExpectIdle();
}

TEST_F(OperationTest, OneFileNamesBothPathsAndNoStartsNothing) {
    TagOnly("b.txt");
    FileOperation op(src, list.get(), nullptr);
    op.target = dst;
    // One scripted No, so the question below is where the operation ends. The kind stays OpNone,
    // whereas a copy that ran leaves OpCopyMove.
    answers = {kit::Cmd::No};
    EXPECT_FALSE(op.CopyFiles());
    EXPECT_EQ(asked, (std::vector<Asked>{{11430, {"C:\\SRC\\b.txt", "D:\\DST\\b.txt"}, 0x0303}}));
    EXPECT_FALSE(allEnabled);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(op.kind, OpNone);
    EXPECT_FALSE(drives.HostExists("d/DST/b.txt"));
}

TEST_F(OperationTest, WithoutTheConfirmationTheOverwriteQuestionIsStillAsked) {
    TheSettings().Confirmations.CopyMoveFiles = 0;
    ASSERT_TRUE(drives.File("d/DST/a.txt", "old"));
    // This No goes to the file error hook, not to the operation's own question. It skips a.txt
    // alone: b.txt is still copied and CopyFiles returns true.
    errors.Answers = {FileAnswer::No};
    FileOperation op(src, list.get(), nullptr);
    op.target = dst;
    EXPECT_TRUE(op.CopyFiles());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(errors.Ops(), (std::vector<std::uint16_t>{FileOp::Overwrite}));
    EXPECT_TRUE(Content("d/DST/a.txt") == "old");
    EXPECT_TRUE(Content("d/DST/b.txt") == "beta");
}

// All of these refusals come before the confirmation, which is why both the questions and the
// event log stay empty.
TEST_F(OperationTest, RefusalsStartNothing) {
    FileOperation same(src, list.get(), nullptr);
    same.target = src; // the same directory
    EXPECT_FALSE(same.CopyFiles());
    dst->Lock(); // busy
    FileOperation busy(src, list.get(), nullptr);
    busy.target = dst;
    EXPECT_FALSE(busy.CopyFiles());
    // Unlocked before the last case, so that the missing tags are the one reason left to refuse.
    dst->Unlock();
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->tagged = false;
    FileOperation none(src, list.get(), nullptr);
    none.target = dst;
    EXPECT_FALSE(none.CopyFiles());
    EXPECT_FALSE(none.DeleteFiles());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(OperationTest, CopyDirectoryGoesIntoANewSubdirectoryUnlessTheNamesMatch) {
    DirectoryNode* sub = Node('C', "SRC/SUB");
    ASSERT_NE(sub, nullptr);
    FileOperation op(sub, nullptr, nullptr);
    op.target = dst;
    EXPECT_TRUE(op.CopyDirectory(true));
    EXPECT_EQ(asked, (std::vector<Asked>{{11436, {"C:\\SRC\\SUB", "D:\\DST\\SUB"}, 0x0303}}));
    EXPECT_TRUE(Content("d/DST/SUB/s.txt") == "sub");

    // A target already named like the source takes the files itself.
    ASSERT_TRUE(drives.Dir("d/OTHER/SUB"));
    DirectoryNode* same = Node('D', "OTHER/SUB");
    ASSERT_NE(same, nullptr);
    FileOperation op2(sub, nullptr, nullptr);
    op2.target = same;
    op2.moving = true;
    // Cleared so that index 0 is the question of the second operation. Moving asks 11437 where
    // copying asked 11436.
    asked.clear();
    EXPECT_TRUE(op2.CopyDirectory(true));
    EXPECT_EQ(asked[0].id, 11437);
    // The file lands directly in OTHER\SUB, with no second SUB below it.
    EXPECT_TRUE(Content("d/OTHER/SUB/s.txt") == "sub");
    EXPECT_FALSE(drives.HostExists("c/SRC/SUB"));
    EXPECT_EQ(op2.source, src); // a moved directory leaves its parent as the source
    ExpectIdle();
}

TEST_F(OperationTest, CopyFileAsRefusesItsOwnPathAndAMissingDrive) {
    TagOnly("a.txt");
    FileItem& a = *list->ItemAt(0);
    FileOperation op(src, list.get(), nullptr);
    // The file's own path is refused silently, while the unknown drive Q: brings up a message
    // without parameters.
    EXPECT_FALSE(op.CopyFileAs(a, a.GetFullPath()));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(op.CopyFileAs(a, "Q:\\x.txt"));
    EXPECT_EQ(asked, (std::vector<Asked>{{11440, {}, 0x0401}}));
    EXPECT_TRUE(op.CopyFileAs(a, "D:\\DST\\copy.txt"));
    EXPECT_TRUE(Content("d/DST/copy.txt") == "alpha");
    // Even after a successful copy the enable hook has not been called with true, and target is
    // still null: the destination comes from the path argument alone.
    EXPECT_FALSE(allEnabled);
    EXPECT_EQ(op.target, nullptr);
}

TEST_F(OperationTest, CopyFileAsIntoAnExistingDirectoryKeepsTheFilesName) {
    TagOnly("a.txt");
    FileItem& a = *list->ItemAt(0);
    // A directory of the target drive, with and without its backslash, and a drive's root.
    const struct {
        const char* target;
        const char* arrives;
    } cases[] = {
        {"D:\\DST", "d/DST/a.txt"},
        {"D:\\DST\\", "d/DST/a.txt"},
        {"D:\\", "d/a.txt"},
        {"C:\\SRC\\SUB", "c/SRC/SUB/a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The first two cases arrive at the same path. Without this removal the second would meet
        // the first one's copy, and the check for no error calls could fail.
        std::filesystem::remove(drives.Map.Host(c.arrives));
        FileOperation op(src, list.get(), nullptr);
        EXPECT_TRUE(op.CopyFileAs(a, c.target));
        EXPECT_EQ(Content(c.arrives), "alpha");
        EXPECT_TRUE(errors.Calls.empty());
    }
    ExpectIdle();
}

TEST_F(OperationTest, AMoveThatStopsPartwayHasEveryListingReadAgain) {
    FileOperation op(src, nullptr, nullptr);
    op.target = dst;
    op.moving = true;
    // The second file cannot be opened: the move stops with the source half emptied.
    Fault(platform::dos::FaultOp::Open, "C:\\SRC\\b.txt", 5, 0, 0);
    errors.Answers = {FileAnswer::Cancel};
    // The result is true although the move was cancelled partway, so a caller cannot take it to
    // mean that all files were moved.
    EXPECT_TRUE(op.CopyDirectory(false));
    EXPECT_TRUE(drives.HostExists("c/SRC/b.txt"));
    EXPECT_FALSE(drives.HostExists("c/SRC/a.txt"));
    // The "*" entry is a notice with a null path. Only its presence is checked, not its place
    // among the other events.
    EXPECT_NE(std::find(events.begin(), events.end(), "changed *"), events.end());
}

TEST_F(OperationTest, QuestionsShowHostNamesInCodePage437) {
    ASSERT_TRUE(drives.File("c/SRC/\xC3\x84rger.txt", "x"));
    // Read again because the list from SetUp predates the new file. The tag is set by the UTF-8
    // host name, so the items keep that form and the code page byte 0x8E appears in the question.
    list = Files(*src);
    TagOnly("\xC3\x84rger.txt");
    // One No for each operation: the copy and then the delete both stop at their question, so the
    // file is still there for the second.
    answers = {kit::Cmd::No, kit::Cmd::No};
    FileOperation copy(src, list.get(), nullptr);
    copy.target = dst;
    EXPECT_FALSE(copy.CopyFiles());
    FileOperation remove(src, list.get(), nullptr);
    EXPECT_FALSE(remove.DeleteFiles());
    EXPECT_EQ(asked, (std::vector<Asked>{
                         {11430, {"C:\\SRC\\\x8Erger.txt", "D:\\DST\\\x8Erger.txt"}, 0x0303},
                         {11424, {"C:\\SRC\\\x8Erger.txt"}, 0x0303}}));
}

TEST_F(OperationTest, DeleteAsksByTheCountAndReturnsTheModelsResult) {
    TagOnly("a.txt");
    FileOperation one(src, list.get(), nullptr);
    EXPECT_TRUE(one.DeleteFiles());
    EXPECT_EQ(asked, (std::vector<Asked>{{11424, {"C:\\SRC\\a.txt"}, 0x0303}}));
    EXPECT_EQ(events, (std::vector<std::string>{"b4003", "b4004", "changed C:\\SRC"}));
    EXPECT_FALSE(drives.HostExists("c/SRC/a.txt"));

    list = Files(*src);
    ASSERT_TRUE(drives.File("c/SRC/c.txt", "c"));
    // With a.txt gone, c.txt brings the list back to two files, b.txt and c.txt, which is what
    // leads to the question for several.
    list = Files(*src);
    asked.clear();
    FileOperation several(src, list.get(), nullptr);
    EXPECT_TRUE(several.DeleteFiles());
    EXPECT_EQ(asked, (std::vector<Asked>{{11425, {}, 0x0303}}));
    EXPECT_TRUE(allEnabled);
}

TEST_F(OperationTest, DeleteDirectoryRefusesTheRootAndLeavesTheParent) {
    FileOperation root(Node('C', ""), nullptr, nullptr);
    // The hook would answer Yes here, yet the root is still refused: 20015 is a message, not a
    // choice.
    EXPECT_FALSE(root.DeleteDirectory());
    EXPECT_EQ(asked, (std::vector<Asked>{{20015, {}, 0x0401}}));
    EXPECT_TRUE(events.empty());

    asked.clear();
    FileOperation op(src, nullptr, nullptr);
    errors.Answers = {FileAnswer::Yes};
    EXPECT_TRUE(op.DeleteDirectory());
    EXPECT_EQ(asked, (std::vector<Asked>{{11439, {"C:\\SRC"}, 0x0303}}));
    EXPECT_FALSE(drives.HostExists("c/SRC"));
    // The operation's source directory no longer exists, so source has moved up to its parent,
    // here the root of C:.
    EXPECT_EQ(op.source, Node('C', ""));
    ExpectIdle();
}

} // namespace
} // namespace norp
