// The copy engine on temporary drives: the failure and cancel matrix for copy and move,
// copies onto themselves, replacing, batches and pieces, and whole trees.
#include "copy_test_support.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/operations/copy_streams.h"
#include "kit/dos/dos_layer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace norp {
namespace {

namespace dos = platform::dos;
using testing::Pattern;

// Runs CopyFiles, CopyFileAs and CopyTree between directory nodes that lie over temporary host
// directories, then checks the files left, the questions asked and the progress phases seen. A
// test lays out files, takes a list from a node, queues the answers in errors.Answers, may add
// fault rules or a cancelling callback, and makes the call. The order matters: lists are taken
// after the files are in place, and recorded calls are cleared before a second run in the same
// test. What must hold throughout is that a failed or cancelled file leaves its source and any
// older target whole.
struct Call {
    std::int16_t code;
    std::uint16_t op;
    std::string name;
    std::uint16_t buttons;
    bool operator==(const Call&) const = default;
};

// Turns the recorded calls into a type with == and a printer, so that one comparison checks the
// number, order and contents of all questions.
std::vector<Call> CallsOf(const testing::ScriptedFileErrors& errors) {
    std::vector<Call> calls;
    for (const auto& c : errors.Calls)
        calls.push_back({c.Code, c.Op, c.Name, c.Buttons});
    return calls;
}

// Buttons are printed in hex; the stream is put back to decimal so that the code and op of the
// next call in a list are not printed in hex too.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "(" << c.code << ", " << c.op << ", " << c.name << ", " << std::hex << c.buttons
              << std::dec << ")";
}

// C:\SRC holds a.txt (5000 bytes) and b.txt; D:\DST holds an older a.txt.
class CopyEngineTest : public testing::CopyTestBase {
protected:
    // The files have to be on disk before the nodes and the list are taken from them. The count
    // check backs the tests that address a.txt as item 0 and b.txt as item 1.
    void SetUp() override {
        CopyTestBase::SetUp();
        ASSERT_TRUE(drives.File("c/SRC/a.txt", Pattern(5000, 'a')));
        ASSERT_TRUE(drives.File("c/SRC/b.txt", Pattern(3000, 'b')));
        ASSERT_TRUE(drives.File("d/DST/a.txt", "OLD"));
        src = Node('C', "SRC");
        dst = Node('D', "DST");
        ASSERT_TRUE(src && dst);
        list = Files(*src);
        ASSERT_EQ(list->Count(), 2);
    }
    // Plain pointers handed out by Node; this fixture does not delete them.
    DirectoryNode* src = nullptr;
    DirectoryNode* dst = nullptr;
    std::unique_ptr<FileItemList> list;
};

// One row of the matrix: what goes wrong, how the user answers, what the hook must have
// seen, and whether b.txt (the second file) still went through.
struct MatrixRow {
    // Names the row in the trace of a failed check.
    const char* what;
    // Runs after the files, answers and progress of the row are fresh and just before the copy, so
    // a fault rule added here meets only that copy.
    std::function<void(testing::CopyTestBase&)> arrange;
    int cancelAtCopyCall; // the ProgressCopy call that answers Cancel (0: none)
    // Taken in the order of the questions; each row queues as many as it expects in calls.
    std::deque<std::uint8_t> answers;
    std::vector<Call> calls;
    bool secondCopied;
    // False also demands that D:\DST\a.txt still reads OLD. This field and the next have defaults
    // and come last, so most rows leave them out.
    bool firstCopied = false;
    int cancelAtStartCall = 0; // the ProgressStart call that answers Cancel (0: none)
};

// The hook is expected to name the final target even where the fault hits a *.TMP file, since the
// replacement for an existing a.txt is written under a temporary name first.
const std::string A = "D:\\DST\\a.txt";
const std::string ASource = "C:\\SRC\\a.txt";
// The buttons of the replace question while another file follows; with a single file the tests
// expect YesNoCancel, without All.
constexpr std::uint16_t Ask = FileButtons::YesNoCancelAll;
// The buttons of a failure while another file follows: Ok gives up this file and goes on, Cancel
// ends the whole call.
constexpr std::uint16_t Fail = FileButtons::OkCancel;

// Builds the rows anew for each pass, so a row's answers are complete for both the copy and the
// move.
std::vector<MatrixRow> Matrix() {
    auto fault = [](dos::FaultOp op, std::string pattern, dos::Err e, std::uint64_t after) {
        // Captures by value, because the returned function runs after the call that made it has
        // ended and its parameters are gone.
        return [=](testing::CopyTestBase& t) { t.Fault(op, pattern, e, after); };
    };
    auto none = [](testing::CopyTestBase&) {};
    // Cancelling at write 1 stops a.txt, so neither file arrives; at write 2 a.txt is already in
    // place and only b.txt is lost. Cancelling at read 2 comes before any writing, so no question
    // is asked at all. In the disk-full rows the 5000 bytes of a.txt break off after 1000 in the
    // temporary file; the pattern *.TMP does not match b.txt, which is new and still goes through
    // after Ok.
    return {
        {"cancel at the first write", none, 1, {FileAnswer::Yes}, {{-2, 9, A, Ask}}, false},
        {"cancel at the second write", none, 2, {FileAnswer::Yes}, {{-2, 9, A, Ask}}, false, true},
        {"cancel while reading the second file", none, 0, {}, {}, false, false, 2},
        {"disk full after 1000 bytes",
         fault(dos::FaultOp::Write, "D:\\DST\\*.TMP", 39, 1000),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, 9, A, Ask}, {39, 1, A, Fail}},
         true},
        {"disk full, then Cancel",
         fault(dos::FaultOp::Write, "D:\\DST\\*.TMP", 39, 1000),
         0,
         {FileAnswer::Yes, FileAnswer::Cancel},
         {{-2, 9, A, Ask}, {39, 1, A, Fail}},
         false},
        {"the time stamp fails",
         fault(dos::FaultOp::SetTime, "D:\\DST\\*.TMP", 5, 0),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, 9, A, Ask}, {5, 1, A, Fail}},
         true},
        {"the close fails",
         fault(dos::FaultOp::Close, "D:\\DST\\*.TMP", 29, 0),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, 9, A, Ask}, {29, 1, A, Fail}},
         true},
        {"a read error",
         fault(dos::FaultOp::Read, ASource, 30, 100),
         0,
         {FileAnswer::Ok},
         {{30, 5, ASource, Fail}},
         true},
        {"a read error, then Cancel",
         fault(dos::FaultOp::Read, ASource, 30, 100),
         0,
         {FileAnswer::Cancel},
         {{30, 5, ASource, Fail}},
         false},
        {"the new second file cannot be made, then Cancel",
         fault(dos::FaultOp::Create, "D:\\DST\\b.txt", 5, 0),
         0,
         {FileAnswer::Yes, FileAnswer::Cancel},
         {{-2, 9, A, Ask}, {5, FileOp::Create, "D:\\DST\\b.txt", FileButtons::CancelRetry}},
         false,
         true},
        {"the replacement cannot take the name",
         fault(dos::FaultOp::Replace, A, 5, 0),
         0,
         {FileAnswer::Yes, FileAnswer::Ok},
         {{-2, 9, A, Ask}, {5, 1, A, Fail}},
         true},
    };
}

// Runs each row as a copy and as a move. The checks on the sources are what sets the two apart: a
// move may delete a source only when its own file has arrived.
TEST_F(CopyEngineTest, FailureAndCancelMatrixLosesNothing) {
    const std::string aSource = Pattern(5000, 'a'), bSource = Pattern(3000, 'b');
    for (bool moving : {false, true}) {
        for (const MatrixRow& row : Matrix()) {
            SCOPED_TRACE(std::string(moving ? "move: " : "copy: ") + row.what);
            // Fresh state for the row.
            drives.Map.Faults().ClearRules();
            // An earlier row may have left b.txt, which would raise a question this row does not
            // expect; removing an absent file does no harm.
            std::filesystem::remove(drives.Map.Host("d/DST/b.txt"));
            ASSERT_TRUE(drives.File("d/DST/a.txt", "OLD"));
            ASSERT_TRUE(drives.File("c/SRC/a.txt", aSource));
            ASSERT_TRUE(drives.File("c/SRC/b.txt", bSource));
            // Taken again because an earlier move may have deleted and this loop rewritten the
            // source files.
            list = Files(*src);
            errors.Calls.clear();
            errors.Answers = row.answers;
            // Drops the settings and callback of the row before; it has to precede the new
            // callback, which it would otherwise erase.
            progress = {};
            int copyCalls = 0;
            int startCalls = 0;
            // Returning true cancels. The counters are raised before the comparison, so the first
            // call is 1 and a row's 0 never matches. With cancelAtStartCall 2, the second
            // ProgressStart answers true and the first does not.
            progress.Callback = [&](std::uint8_t phase, void*) {
                if (phase == ProgressStart) return ++startCalls == row.cancelAtStartCall;
                return phase == ProgressCopy && ++copyCalls == row.cancelAtCopyCall;
            };
            row.arrange(*this);

            // The result is left unchecked here; the rows are judged by the questions and by what
            // is on disk.
            dst->CopyFiles(*list, moving, progress);

            EXPECT_EQ(CallsOf(errors), row.calls);
            EXPECT_EQ(TempFiles("d/DST"), 0) << "a partial file remains";
            if (row.firstCopied) {
                EXPECT_TRUE(Content("d/DST/a.txt") == aSource);
                // The source is gone after a move and still there after a copy.
                EXPECT_EQ(drives.HostExists("c/SRC/a.txt"), !moving);
            } else {
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of bytes.
                EXPECT_TRUE(Content("d/DST/a.txt") == "OLD") << "the replaced original changed";
                EXPECT_TRUE(Content("c/SRC/a.txt") == aSource)
                    << "the failed file's source is gone";
            }
            if (row.secondCopied) {
                EXPECT_TRUE(Content("d/DST/b.txt") == bSource);
                EXPECT_EQ(drives.HostExists("c/SRC/b.txt"), !moving);
            } else {
                // A new file has no older one to protect, yet a cancelled write must not leave a
                // shortened b.txt behind either.
                EXPECT_FALSE(drives.HostExists("d/DST/b.txt"));
                EXPECT_TRUE(Content("c/SRC/b.txt") == bSource);
            }
            ExpectIdle();
            // The copy buffers must be given back on the failing and cancelled paths as well, or
            // later rows would run with less memory.
            EXPECT_EQ(CopyMemory().Used(), 0u);
        }
    }
}

// One Yes is enough, since only a.txt exists in the target; b.txt is made without a question.
TEST_F(CopyEngineTest, ReplacesAfterYesAndStampsWithTheSourceTime) {
    errors.Answers = {FileAnswer::Yes};
    EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
    EXPECT_TRUE(Content("d/DST/a.txt") == Pattern(5000, 'a'));
    EXPECT_TRUE(Content("d/DST/b.txt") == Pattern(3000, 'b'));
    EXPECT_EQ(Time("D:\\DST\\a.txt"), Time("C:\\SRC\\a.txt"));
    EXPECT_EQ(TempFiles("d/DST"), 0);
    // Reading before writing: both files are read, then both written.
    EXPECT_EQ(phases, (std::vector<std::uint8_t>{ProgressStart, ProgressStart, ProgressCopy,
                                                 ProgressCopy}));
    ExpectIdle();
}

// All answers the ordinary replace question only. The read-only target raises a second question of
// its own, which needs its own Yes.
TEST_F(CopyEngineTest, ProtectedTargetIsAskedAboutAndKeepsItsAttributes) {
    ASSERT_EQ(kit::SetFileAttributes("D:\\DST\\a.txt", FileAttr::ReadOnly), 0);
    errors.Answers = {FileAnswer::All, FileAnswer::Yes};
    EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
    ASSERT_EQ(errors.Ops(),
              (std::vector<std::uint16_t>{FileOp::Overwrite, FileOp::OverwriteReadOnly}));
    EXPECT_EQ(errors.Calls[1].Buttons, FileButtons::YesNoCancelAll);
    EXPECT_TRUE(Content("d/DST/a.txt") == Pattern(5000, 'a'));
    // The mask leaves out the attribute bits that do not belong to Protection, so only the kept
    // read-only mark is compared.
    EXPECT_EQ(Attributes("D:\\DST\\a.txt") & FileAttr::Protection, FileAttr::ReadOnly);
    EXPECT_EQ(Time("D:\\DST\\a.txt"), Time("C:\\SRC\\a.txt"));
}

// Both questions are answered Yes before the replacing step fails, so the old content and the
// read-only mark must survive a failure this late. Ok then lets the move go on to b.txt, and the
// call as a whole returns true.
TEST_F(CopyEngineTest, AProtectedTargetThatCannotBeReplacedIsReportedAndStays) {
    ASSERT_EQ(kit::SetFileAttributes("D:\\DST\\a.txt", FileAttr::ReadOnly), 0);
    Fault(dos::FaultOp::Replace, A, 5);
    errors.Answers = {FileAnswer::Yes, FileAnswer::Yes, FileAnswer::Ok};
    EXPECT_TRUE(dst->CopyFiles(*list, true, progress));
    EXPECT_EQ(CallsOf(errors),
              (std::vector<Call>{
                  {-2, 9, A, Ask}, {-2, 12, A, Ask}, {5, FileOp::ClearAttributes, A, Fail}}));
    EXPECT_TRUE(Content("d/DST/a.txt") == "OLD");
    EXPECT_EQ(Attributes(A) & FileAttr::Protection, FileAttr::ReadOnly);
    EXPECT_TRUE(drives.HostExists("c/SRC/a.txt"));
    EXPECT_EQ(TempFiles("d/DST"), 0);
}

TEST_F(CopyEngineTest, ANewFileThatCouldNotBeMadeIsMadeOnRetry) {
    // The rule has to be spent by the first attempt, or Retry would meet the same failure again.
    Fault(dos::FaultOp::Create, "D:\\DST\\b.txt", 5, 0, 1);
    errors.Answers = {FileAnswer::Yes, FileAnswer::Retry};
    EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
    EXPECT_EQ(CallsOf(errors),
              (std::vector<Call>{{-2, 9, A, Ask},
                                 {5, FileOp::Create, "D:\\DST\\b.txt", FileButtons::CancelRetry}}));
    EXPECT_TRUE(Content("d/DST/b.txt") == Pattern(3000, 'b'));
    EXPECT_EQ(Time("D:\\DST\\b.txt"), Time("C:\\SRC\\b.txt"));
    EXPECT_EQ(TempFiles("d/DST"), 0);
    ExpectIdle();
}

// A directory cannot be replaced by a file, so there is no replace question, just a notice. No
// answer is queued: the hook falls back to Ok, which skips a.txt and moves b.txt.
TEST_F(CopyEngineTest, AnExistingDirectoryOfTheNameIsSkipped) {
    std::filesystem::remove(drives.Map.Host("d/DST/a.txt"));
    ASSERT_TRUE(drives.Dir("d/DST/a.txt"));
    EXPECT_TRUE(dst->CopyFiles(*list, true, progress));
    ASSERT_EQ(errors.Calls.size(), 1u);
    EXPECT_EQ(errors.Calls[0].Op, FileOp::ExistingSubdirectory);
    EXPECT_EQ(errors.Calls[0].Buttons, FileButtons::OkCancel);
    EXPECT_TRUE(std::filesystem::is_directory(drives.Map.Host("d/DST/a.txt")));
    EXPECT_TRUE(drives.HostExists("c/SRC/a.txt"));  // not moved
    EXPECT_FALSE(drives.HostExists("c/SRC/b.txt")); // moved
    EXPECT_TRUE(Content("d/DST/b.txt") == Pattern(3000, 'b'));
}

TEST_F(CopyEngineTest, OneFileOffersNoAllAndOkAfterAWriteErrorCancels) {
    // Only tagged items are copied, so a.txt is now the single file of the call.
    list->ItemAt(1)->tagged = false;
    Fault(dos::FaultOp::Write, "D:\\DST\\*.TMP", 39, 10);
    errors.Answers = {FileAnswer::Yes, FileAnswer::Ok};
    // With no further file to go on to, the failure offers Ok alone and the call returns false,
    // unlike the two-file rows.
    EXPECT_FALSE(dst->CopyFiles(*list, false, progress));
    EXPECT_EQ(CallsOf(errors), (std::vector<Call>{{-2, 9, A, FileButtons::YesNoCancel},
                                                  {39, 1, A, FileButtons::Ok}}));
    EXPECT_TRUE(Content("d/DST/a.txt") == "OLD");
}

// The copy itself succeeds and only deleting the source fails, so a.txt ends up on both drives.
// The hidden mark checks that a failed delete does not leave the source with altered attributes.
TEST_F(CopyEngineTest, AMovedSourceThatCannotBeDeletedIsReportedAndKeepsItsAttributes) {
    std::filesystem::remove(drives.Map.Host("d/DST/a.txt"));
    ASSERT_EQ(kit::SetFileAttributes("C:\\SRC\\a.txt", FileAttr::Hidden), 0);
    // Taken again so that the items are read after the attribute change.
    list = Files(*src);
    Fault(dos::FaultOp::Erase, ASource, 5);
    EXPECT_TRUE(dst->CopyFiles(*list, true, progress));
    ASSERT_EQ(CallsOf(errors), (std::vector<Call>{{5, FileOp::Delete, ASource, Fail}}));
    EXPECT_TRUE(Content("c/SRC/a.txt") == Pattern(5000, 'a'));
    EXPECT_EQ(Attributes(ASource) & FileAttr::Protection, FileAttr::Hidden);
    EXPECT_TRUE(Content("d/DST/a.txt") == Pattern(5000, 'a'));
    EXPECT_FALSE(drives.HostExists("c/SRC/b.txt"));
}

// Writing through the link would destroy the very file being read, so the pair is refused without
// a replace question.
TEST_F(CopyEngineTest, ATargetThatLinksToItsSourceIsNeverWrittenOver) {
    ASSERT_TRUE(drives.Dir("c/LINKS"));
    // The link text is resolved from c/LINKS, so ../SRC/a.txt leads to the source file itself.
    std::filesystem::create_symlink("../SRC/a.txt", drives.Map.Host("c/LINKS/a.txt"));
    DirectoryNode* links = Node('C', "LINKS");
    ASSERT_NE(links, nullptr);
    for (bool moving : {false, true}) {
        errors.Calls.clear();
        // The first pass leaves b.txt in the target and the second pass moves its source away;
        // both are set back so that a.txt is the only file to raise a call.
        std::filesystem::remove(drives.Map.Host("c/LINKS/b.txt"));
        ASSERT_TRUE(drives.File("c/SRC/b.txt", Pattern(3000, 'b')));
        list = Files(*src);
        EXPECT_TRUE(links->CopyFiles(*list, moving, progress));
        ASSERT_EQ(CallsOf(errors), (std::vector<Call>{{5, 4, ASource, Fail}}));
        EXPECT_TRUE(Content("c/SRC/a.txt") == Pattern(5000, 'a'));
        // The link must still be a link, not a regular file that has taken its place.
        EXPECT_TRUE(std::filesystem::is_symlink(drives.Map.Host("c/LINKS/a.txt")));
        EXPECT_EQ(TempFiles("c/LINKS"), 0);
    }
    EXPECT_TRUE(Content("c/LINKS/b.txt") == Pattern(3000, 'b'));
    ExpectIdle();
}

// Another program makes b.txt while ours is being written: the name is asked about as any
// existing target when ours takes it; Yes puts ours in its place, No keeps the other.
TEST_F(CopyEngineTest, ANameTakenWhileTheFileIsWrittenIsAskedAbout) {
    const std::string B = "D:\\DST\\b.txt";
    for (const std::uint8_t answer : {FileAnswer::Yes, FileAnswer::No}) {
        SCOPED_TRACE(answer == FileAnswer::Yes ? "Yes" : "No");
        std::filesystem::remove(drives.Map.Host("d/DST/b.txt"));
        list = Files(*src);
        list->ItemAt(0)->tagged = false; // b.txt alone
        errors.Calls.clear();
        errors.Answers = {answer};
        // The callback serves as a moment in the middle of the copy at which the other file
        // appears; it returns false, so nothing is cancelled.
        cancelAt = [&](std::uint8_t phase) {
            if (phase == ProgressCopy) drives.File("d/DST/b.txt", "theirs");
            return false;
        };
        // No is a decision and not a failure, so the result is true for both answers.
        EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
        EXPECT_EQ(CallsOf(errors), (std::vector<Call>{{-2, 9, B, FileButtons::YesNoCancel}}));
        EXPECT_TRUE(Content("d/DST/b.txt") ==
                    (answer == FileAnswer::Yes ? Pattern(3000, 'b') : std::string("theirs")));
        EXPECT_EQ(TempFiles("d/DST"), 0);
        ExpectIdle();
    }
}

// Into a directory that was empty, a name is known taken only once ours is written: the
// question comes then, as for any existing target, and nothing of either file is lost.
TEST_F(CopyEngineTest, ANameTakenInAnEmptyTargetDuringTheCopyIsAskedAbout) {
    for (const std::uint8_t answer : {FileAnswer::Yes, FileAnswer::No}) {
        SCOPED_TRACE(answer == FileAnswer::Yes ? "Yes" : "No");
        std::filesystem::remove_all(drives.Map.Host("d/NEW"));
        std::filesystem::create_directories(drives.Map.Host("d/NEW"));
        // Looked up after the directory is made again, so the node stands for the empty one.
        DirectoryNode* target = Node('D', "NEW");
        ASSERT_NE(target, nullptr);
        list = Files(*src);
        errors.Calls.clear();
        errors.Answers = {answer};
        int copies = 0;
        cancelAt = [&](std::uint8_t phase) {
            // Acts on the first ProgressCopy only. The other b.txt therefore appears while a.txt
            // is being handled, before b.txt has had its turn.
            if (phase == ProgressCopy && ++copies == 1) drives.File("d/NEW/b.txt", "theirs");
            return false;
        };
        EXPECT_TRUE(target->CopyFiles(*list, false, progress));
        EXPECT_EQ(CallsOf(errors),
                  (std::vector<Call>{{-2, 9, "D:\\NEW\\b.txt", FileButtons::YesNoCancel}}));
        EXPECT_TRUE(Content("d/NEW/a.txt") == Pattern(5000, 'a'));
        EXPECT_TRUE(Content("d/NEW/b.txt") ==
                    (answer == FileAnswer::Yes ? Pattern(3000, 'b') : std::string("theirs")));
        // Counts all names, not just *.TMP: a.txt and b.txt must be the only two.
        EXPECT_EQ(HostNames("d/NEW").size(), 2u) << "a temporary or unnamed file was left";
        ExpectIdle();
    }
}

// The node outlives its host directory. The missing target is reported once under its own path,
// and the empty phases show that no file was read for a copy that could not end well.
TEST_F(CopyEngineTest, TargetRemovedMeanwhileCopiesNothing) {
    std::filesystem::remove_all(drives.Map.Host("d/DST"));
    EXPECT_FALSE(dst->CopyFiles(*list, false, progress));
    EXPECT_EQ(CallsOf(errors), (std::vector<Call>{{3, 2, "D:\\DST", FileButtons::Ok}}));
    EXPECT_TRUE(phases.empty());
}

TEST_F(CopyEngineTest, BigFileGoesInPiecesWhenMemoryIsShort) {
    // Room for the reserve and three blocks of 61440 bytes: the 200000-byte file needs four.
    const std::string big = Pattern(200000, 'z');
    ASSERT_TRUE(drives.File("c/SRC/big.bin", big));
    list = Files(*src);
    // The half block is not enough for a fourth. 3.5 blocks are 215040 bytes, more than the file,
    // but the three whole ones hold 184320, so 15680 bytes are left for another round.
    CopyMemoryLimit = CopyReserveBytes + 3 * CopyBufferMax + CopyBufferMax / 2;
    errors.Answers = {FileAnswer::Yes};
    // Moving adds a condition: the source may go only after the last piece is in place.
    EXPECT_TRUE(dst->CopyFiles(*list, true, progress));
    EXPECT_TRUE(Content("d/DST/big.bin") == big);
    EXPECT_TRUE(Content("d/DST/a.txt") == Pattern(5000, 'a'));
    EXPECT_TRUE(Content("d/DST/b.txt") == Pattern(3000, 'b'));
    EXPECT_FALSE(drives.HostExists("c/SRC/big.bin"));
    EXPECT_EQ(TempFiles("d/DST"), 0);
    ExpectIdle();
}

TEST_F(CopyEngineTest, CancelBetweenPiecesLeavesNoPartialFileAndTheSource) {
    const std::string big = Pattern(200000, 'z');
    ASSERT_TRUE(drives.File("c/SRC/big.bin", big));
    list = Files(*src);
    // Leaves big.bin as the only tagged item, so that each ProgressStart belongs to it.
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->tagged = list->ItemAt(i)->name == "big.bin";
    // Two blocks hold 122880 bytes, so the 200000-byte file takes two rounds and the second
    // ProgressStart falls between them.
    CopyMemoryLimit = CopyReserveBytes + 2 * CopyBufferMax;
    int starts = 0;
    cancelAt = [&](std::uint8_t phase) { return phase == ProgressStart && ++starts == 2; };
    EXPECT_FALSE(dst->CopyFiles(*list, true, progress));
    // The first piece is already written when the cancel comes, so this checks that it is taken
    // away again.
    EXPECT_FALSE(drives.HostExists("d/DST/big.bin"));
    EXPECT_EQ(TempFiles("d/DST"), 0);
    EXPECT_TRUE(Content("c/SRC/big.bin") == big);
    ExpectIdle();
}

TEST_F(CopyEngineTest, NoRoomForABlockEndsAsOutOfMemory) {
    // The reserve can be met, but the 100 bytes beyond it cannot hold a.txt, so the call fails at
    // the first file, under the source's name.
    CopyMemoryLimit = CopyReserveBytes + 100;
    EXPECT_FALSE(dst->CopyFiles(*list, false, progress));
    EXPECT_EQ(CallsOf(errors), (std::vector<Call>{{8, 4, ASource, FileButtons::Ok}}));
    EXPECT_TRUE(Content("d/DST/a.txt") == "OLD");
    ExpectIdle();
}

// One byte short of the reserve, the call ends before it looks at a file: the report carries an
// empty name, where the test above names a source.
TEST_F(CopyEngineTest, TheReserveMissingEndsAtOnce) {
    CopyMemoryLimit = CopyReserveBytes - 1;
    EXPECT_FALSE(dst->CopyFiles(*list, false, progress));
    EXPECT_EQ(CallsOf(errors), (std::vector<Call>{{-2, 13, "", FileButtons::Ok}}));
    ExpectIdle();
}

TEST_F(CopyEngineTest, TwoHundredAndOneFilesAreWrittenInTwoBatches) {
    // Adding 1000 gives names f1000 to f1200, all of the same length.
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(drives.File("c/MANY/f" + std::to_string(1000 + i), "x"));
    DirectoryNode* many = Node('C', "MANY");
    ASSERT_NE(many, nullptr);
    auto files = Files(*many);
    EXPECT_TRUE(dst->CopyFiles(*files, false, progress));
    // A batch ends at 200 files, so 200 reads come before the first write, and the last file has a
    // read and a write of its own: 402 phases in all.
    std::vector<std::uint8_t> expected(200, ProgressStart);
    expected.insert(expected.end(), 200, ProgressCopy);
    expected.push_back(ProgressStart);
    expected.push_back(ProgressCopy);
    EXPECT_EQ(phases, expected);
    // The 201 copies and the a.txt that was there before.
    EXPECT_EQ(HostNames("d/DST").size(), 202u);
}

// With no data to write, the file still has to be made and given its time and attributes.
// Read-only is part of the test because it must not get in the way of setting the time.
TEST_F(CopyEngineTest, EmptyFileIsCreatedWithTheSourceAttributesAndTime) {
    ASSERT_TRUE(drives.File("c/SRC/empty", ""));
    ASSERT_EQ(kit::SetFileAttributes("C:\\SRC\\empty", FileAttr::Hidden | FileAttr::ReadOnly), 0);
    list = Files(*src);
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->tagged = list->ItemAt(i)->name == "empty";
    EXPECT_TRUE(dst->CopyFiles(*list, false, progress));
    EXPECT_TRUE(Content("d/DST/empty") == "");
    EXPECT_EQ(Attributes("D:\\DST\\empty") & FileAttr::Protection,
              FileAttr::Hidden | FileAttr::ReadOnly);
    EXPECT_EQ(Time("D:\\DST\\empty"), Time("C:\\SRC\\empty"));
}

// The result is false for the copy that goes through as well as for the refusal, so the test tells
// them apart by content and recorded calls.
TEST_F(CopyEngineTest, CopyFileAsTakesTheNewNameAndRefusesItself) {
    FileItem* a = list->ItemAt(0);
    EXPECT_FALSE(dst->CopyFileAs(*a, "renamed.txt", progress));
    EXPECT_TRUE(Content("d/DST/renamed.txt") == Pattern(5000, 'a'));
    ASSERT_EQ(phases.size(), 2u);
    // Onto itself under another spelling: refused, the file untouched.
    errors.Calls.clear();
    // A.TXT and a.txt name the same file on a DOS drive, so the copy would overwrite its own
    // source.
    EXPECT_FALSE(src->CopyFileAs(*a, "A.TXT", progress));
    EXPECT_EQ(CallsOf(errors), (std::vector<Call>{{5, 4, ASource, FileButtons::Ok}}));
    EXPECT_TRUE(Content("c/SRC/a.txt") == Pattern(5000, 'a'));
    EXPECT_EQ(TempFiles("c/SRC"), 0);
    ExpectIdle();
}

TEST_F(CopyEngineTest, CreatedFileIsNeverReplacedWithoutAskingEvenAfterAll) {
    // A case-sensitive source holds README and readme: the second lands on the first.
    ASSERT_TRUE(drives.File("c/CASE/README", "upper"));
    ASSERT_TRUE(drives.File("c/CASE/readme", "lower"));
    DirectoryNode* cased = Node('C', "CASE");
    ASSERT_NE(cased, nullptr);
    auto files = Files(*cased);
    ASSERT_EQ(files->Count(), 2);
    // Starts as if All had been answered already. The question must come nevertheless, because the
    // file in the way was made by this same call and replacing it would lose one of the two
    // sources.
    progress.ReplaceAll = true;
    errors.Answers = {FileAnswer::No};
    EXPECT_TRUE(dst->CopyFiles(*files, false, progress));
    ASSERT_EQ(errors.Ops(), (std::vector<std::uint16_t>{FileOp::Overwrite}));
    const auto names = HostNames("d/DST");
    // Either spelling may have been written first, so the test asks for one file under either
    // name.
    EXPECT_EQ(std::count(names.begin(), names.end(), "README") +
                  std::count(names.begin(), names.end(), "readme"),
              1);
    // After No, the content must be that of the item copied first, whichever the list put there.
    EXPECT_TRUE(Content("d/DST/" + files->ItemAt(0)->name) ==
                (files->ItemAt(0)->name == "README" ? "upper" : "lower"));
}

// C: and D: over the same host directory, E: over its SUB directory.
class AliasingCopyTest : public testing::CopyTestBase {
protected:
    // One host file is reachable as C:\SUB\x.txt, D:\SUB\x.txt and E:\x.txt, so comparing DOS
    // paths cannot reveal that source and target are the same.
    AliasingCopyTest() : CopyTestBase("C:=%T/c;D:=%T/c;E:=%T/c/SUB") {}
    void SetUp() override {
        CopyTestBase::SetUp();
        ASSERT_TRUE(drives.File("c/SUB/x.txt", "precious"));
        ASSERT_TRUE(drives.File("c/SUB/DEEP/y.txt", "deep"));
    }
};

TEST_F(AliasingCopyTest, FileOntoItselfThroughAnotherDriveIsRefusedBeforeOpening) {
    DirectoryNode* sub = Node('C', "SUB");
    ASSERT_NE(sub, nullptr);
    auto files = Files(*sub);
    DirectoryNode* alias = Node('E', "");
    DirectoryNode* aliasD = Node('D', "sub"); // another spelling too
    ASSERT_TRUE(alias && aliasD);
    for (DirectoryNode* target : {alias, aliasD}) {
        for (bool moving : {false, true}) {
            errors.Calls.clear();
            // Keeps the rule added next at index 0, where its counter is read below.
            drives.Map.Faults().ClearRules();
            // Any open of the source would fail loudly.
            Fault(dos::FaultOp::Open, "C:\\SUB\\x.txt", 5, 0, 0);
            EXPECT_TRUE(target->CopyFiles(*files, moving, progress));
            ASSERT_EQ(errors.Calls.size(), 1u);
            EXPECT_EQ(errors.Calls[0].Op, FileOp::CopyMoveMemory);
            EXPECT_EQ(errors.Calls[0].Code, 5);
            EXPECT_TRUE(Content("c/SUB/x.txt") == "precious");
            EXPECT_EQ(TempFiles("c/SUB"), 0);
            // The rule never fired, so the source was not even opened before the refusal.
            EXPECT_EQ(drives.Map.Faults().Rules()[0].fired, 0u);
        }
    }
    ExpectIdle();
}

// DEEP lies below the source, while the roots of E: and D:\SUB are the source itself through other
// drives. Copying into any of them would feed the tree its own output.
TEST_F(AliasingCopyTest, TreeIntoItselfOrBelowIsRefusedBeforeAnythingIsMade) {
    DirectoryNode* sub = Node('C', "SUB");
    ASSERT_NE(sub, nullptr);
    // Taken before the first attempt, so that a directory made and left by any of the six calls
    // shows up.
    const auto before = HostNames("c/SUB");
    for (DirectoryNode* target : {Node('C', "SUB/DEEP"), Node('E', ""), Node('D', "SUB")}) {
        ASSERT_NE(target, nullptr);
        for (bool moving : {false, true}) {
            errors.Calls.clear();
            EXPECT_FALSE(target->CopyTree(sub, moving, progress));
            ASSERT_EQ(errors.Calls.size(), 1u);
            EXPECT_EQ(errors.Calls[0].Op, FileOp::CopyMoveMemory);
            EXPECT_EQ(HostNames("c/SUB"), before);
            EXPECT_EQ(HostNames("c/SUB/DEEP"), (std::vector<std::string>{"y.txt"}));
        }
    }
    EXPECT_TRUE(phases.empty());
    ExpectIdle();
}

class CopyTreeTest : public testing::CopyTestBase {
protected:
    // OUT already has a ONE with a file in it, so the copy meets both a directory to merge into
    // and ones it has to make.
    void SetUp() override {
        CopyTestBase::SetUp();
        ASSERT_TRUE(drives.File("c/TREE/top.txt", "top"));
        ASSERT_TRUE(drives.File("c/TREE/ONE/one.txt", "one"));
        ASSERT_TRUE(drives.File("c/TREE/ONE/TWO/two.txt", "two"));
        ASSERT_TRUE(drives.File("c/TREE/.hidden/h.txt", "hidden"));
        ASSERT_TRUE(drives.File("d/OUT/ONE/old.txt", "old"));
    }
};

TEST_F(CopyTreeTest, CopiesEverythingAndMergesIntoExistingDirectories) {
    DirectoryNode* tree = Node('C', "TREE");
    DirectoryNode* out = Node('D', "OUT");
    ASSERT_TRUE(tree && out);
    // The contents of TREE go straight into OUT; no TREE directory is made there, which is why
    // top.txt is expected as d/OUT/top.txt.
    EXPECT_TRUE(out->CopyTree(tree, false, progress));
    EXPECT_TRUE(Content("d/OUT/top.txt") == "top");
    EXPECT_TRUE(Content("d/OUT/ONE/one.txt") == "one");
    EXPECT_TRUE(Content("d/OUT/ONE/old.txt") == "old");
    EXPECT_TRUE(Content("d/OUT/ONE/TWO/two.txt") == "two");
    EXPECT_TRUE(Content("d/OUT/.hidden/h.txt") == "hidden");
    EXPECT_TRUE(Content("c/TREE/ONE/TWO/two.txt") == "two");
    // D:\OUT\ONE existed before the copy, so the change inside it must be announced by its path
    // for views to learn of it.
    bool mergedNotice = false;
    for (const auto& n : notices.Notices)
        mergedNotice |= n.Command == CmdPathChanged && n.Path == "D:\\OUT\\ONE";
    EXPECT_TRUE(mergedNotice);
    ExpectIdle();
}

// A move deletes as it goes: top.txt has left the source although the call returns false. Only the
// unread file and the directories leading to it have to remain.
TEST_F(CopyTreeTest, MoveRemovesTheSourceOnlyWhenEverythingWentThrough) {
    DirectoryNode* tree = Node('C', "TREE");
    DirectoryNode* out = Node('D', "OUT");
    ASSERT_TRUE(tree && out);
    // The second-level file cannot be read: its directory and the tree above it stay.
    Fault(dos::FaultOp::Read, "C:\\TREE\\ONE\\TWO\\two.txt", 30, 0);
    errors.Answers = {FileAnswer::Ok};
    EXPECT_TRUE(out->CopyTree(tree, true, progress) == false);
    EXPECT_TRUE(Content("c/TREE/ONE/TWO/two.txt") == "two");
    EXPECT_FALSE(drives.HostExists("c/TREE/top.txt"));
    EXPECT_TRUE(Content("d/OUT/top.txt") == "top");
    EXPECT_TRUE(drives.HostExists("c/TREE"));
    EXPECT_EQ(TempFiles("d/OUT/ONE/TWO"), 0);
    ExpectIdle();

    // Again without the fault: everything moves and the source tree is gone.
    drives.Map.Faults().ClearRules();
    errors.Calls.clear();
    // Covers whatever replace questions the files of the first pass raise.
    errors.Answers = {FileAnswer::All};
    // TREE is looked up again instead of reusing the pointer from before the first move.
    EXPECT_TRUE(out->CopyTree(Node('C', "TREE"), true, progress));
    EXPECT_FALSE(drives.HostExists("c/TREE"));
    EXPECT_TRUE(Content("d/OUT/ONE/TWO/two.txt") == "two");
    ExpectIdle();
}

} // namespace
} // namespace norp

namespace norp {
namespace {

// A mount namespace of the test process's own, its mounts kept from the host's: what is
// mounted in it is seen by nobody else and goes with the process however it ends.
bool InOwnMountNamespace() {
    // The order matters: the private remount of / comes only after unshare has succeeded, as it
    // would otherwise change the host's own mounts. Being static, the attempt is made once per
    // process and its outcome, failure included, is kept.
    static const bool own = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

// A real full disk: a 1 MB tmpfs on a temporary directory of the test's own (only where the
// test may mount one, as root), unmounted and removed after the test.
class TmpfsMount {
protected:
    // Each step records what the destructor has to undo. The path stays empty until the directory
    // exists, and mounted stays false until the mount succeeds, so stopping halfway leaves nothing
    // behind.
    TmpfsMount() {
        std::string dir = (std::filesystem::temp_directory_path() / "norp-full-XXXXXX").string();
        // The namespace is checked first, so no directory is made where mounting is out of the
        // question. mkdtemp writes the final name over the X's in place, hence the modifiable
        // string.
        if (!InOwnMountNamespace() || ::mkdtemp(dir.data()) == nullptr) return;
        fullPath = dir;
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
    }
    ~TmpfsMount() {
        // Unmounting comes first, because a directory cannot be removed while something is mounted
        // on it. MNT_DETACH takes it out of the tree even if a file there is still open.
        if (mounted) ::umount2(fullPath.c_str(), MNT_DETACH);
        if (!fullPath.empty()) ::rmdir(fullPath.c_str());
    }
    std::string fullPath;
    bool mounted = false;
};

// D: on the full disk; the mount is made before the drives are mapped and outlives them.
class FullDiskTest : protected TmpfsMount, public testing::CopyTestBase {
protected:
    // Bases are built in the order they are listed, so mounted and fullPath are set by the time
    // this reads them. Without the mount, D: falls back to a temporary directory and the map stays
    // valid.
    FullDiskTest() : CopyTestBase("C:=%T/c;D:=" + (mounted ? fullPath : "%T/d")) {}
    void SetUp() override {
        // Skipping returns from SetUp before the base does its work, and the test body is not run.
        if (!mounted) GTEST_SKIP() << "needs root to mount a 1 MB tmpfs";
        CopyTestBase::SetUp();
    }
};

// The old 200 KiB and the new 900 KiB need 1100 KiB together and the disk has 1024, so the
// replacement fails partway. The new file alone would fit, so code that emptied the original first
// would not be caught by a disk error. The 4 KiB b.txt then needs the space of the abandoned
// temporary file back.
TEST_F(FullDiskTest, ReplacingOnAFullDiskKeepsTheOriginalWhole) {
    const std::string old = Pattern(200 * 1024, 'o');
    const std::string big = Pattern(900 * 1024, 'n');
    const std::string small = Pattern(4 * 1024, 's');
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move" : "copy");
        for (const auto& e : std::filesystem::directory_iterator(fullPath))
            std::filesystem::remove_all(e.path());
        {
            // The inner block closes the stream, so the old content is written out before the copy
            // begins.
            std::ofstream out(fullPath + "/a.txt", std::ios::binary);
            out << old;
        }
        ASSERT_TRUE(drives.File("c/SRC/a.txt", big));
        ASSERT_TRUE(drives.File("c/SRC/b.txt", small));
        // Drops the D: tree of the pass before, so that Node reads the refilled disk; the index
        // for D is 3.
        roots['D' - 'A'].reset();
        DirectoryNode* src = Node('C', "SRC");
        DirectoryNode* dst = Node('D', "");
        ASSERT_TRUE(src && dst);
        auto list = Files(*src);
        errors.Calls.clear();
        // Yes to replacing a.txt, then Ok to the disk-full error, which goes on to b.txt.
        errors.Answers = {FileAnswer::Yes, FileAnswer::Ok};
        dst->CopyFiles(*list, moving, progress);
        ASSERT_EQ(errors.Calls.size(), 2u);
        EXPECT_EQ(errors.Calls[1].Code, 39);
        EXPECT_EQ(errors.Calls[1].Op, FileOp::Write);
        EXPECT_EQ(errors.Calls[1].Buttons, FileButtons::OkCancel);
        // Read by its host path, because the disk is mounted outside the drive map's own temporary
        // directory.
        std::ifstream in(fullPath + "/a.txt", std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_TRUE(kept.str() == old) << "the replaced original changed";
        int temps = 0;
        for (const auto& e : std::filesystem::directory_iterator(fullPath))
            temps += e.path().extension() == ".TMP";
        EXPECT_EQ(temps, 0);
        // The big file never arrived, so even the move has to leave its source.
        EXPECT_TRUE(drives.HostExists("c/SRC/a.txt"));
        EXPECT_EQ(drives.HostExists("c/SRC/b.txt"), !moving);
        EXPECT_TRUE(std::filesystem::exists(fullPath + "/b.txt"));
        ExpectIdle();
    }
}

} // namespace
} // namespace norp
