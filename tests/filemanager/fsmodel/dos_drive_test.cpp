// DOS drives: the factory, busy notices, root nodes, the path lookup that makes missing
// directories, the throttled media check and case-sensitive names.
#include "filemanager/fsmodel/dos_drive.h"

#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/progress_record.h"
#include "fsmodel_test_support.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

using Ops = std::vector<std::uint16_t>;

// Exercises drive records on four mapped drives and checks their locks, lookups, media checks and
// formatting against the recorded error questions and notices. The clock and formatter hooks are
// replaced by lambdas that capture test locals, so a test that sets one clears it at its end.
// Notice lists are compared whole, which is why the recorder is cleared between stages.
class DosDriveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error(); }
    // E: compares names with case, and A: is a diskette whose image file does not exist until the
    // media test writes it.
    testing::ModelDrives drives{"C:=%T/c;D:=%T/d;E:[case]=%T/e;A:[1440]=%T/a.img"};
    testing::ScriptedFileErrors errors;
    testing::NoticeRecorder notices;
};

TEST_F(DosDriveTest, EveryDriveRecordIsTheProgramsAndLivesOn) {
    for (kit::Drive* d : kit::TheDriveList())
        EXPECT_NE(dynamic_cast<DosDrive*>(d), nullptr) << d->text;
    DosDrive* c = drives.Drive('C');
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->startupDirectory, "C:\\");
    kit::RescanDrives();
    // The same address after a rescan matters because directory nodes hold raw pointers to their
    // drive.
    EXPECT_EQ(drives.Drive('C'), c);
}

TEST_F(DosDriveTest, BusyNoticesOnlyOnTheEdges) {
    DosDrive* c = drives.Drive('C');
    // The count goes 1, 2, 1, 0: only the steps from 0 to 1 and from 1 to 0 send a notice, and the
    // extra Unlock at 0 does nothing.
    c->Lock();
    c->Lock();
    c->Unlock();
    c->Unlock();
    c->Unlock();
    EXPECT_EQ(notices.Commands(), (Ops{CmdDriveBusy, CmdDriveFree}));
    EXPECT_EQ(notices.Notices[0].Info, c);
}

TEST_F(DosDriveTest, RootNodeIsNamedAfterTheDrive) {
    ASSERT_TRUE(drives.Dir("c/x"));
    auto root = drives.Root('C', MaskVisibleDirectories);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "C:");
    EXPECT_EQ(root->attributes, FileAttr::Directory | FileAttr::ReadOnly);
    EXPECT_EQ(root->kind, KindProgram);
    EXPECT_TRUE(root->hasSubdirectories);
    EXPECT_EQ(root->drive, drives.Drive('C'));
    EXPECT_EQ(root->attributeMask, MaskVisibleDirectories);
}

TEST_F(DosDriveTest, FindDirectoryAsksOnceForEveryMissingLevel) {
    ASSERT_TRUE(drives.Dir("c/A"));
    DosDrive* c = drives.Drive('C');
    std::unique_ptr<DirectoryNode> root;
    errors.Answers = {FileAnswer::No};
    // B and C are both missing, yet one question covers them, and it names the full path. The
    // refusal leaves root empty and the disk untouched.
    EXPECT_EQ(c->FindDirectory("C:\\A\\B\\C", root), nullptr);
    EXPECT_EQ(root, nullptr);
    EXPECT_FALSE(drives.HostExists("c/A/B"));
    EXPECT_EQ(errors.Ops(), (Ops{FileOp::CreateMissingDirectory}));
    EXPECT_EQ(errors.Calls[0].Name, "C:\\A\\B\\C");

    errors.Calls.clear();
    errors.Answers = {FileAnswer::Yes};
    // The returned node belongs to the tree that root now owns. The existing A keeps its disk
    // spelling while the created levels take theirs from the request, which gives C:\A\b\c.
    DirectoryNode* node = c->FindDirectory("c:\\a\\b\\c", root);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(errors.Ops(), (Ops{FileOp::CreateMissingDirectory}));
    EXPECT_EQ(node->GetPath(), "C:\\A\\b\\c");
    EXPECT_TRUE(drives.HostExists("c/A/b/c"));
    EXPECT_EQ(root->attributeMask, MaskAllDirectories);

    std::unique_ptr<DirectoryNode> again;
    DirectoryNode* top = c->FindDirectory("C:\\", again);
    EXPECT_NE(top, nullptr);
    EXPECT_EQ(top, again.get()) << "a root path gives the root itself";
}

TEST_F(DosDriveTest, MediaCheckRunsAtMostOnceIn19Ticks) {
    std::uint32_t now = 1000;
    ModelTickCount = [&now] { return now; };
    DosDrive* a = drives.Drive('A');
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->flags & (kit::DriveRemovable | kit::DriveChangeLine),
              kit::DriveRemovable | kit::DriveChangeLine);
    a->lastMediaCheck = now;
    // 1018 - 1000 is 18 ticks, one short; the next step to 1019 makes the check due and moves
    // lastMediaCheck there.
    now += 18;
    a->CheckMediaChange();
    EXPECT_EQ(a->lastMediaCheck, 1000u) << "not due yet";
    now += 1;
    a->CheckMediaChange();
    EXPECT_EQ(a->lastMediaCheck, 1019u);
    EXPECT_FALSE(drives.Drive('C')->CheckMediaChange()) << "a fixed disk takes no part";

    // A diskette put in: announced once the check is due, and not while the drive is busy.
    ASSERT_TRUE(drives.File("a.img", std::string(1474560, '\0')));
    notices.Notices.clear();
    now += 19;
    a->Lock();
    EXPECT_FALSE(a->CheckMediaChange());
    a->Unlock();
    notices.Notices.clear();
    // 1057 is 19 past the busy attempt at 1038, so the check is due whether or not that attempt
    // moved lastMediaCheck.
    now += 19;
    EXPECT_TRUE(a->CheckMediaChange());
    EXPECT_EQ(notices.Commands(), (Ops{CmdDriveReread}));
    EXPECT_EQ(notices.Notices[0].Info, a);
    ModelTickCount = nullptr;
}

TEST_F(DosDriveTest, FormatHoldsTheDriveBusyAndReportsTheFormattersError) {
    DosDrive* a = drives.Drive('A');
    // -1 is no drive number, so the 0 seen for A: proves that the hook ran.
    int seenDrive = -1, seenType = -1;
    bool seenVerify = false;
    FormatDisketteHook = [&](int drive, int type, bool verify, int, std::string_view,
                             ProgressRecord&) {
        seenDrive = drive;
        seenType = type;
        seenVerify = verify;
        EXPECT_TRUE(drives.Drive('A')->IsBusy());
        return 202;
    };
    ProgressRecord progress;
    // The hook's failure code does not keep the drive locked: it goes to the error hook under the
    // drive's name, and the drive is free again afterwards.
    a->Format(3, "LABEL", 4, progress);
    FormatDisketteHook = nullptr;
    EXPECT_EQ(seenDrive, 0);
    EXPECT_EQ(seenType, 4);
    EXPECT_TRUE(seenVerify);
    EXPECT_EQ(notices.Commands(), (Ops{CmdDriveBusy, CmdDriveFree}));
    ASSERT_EQ(errors.Calls.size(), 1u);
    EXPECT_EQ(errors.Calls[0].Code, 202);
    EXPECT_EQ(errors.Calls[0].Op, FileOp::Format);
    EXPECT_EQ(errors.Calls[0].Name, "A:");
    EXPECT_FALSE(a->IsBusy());
}

TEST_F(DosDriveTest, CaseSensitiveDriveComparesNamesExactly) {
    auto e = drives.Root('E');
    auto c = drives.Root('C');
    EXPECT_FALSE(e->SameName("ABC", "abc"));
    EXPECT_TRUE(c->SameName("ABC", "abc"));
}

} // namespace
} // namespace norp
