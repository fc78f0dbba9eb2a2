// Failure reports: the message each operation number gives with the codes and buttons its
// callers pass, the error-code rules, the answers, and the size of every box.
#include "app_test_support.h"
#include "filemanager/app/file_error.h"

#include <gtest/gtest.h>

#include <string>

namespace norp {
namespace {

using testing::ProgramTextsInstalled;
using testing::ScriptedMessageBoxes;

// Each test gets program texts and scripted message boxes of its own. A call to ShowFileError
// builds its message from an error code, an operation number and a name, and the box it would open
// is recorded in boxes.Shown with its text, options, bounds and help context. Replies holds the
// ending commands the boxes give back, which ShowFileError turns into a FileAnswer. The tests
// compare those records and answers, then follow ReportFileError through its replaceable hook. The
// last test leaves the scripted boxes out to see what a call returns when nothing can build a box.
class FileErrorTest : public ::testing::Test {
protected:
    ProgramTextsInstalled texts;
    ScriptedMessageBoxes boxes;
};

// The code picks the form of the message. In this table positive codes give "Error 5 (Access
// denied)", the operation's text and then the name; -2 gives the operation's text and then the
// name; -3 puts the name first, as in "C:\DATA\A.TXT is a system directory. Delete it anyway?".
struct OpCase {
    std::int16_t Code;
    std::uint16_t Op;
    std::uint16_t Buttons;
    // The whole text, with its leading \x03 byte. Where "Error" follows directly, the literal is
    // split in two, because E is a hex digit and "\x03Error" would be read as one longer escape. A
    // blank after \x03 ends the escape, so the short forms need no split.
    const char* Expected;
};

// The operation table with the codes and button sets of its callers.
constexpr const char* Name = "C:\\DATA\\A.TXT";
// clang-format off
const OpCase OpCases[] = {
    {5, FileOp::Create, FileButtons::Ok, "\x03" "Error 5 (Access denied). Unable to create  C:\\DATA\\A.TXT"},
    {39, FileOp::Create, FileButtons::CancelRetry, "\x03" "Error 39 (Insufficient disk space). Unable to create  C:\\DATA\\A.TXT"},
    {29, FileOp::Write, FileButtons::OkCancel, "\x03" "Error 29 (Write fault) writing to C:\\DATA\\A.TXT"},
    {3, FileOp::DestinationMissing, FileButtons::Ok, "\x03" "Error 3 (Path not found). Destination directory does not exist! -\x0d\x03 C:\\DATA\\A.TXT"},
    {5, FileOp::Open, FileButtons::OkCancelRetry, "\x03" "Error 5 (Access denied) trying to open C:\\DATA\\A.TXT"},
    {8, FileOp::CopyMoveMemory, FileButtons::Ok, "\x03" "Error 8 (Not enough memory). Unable to copy/move C:\\DATA\\A.TXT"},
    {30, FileOp::Read, FileButtons::OkCancel, "\x03" "Error 30 (Read fault) reading from C:\\DATA\\A.TXT"},
    {5, FileOp::Delete, FileButtons::CancelRetry, "\x03" "Error 5 (Access denied) trying to delete C:\\DATA\\A.TXT"},
    {5, FileOp::ClearAttributes, FileButtons::Ok, "\x03" "Error 5 (Access denied) trying to clear the attributes of C:\\DATA\\A.TXT"},
    {5, FileOp::SetAttributes, FileButtons::Ok, "\x03" "Error 5 (Access denied) trying to set the attributes of C:\\DATA\\A.TXT"},
    {-2, FileOp::Overwrite, FileButtons::YesNoCancelAll, "\x03 File already exists - overwrite C:\\DATA\\A.TXT"},
    {-2, FileOp::Overwrite, FileButtons::YesNoWarning, "\x03 File already exists - overwrite C:\\DATA\\A.TXT"},
    {-2, FileOp::OverwriteSystem, FileButtons::YesNoCancelAll, "\x03 Overwrite a system file - C:\\DATA\\A.TXT"},
    {-2, FileOp::OverwriteHidden, FileButtons::YesNoCancelAll, "\x03 Overwrite hidden file - C:\\DATA\\A.TXT"},
    {-2, FileOp::OverwriteReadOnly, FileButtons::YesNoCancelAll, "\x03 Overwrite read-only file - C:\\DATA\\A.TXT"},
    {-2, FileOp::NoMemory, FileButtons::Ok, "\x03 Not enough memory available for this operation! C:\\DATA\\A.TXT"},
    {5, FileOp::CreateSubdirectory, FileButtons::CancelRetry, "\x03" "Error 5 (Access denied) creating subdirectory - C:\\DATA\\A.TXT"},
    {-2, FileOp::DeleteRoot, FileButtons::Ok, "\x03 Cannot delete the root directory! C:\\DATA\\A.TXT"},
    {-2, FileOp::RenameRoot, FileButtons::Ok, "\x03 Cannot rename the root directory! C:\\DATA\\A.TXT"},
    {-3, FileOp::DeleteSystemDirectory, FileButtons::YesNo, "\x03 C:\\DATA\\A.TXT is a system directory. Delete it anyway?"},
    {-3, FileOp::DeleteHiddenDirectory, FileButtons::YesNo, "\x03 C:\\DATA\\A.TXT is a hidden directory. Delete it anyway?"},
    {-3, FileOp::DeleteReadOnlyDirectory, FileButtons::YesNo, "\x03 C:\\DATA\\A.TXT is a read-only directory. Delete it anyway?"},
    {-2, FileOp::DeleteSubdirectoryFiles, FileButtons::YesNoAll, "\x03 Delete files in sub-directory C:\\DATA\\A.TXT"},
    {17, FileOp::Rename, FileButtons::Ok, "\x03" "Error 17 (Not the same device) trying to rename C:\\DATA\\A.TXT"},
    {-3, FileOp::DeleteSystemFile, FileButtons::YesNoCancelAll, "\x03 C:\\DATA\\A.TXT is a system file - delete it anyway?"},
    {-3, FileOp::DeleteHiddenFile, FileButtons::YesNoCancelAll, "\x03 C:\\DATA\\A.TXT is a hidden file - delete it anyway?"},
    {-3, FileOp::DeleteReadOnlyFile, FileButtons::YesNoCancelAll, "\x03 C:\\DATA\\A.TXT is a read-only file - delete it anyway?"},
    {-3, FileOp::NameTakenByFile, FileButtons::Ok, "\x03 C:\\DATA\\A.TXT cannot be created because a file of the same name already exists."},
    {-3, FileOp::CreateMissingDirectory, FileButtons::YesNo, "\x03 C:\\DATA\\A.TXT directory does not exist. Create?"},
    {-2, FileOp::DeleteVolumeLabel, FileButtons::Ok, "\x03 Unable to delete the volume label of drive C:\\DATA\\A.TXT"},
    {-2, FileOp::SetVolumeLabel, FileButtons::Ok, "\x03 Unable to set the volume label of drive C:\\DATA\\A.TXT"},
    {-3, FileOp::CorruptFat, FileButtons::Ok, "\x03 C:\\DATA\\A.TXT has a corrupt File Allocation Table! Use a disk repair utility such as ScanDisk to correct it."},
    {202, FileOp::Format, FileButtons::Ok, "\x03" "Error 202 (Track 0 bad - Disk is unusable) formatting drive C:\\DATA\\A.TXT"},
    {2, FileOp::Execute, FileButtons::Ok, "\x03" "Error 2 (File not found) executing C:\\DATA\\A.TXT"},
    {-3, FileOp::SameName, FileButtons::Ok, "\x03 C:\\DATA\\A.TXT cannot be renamed using the same name!"},
    {-3, FileOp::ExistingSubdirectory, FileButtons::Ok, "\x03 C:\\DATA\\A.TXT is already an existing sub-directory name!"},
};
// clang-format on

TEST_F(FileErrorTest, EveryOperationShowsItsTextWithTheCallersButtons) {
    for (const OpCase& c : OpCases) {
        SCOPED_TRACE(::testing::Message() << "op " << c.Op << " code " << c.Code);
        // Emptied for each case, so that the count of one and index 0 below refer to this call
        // alone.
        boxes.Shown.clear();
        ShowFileError(c.Code, c.Op, Name, c.Buttons);
        // An ASSERT, because the lines below index Shown[0]. A failure here leaves the test
        // function, and the remaining rows are not run.
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text, c.Expected);
        // The caller's buttons must come through unchanged, with 0x30 added to them.
        EXPECT_EQ(boxes.Shown[0].Options, c.Buttons + 0x30);
        EXPECT_EQ(boxes.Shown[0].HelpContext, 0);
    }
}

// The edges of the code ranges: 207 still has a text of its own, while 208 is the first to take
// the text of -1 but keeps its own number. At the other end -32768 gives the short form without a
// number, like -4. Of the negative codes tried in these tables, only -3 puts the name before the
// text.
TEST_F(FileErrorTest, ErrorCodeRules) {
    struct Case {
        std::int16_t Code;
        std::uint16_t Op;
        const char* Expected;
    } cases[] = {
        // Code 0 is the error form with its own text.
        {0, FileOp::Open,
         "\x03"
         "Error 0 (No Error) trying to open X"},
        // -1: an error without a code of its own.
        {-1, FileOp::Open,
         "\x03"
         "Error -1 (Unknown error) trying to open X"},
        // Above 207 the text of -1, with the number the caller passed.
        {208, FileOp::Open,
         "\x03"
         "Error 208 (Unknown error) trying to open X"},
        {-32768 + 0, FileOp::Open,
         "\x03 "
         " trying to open X"},
        {32767, FileOp::Open,
         "\x03"
         "Error 32767 (Unknown error) trying to open X"},
        // Codes without a text of their own.
        {150, FileOp::Open,
         "\x03"
         "Error 150 (Undefined Error Code) trying to open X"},
        {105, FileOp::Open,
         "\x03"
         "Error 105 (Undefined Error Code) trying to open X"},
        {104, FileOp::Open,
         "\x03"
         "Error 104 (CD-ROM Drive door open) trying to open X"},
        {207, FileOp::Open,
         "\x03"
         "Error 207 (Invalid media type) trying to open X"},
        // An operation without a text leaves its part empty.
        {5, 99,
         "\x03"
         "Error 5 (Access denied) X"},
        {-2, 99, "\x03  X"},
        // Below -3: the short form, not swapped.
        {-4, FileOp::Overwrite, "\x03 File already exists - overwrite X"},
    };
    for (const Case& c : cases) {
        // The code alone identifies a failing case, as no two rows share one; a new row that
        // repeats a code would need its operation in the trace too.
        SCOPED_TRACE(c.Code);
        boxes.Shown.clear();
        ShowFileError(c.Code, c.Op, "X", FileButtons::Ok);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text, c.Expected);
    }
}

// Both forms in one run without clearing in between: the boxes are recorded in the order of the
// calls, so index 0 is the error form and index 1 the swapped one.
TEST_F(FileErrorTest, TheExamplesOfTheMessages) {
    ShowFileError(5, FileOp::Open, "C:\\DATA\\A.TXT", FileButtons::Ok);
    ShowFileError(-3, FileOp::DeleteSystemDirectory, "C:\\DOS", FileButtons::YesNo);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                   "Error 5 (Access denied) trying to open C:\\DATA\\A.TXT");
    EXPECT_EQ(boxes.Shown[1].Text, "\x03 C:\\DOS is a system directory. Delete it anyway?");
}

TEST_F(FileErrorTest, HostNamesAreShownInTheFontsCodePage) {
    // Both forms: the name's UTF-8 letters become their code page 437 bytes, what the code
    // page lacks a '?'.
    ShowFileError(5, FileOp::Open, "C:\\\xc3\x84RGER\\\xe6\x97\xa5.TXT", FileButtons::Ok);
    // The two bytes C3 BC are one letter, which becomes the single byte 81. In the call above, C3
    // 84 becomes 8E, and the three bytes E6 97 A5 give one '?', not three.
    ShowFileError(-3, FileOp::DeleteSystemFile, "C:\\M\xc3\xbcLL", FileButtons::YesNoCancelAll);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                   "Error 5 (Access denied) trying to open C:\\\x8eRGER\\?.TXT");
    EXPECT_EQ(boxes.Shown[1].Text, "\x03 C:\\M\x81LL is a system file - delete it anyway?");
}

// Five commands have an answer of their own. Help, 0 and 14 come back as Cancel, so an unexpected
// ending does not count as consent to the operation.
TEST_F(FileErrorTest, EndingCommandsBecomeAnswers) {
    struct Case {
        std::uint16_t Command;
        std::uint8_t Answer;
    } cases[] = {
        {EndCommand::Yes, FileAnswer::Yes},
        {EndCommand::No, FileAnswer::No},
        {EndCommand::Ok, FileAnswer::Ok},
        {EndCommand::All, FileAnswer::All},
        {EndCommand::Retry, FileAnswer::Retry},
        {EndCommand::Cancel, FileAnswer::Cancel},
        {EndCommand::Help, FileAnswer::Cancel},
        {0, FileAnswer::Cancel},
        {14, FileAnswer::Cancel},
    };
    for (const Case& c : cases) {
        // One reply for the one box that the next line opens. Shown is left to grow, since only
        // the answer is checked here.
        boxes.Replies = {c.Command};
        // The button set stays the same for every reply, so the answer is seen to depend on the
        // ending command alone.
        EXPECT_EQ(ShowFileError(-2, FileOp::Overwrite, "A", FileButtons::YesNoCancelAll), c.Answer)
            << c.Command;
    }
}

TEST_F(FileErrorTest, EveryBoxIsTheSameSizeAndCentred) {
    // A box from ShowMessage, to be compared with one from ShowFileError: the -4 is the number
    // that appears in the text, and 0x401 the options before 0x30 is added.
    ShowMessage(MessageText::ById(11421), {-4}, 0x401);
    ShowFileError(5, FileOp::Open, "A", FileButtons::CancelRetry);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    for (const auto& shown : boxes.Shown) {
        EXPECT_EQ(shown.Bounds, (MessageBounds{0, 0, 400, 160}));
        // The mask leaves the button bits out, as the two boxes are opened with different ones.
        EXPECT_EQ(shown.Options & 0x30, 0x30);
    }
    EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                   "Error -4 writing config file");
    EXPECT_EQ(boxes.Shown[0].Id, 11421);
    // 0x401 + 0x30 = 0x431.
    EXPECT_EQ(boxes.Shown[0].Options, 0x431);
}

TEST_F(FileErrorTest, TheHookStartsAsShowFileErrorAndCanBeReplaced) {
    boxes.Replies = {EndCommand::Retry};
    EXPECT_EQ(ReportFileError(5, FileOp::Create, "A", FileButtons::CancelRetry), FileAnswer::Retry);
    // This check comes before the hook is replaced, so leaving the test here cannot leave a
    // changed hook behind.
    ASSERT_EQ(boxes.Shown.size(), 1u);

    // The hook is a global that outlives the test, so its value is kept and put back below.
    FileErrorFunction saved = FileErrorHook;
    int calls = 0;
    // The function holds a reference to the local calls, so it must be out of the hook before this
    // test returns.
    FileErrorHook = [&](std::int16_t code, std::uint16_t op, std::string_view name,
                        std::uint16_t buttons) {
        ++calls;
        EXPECT_EQ(code, 39);
        EXPECT_EQ(op, FileOp::Write);
        EXPECT_EQ(name, "B");
        EXPECT_EQ(buttons, FileButtons::OkCancel);
        return FileAnswer::All;
    };
    // The replacement's All comes back as it is, and no box is opened.
    EXPECT_EQ(ReportFileError(39, FileOp::Write, "B", FileButtons::OkCancel), FileAnswer::All);
    EXPECT_EQ(calls, 1);
    // An empty hook is allowed: ReportFileError then still shows a box and returns its answer.
    FileErrorHook = nullptr;
    EXPECT_EQ(ReportFileError(5, FileOp::Create, "A", FileButtons::Ok), FileAnswer::Ok);
    FileErrorHook = saved;
    // Two boxes from three reports: the first call and the one with the empty hook. The replaced
    // call added none.
    EXPECT_EQ(boxes.Shown.size(), 2u);
}

// A plain TEST rather than the fixture, because the fixture's scripted boxes would supply the
// builder that has to be absent here. The texts are still installed.
TEST(FileErrorWithoutBoxes, NoBuilderMeansCancel) {
    ProgramTextsInstalled texts;
    // The precondition of both calls below; a builder left installed by an earlier test stops this
    // one here.
    ASSERT_FALSE(MessageBoxInRectHook);
    EXPECT_EQ(ShowFileError(-2, FileOp::Overwrite, "A", FileButtons::YesNo), FileAnswer::Cancel);
    // ShowMessage returns the ending command itself, while ShowFileError above returns a
    // FileAnswer, so the two Cancel values come from different sets.
    EXPECT_EQ(ShowMessage(MessageText::Of("x"), {}, 0x401), EndCommand::Cancel);
}

} // namespace
} // namespace norp
