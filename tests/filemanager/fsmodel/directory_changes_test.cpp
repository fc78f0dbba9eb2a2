// Directory nodes changing the disk: deleting with protection questions, tree deletes,
// renames, new directories, attributes and times, streams and the drop tests.
#include "filemanager/app/file_error.h"
#include "filemanager/fsmodel/change_notify.h"
#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/progress_record.h"
#include "fsmodel_test_support.h"
#include "kit/dos/dos_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace norp {
namespace {

namespace dos = platform::dos;
using testing::Child;
using testing::ChildNames;
using Names = std::vector<std::string>;
using Ops = std::vector<std::uint16_t>;

// Shared ground for the tests that change the disk. Each test gets its own mapped drives, a script
// of answers in errors that the code under test uses up as it asks, a record of every notice, and
// one ProgressRecord. The usual order is to build the host files first and call Node afterwards,
// because Node reads the directories from the disk.
class ChangesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error(); }
    // The node of a directory below C:'s root, read level by level.
    DirectoryNode* Node(std::string_view path) {
        // The root is built on the first call and kept, so nodes returned earlier stay valid
        // across later calls. A test that rebuilds its files must reset root first. An empty path
        // returns the root itself without reading it.
        if (!root) root = drives.Root('C', MaskVisibleDirectories);
        DirectoryNode* node = root.get();
        std::string rest(path);
        while (!rest.empty()) {
            const std::size_t sep = rest.find('/');
            // The parent has to be read before FindChild can see the child. The node returned at
            // the end is not read itself, so a caller that needs its children calls Rescan on it.
            node->Rescan(true, false);
            node = node->FindChild(rest.substr(0, sep));
            if (node == nullptr) return nullptr;
            // For "d/e" the first pass looks up "d" and leaves "e". The second finds no separator,
            // so substr takes the whole rest and the loop ends.
            rest = sep == std::string::npos ? "" : rest.substr(sep + 1);
        }
        return node;
    }
    std::uint8_t Attributes(const std::string& dosPath) {
        // If the call fails without writing attr, 0xFF comes back. Masked with 7 that gives 7,
        // which equals none of the single protection bits the tests compare with.
        std::uint8_t attr = 0xFF;
        kit::GetFileAttributes(dosPath, attr);
        // An error from this probe must not linger and be taken for one of the code under test.
        kit::ClearDosError();
        return attr;
    }
    void SetAttr(const std::string& dosPath, std::uint8_t attr) {
        // A fatal assertion in a helper only leaves the helper: the test is marked as failed but
        // carries on.
        ASSERT_EQ(kit::SetFileAttributes(dosPath, attr), 0) << dosPath;
    }
    std::string Content(std::string_view relative) {
        std::ifstream in(drives.Map.Host(relative));
        std::stringstream s;
        // A file that can't be opened inserts nothing, so a missing file reads as an empty string,
        // the same as an empty file.
        s << in.rdbuf();
        return s.str();
    }
    void Fault(dos::FaultOp op, std::string pattern, dos::Err error, unsigned times = 0) {
        dos::FaultRule rule;
        rule.op = op;
        rule.pattern = std::move(pattern);
        rule.error = error;
        // Tests pass 1 where a later attempt must succeed, as when a removal is retried.
        rule.times = times;
        drives.Map.Faults().AddRule(rule);
    }

    // The drives and recorders are declared before root, and members are destroyed in reverse
    // order, so the nodes go away while these still exist.
    testing::ModelDrives drives;
    testing::ScriptedFileErrors errors;
    testing::NoticeRecorder notices;
    std::unique_ptr<DirectoryNode> root;
    // Holds answers that outlast a single question: All sets DeleteProtectedAll here, and the
    // files that follow are not asked about.
    ProgressRecord progress;
};

// a.txt plain, b.txt read-only, c.txt hidden, d.txt system, in C:\d.
class DeleteFilesTest : public ChangesTest {
protected:
    void SetUp() override {
        ChangesTest::SetUp();
        for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"})
            ASSERT_TRUE(drives.File(std::string("c/d/") + n));
        // The protection is set before the directory is listed, so the list is read from files
        // that already have it. a.txt stays unprotected, as the file that must raise no question.
        SetAttr("C:\\d\\b.txt", FileAttr::ReadOnly);
        SetAttr("C:\\d\\c.txt", FileAttr::Hidden);
        SetAttr("C:\\d\\d.txt", FileAttr::System);
        dir = Node("d");
        ASSERT_NE(dir, nullptr);
        // AllFilesMask is what brings in the hidden and system files; the count of 4 checks that
        // none was left out.
        auto read = dir->ListFiles("*.*", AllFilesMask);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->Count(), 4);
        // In name order, so the questions come in a known order.
        list = std::make_unique<FileItemList>(8, 8, SortByName, false);
        // AtDelete(0) takes the first item out of the source list, so Count drops by one each
        // round until the loop ends. The released pointer goes straight into a new unique_ptr, and
        // the sorted list owns the item from then on. Afterwards index 0 is a.txt and index 3 is
        // d.txt.
        while (read->Count() > 0)
            list->Add(
                std::unique_ptr<FileItem>(static_cast<FileItem*>(read->AtDelete(0).release())));
    }
    bool Exists(const char* name) { return drives.HostExists(std::string("c/d/") + name); }
    // Borrowed from the tree under root, while list owns its items.
    DirectoryNode* dir = nullptr;
    std::unique_ptr<FileItemList> list;
};

TEST_F(DeleteFilesTest, ProtectedFilesAnsweredNoStay) {
    // One answer for each protected file in name order: b.txt No, c.txt Yes, d.txt Yes. The
    // unprotected a.txt uses none, so an extra question for it would shift all the answers.
    errors.Answers = {FileAnswer::No, FileAnswer::Yes, FileAnswer::Yes};
    EXPECT_TRUE(dir->DeleteFiles(*list, progress));
    EXPECT_EQ(errors.Ops(), (Ops{FileOp::DeleteReadOnlyFile, FileOp::DeleteHiddenFile,
                                 FileOp::DeleteSystemFile}));
    EXPECT_EQ(errors.Calls[0].Code, FileErrorCode::NameFirst);
    EXPECT_EQ(errors.Calls[0].Buttons, FileButtons::YesNoCancelAll);
    EXPECT_EQ(errors.Calls[0].Name, "C:\\d\\b.txt");
    EXPECT_TRUE(Exists("b.txt"));
    EXPECT_EQ(Attributes("C:\\d\\b.txt") & FileAttr::ReadOnly, FileAttr::ReadOnly);
    EXPECT_FALSE(Exists("a.txt") || Exists("c.txt") || Exists("d.txt"));
    // A refused file loses its tag. A deleted one stays in the list with its name and is only
    // marked, so the indexes don't move during the work.
    EXPECT_FALSE(list->ItemAt(1)->tagged);
    EXPECT_TRUE(list->ItemAt(0)->deleted);
    EXPECT_EQ(list->ItemAt(0)->name, "a.txt");
}

TEST_F(DeleteFilesTest, AllAsksOnceAndDeletesEveryFile) {
    // A single answer must do for three protected files; a second question would make the call
    // count 2.
    errors.Answers = {FileAnswer::All};
    EXPECT_TRUE(dir->DeleteFiles(*list, progress));
    EXPECT_EQ(errors.Calls.size(), 1u);
    EXPECT_TRUE(progress.DeleteProtectedAll);
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"})
        EXPECT_FALSE(Exists(n)) << n;
}

TEST_F(DeleteFilesTest, CancelLeavesEveryFileAndAttributeAsItWas) {
    // Cancel comes at c.txt, yet even a.txt, which is first and unprotected, survives. All the
    // questions are therefore settled before the first file is erased, and the Yes for b.txt
    // leaves no change behind.
    errors.Answers = {FileAnswer::Yes, FileAnswer::Cancel};
    EXPECT_FALSE(dir->DeleteFiles(*list, progress));
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"})
        EXPECT_TRUE(Exists(n)) << n;
    // The mask 7 keeps the read-only, hidden and system bits, so an archive bit set when the file
    // was written doesn't disturb the comparison.
    EXPECT_EQ(Attributes("C:\\d\\b.txt") & 7, FileAttr::ReadOnly);
    EXPECT_EQ(Attributes("C:\\d\\c.txt") & 7, FileAttr::Hidden);
}

TEST_F(DeleteFilesTest, CancelInTheProgressDialogKeepsTheAgreedProtection) {
    errors.Answers = {FileAnswer::All};
    int calls = 0;
    progress.Callback = [&](std::uint8_t phase, void*) {
        EXPECT_EQ(phase, ProgressDelete);
        // Returning true cancels. The callback runs before each file is erased: call 1 lets a.txt
        // go, call 2 stops with b.txt named in FromText but still on the disk.
        return ++calls == 2; // cancelled before b.txt
    };
    EXPECT_FALSE(dir->DeleteFiles(*list, progress));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_TRUE(Exists("b.txt"));
    EXPECT_EQ(progress.FromText, "C:\\d\\b.txt");
    EXPECT_EQ(Attributes("C:\\d\\b.txt") & 7, FileAttr::ReadOnly);
}

TEST_F(DeleteFilesTest, FailedDeleteRestoresProtectionAndGoesOn) {
    Fault(dos::FaultOp::Erase, "C:\\d\\b.txt", dos::ErrCode::SharingViolation);
    // All answers the protection question, Ok the report of the failed erase. Ok lets the run go
    // on to c.txt, and the result is still true although b.txt stayed.
    errors.Answers = {FileAnswer::All, FileAnswer::Ok};
    EXPECT_TRUE(dir->DeleteFiles(*list, progress));
    ASSERT_EQ(errors.Calls.size(), 2u);
    EXPECT_EQ(errors.Calls[1].Code, dos::ErrCode::SharingViolation);
    EXPECT_EQ(errors.Calls[1].Op, FileOp::Delete);
    EXPECT_EQ(errors.Calls[1].Buttons, FileButtons::OkCancel);
    EXPECT_TRUE(Exists("b.txt"));
    EXPECT_EQ(Attributes("C:\\d\\b.txt") & 7, FileAttr::ReadOnly);
    EXPECT_FALSE(Exists("c.txt"));
}

TEST_F(DeleteFilesTest, NothingTaggedAsksNothing) {
    // The items start out tagged, so one toggle clears each. With nothing to do the result is
    // false, the same as after a cancel, but without a question.
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->ToggleTag();
    EXPECT_FALSE(dir->DeleteFiles(*list, progress));
    EXPECT_TRUE(errors.Calls.empty());
}

TEST_F(ChangesTest, TreeDeleteWalksHiddenAndDotSubdirectoriesWhateverTheViewShows) {
    for (const char* d : {"c/t/.git/objects", "c/t/Hid", "c/t/src"})
        ASSERT_TRUE(drives.Dir(d));
    for (const char* f : {"c/t/.git/objects/x", "c/t/Hid/y", "c/t/src/z", "c/t/top.txt"})
        ASSERT_TRUE(drives.File(f));
    SetAttr("C:\\t\\Hid", FileAttr::Hidden);
    SetAttr("C:\\t\\src\\z", FileAttr::ReadOnly);
    DirectoryNode* t = Node("t");
    ASSERT_NE(t, nullptr);
    // DeleteTree is called on the parent with the child as argument, so t must hang directly below
    // root.
    ASSERT_TRUE(t->parent->IsRoot());
    t->Rescan(true, false);
    EXPECT_EQ(ChildNames(*t), (Names{"src"})) << "the view's mask leaves hidden ones out";

    // .git: op 20, then op 18 (a dot name is hidden); its objects: op 20 answered All; Hid:
    // op 18; z: op 24.
    errors.Answers = {FileAnswer::Yes, FileAnswer::Yes, FileAnswer::All, FileAnswer::Yes,
                      FileAnswer::Yes};
    // The test holds a lock of its own during the walk. After Unlock busyCount must be 0, which
    // shows that the walk gives back whatever it took.
    root->Lock();
    EXPECT_TRUE(root->DeleteTree(t, progress));
    root->Unlock();
    EXPECT_FALSE(drives.HostExists("c/t"));
    // All for .git\objects also covers the later subdirectories Hid and src, so question 20 does
    // not come again. It does not cover other kinds: Hid still asks as a hidden directory and z as
    // a read-only file.
    EXPECT_EQ(errors.Ops(), (Ops{FileOp::DeleteSubdirectoryFiles, FileOp::DeleteHiddenDirectory,
                                 FileOp::DeleteSubdirectoryFiles, FileOp::DeleteHiddenDirectory,
                                 FileOp::DeleteReadOnlyFile}));
    EXPECT_EQ(errors.Calls[0].Name, "C:\\t\\.git");
    EXPECT_EQ(root->busyCount, 0);
    EXPECT_EQ(root->FindChild("t"), nullptr);
    ASSERT_FALSE(notices.Notices.empty());
    EXPECT_EQ(notices.Notices.back().Command, CmdDirectoryRemoved);
    EXPECT_EQ(notices.Notices.back().Path, "C:\\t");
}

TEST_F(ChangesTest, RefusedTreeDeleteLeavesNoBusyMarksAndTheProtectionBack) {
    ASSERT_TRUE(drives.Dir("c/t/sub"));
    ASSERT_TRUE(drives.File("c/t/sub/f"));
    SetAttr("C:\\t", FileAttr::ReadOnly);
    DirectoryNode* t = Node("t");
    ASSERT_NE(t, nullptr);
    // Yes agrees to the read-only directory t, No refuses the files in sub. The refusal comes
    // after the first agreement, so the read-only attribute must still be there at the end.
    errors.Answers = {FileAnswer::Yes, FileAnswer::No};
    EXPECT_FALSE(root->DeleteTree(t, progress));
    EXPECT_EQ(errors.Ops(),
              (Ops{FileOp::DeleteReadOnlyDirectory, FileOp::DeleteSubdirectoryFiles}));
    EXPECT_TRUE(drives.HostExists("c/t/sub/f"));
    EXPECT_EQ(root->busyCount, 0);
    EXPECT_EQ(Child(*root, "t")->busyCount, 0);
    EXPECT_EQ(Attributes("C:\\t") & 7, FileAttr::ReadOnly);
}

TEST_F(ChangesTest, TreeDeleteRetriesTheDirectoryRemoval) {
    ASSERT_TRUE(drives.Dir("c/t"));
    // The fault fires once: the first removal fails and is reported, and the one after Retry
    // succeeds.
    Fault(dos::FaultOp::RemoveDir, "C:\\t", dos::ErrCode::AccessDenied, 1);
    DirectoryNode* t = Node("t");
    errors.Answers = {FileAnswer::Retry};
    EXPECT_TRUE(root->DeleteTree(t, progress));
    EXPECT_EQ(errors.Ops(), (Ops{FileOp::Delete}));
    EXPECT_EQ(errors.Calls[0].Buttons, FileButtons::CancelRetry);
    EXPECT_FALSE(drives.HostExists("c/t"));
}

TEST_F(ChangesTest, RenameTable) {
    struct Case {
        const char* from;    // a file (or directory with a trailing '/') in C:\r
        const char* to;      // the new name
        std::uint8_t answer; // to the overwrite question
        bool failReplace;    // the final replace fails
        kit::DosError result;
        Ops ops;           // reports and questions, in order
        const char* after; // the item's name afterwards
    } cases[] = {
        {"a.txt", "b.txt", 0, false, 0, {}, "b.txt"},
        {"a.txt", "sub\\x.txt", 0, false, 41, {FileOp::Rename}, "a.txt"},
        {"a.txt", "..", 0, false, 41, {FileOp::Rename}, "a.txt"},
        {"a.txt", "*", 0, false, 46, {FileOp::Rename}, "a.txt"},
        {"a.txt", "a\\b", 0, false, 41, {FileOp::Rename}, "a.txt"},
        {"a.txt", "Dir", 0, false, 5, {FileOp::ExistingSubdirectory, FileOp::Rename}, "a.txt"},
        {"a.txt",
         "old.txt",
         FileAnswer::No,
         false,
         5,
         {FileOp::Overwrite, FileOp::Rename},
         "a.txt"},
        {"a.txt", "old.txt", FileAnswer::Yes, false, 0, {FileOp::Overwrite}, "old.txt"},
        {"a.txt", "OLD.TXT", FileAnswer::Yes, false, 0, {FileOp::Overwrite}, "old.txt"},
        {"a.txt",
         "old.txt",
         FileAnswer::Yes,
         true,
         29,
         {FileOp::Overwrite, FileOp::Rename},
         "a.txt"},
        {"a.txt", "A.TXT", 0, false, 0, {}, "A.TXT"},
        {"Dir/", "DIR", 0, false, 0, {}, "DIR"},
        {"Dir/", "Moved", 0, false, 0, {}, "Moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        std::error_code ec;
        // Each case starts from the same three entries, since the case before may have renamed or
        // replaced them.
        std::filesystem::remove_all(drives.Map.Host("c/r"), ec);
        ASSERT_TRUE(drives.File("c/r/a.txt", "new"));
        ASSERT_TRUE(drives.File("c/r/old.txt", "old"));
        ASSERT_TRUE(drives.Dir("c/r/Dir"));
        drives.Map.Faults().ClearRules();
        // Only the replace step fails, after the overwrite question has been answered Yes. The
        // case then checks that both files keep their contents.
        if (c.failReplace) Fault(dos::FaultOp::Replace, "C:\\r\\old.txt", 29);
        // Drops the tree of the previous case, whose nodes describe entries that have just been
        // removed. Node builds a new one from the fresh files.
        root.reset();
        DirectoryNode* r = Node("r");
        ASSERT_NE(r, nullptr);
        r->Rescan(true, false);
        std::unique_ptr<FileItem> file;
        FileItem* item = nullptr;
        std::string from = c.from;
        // A directory is renamed through its own node in the tree, which r keeps, while a file is
        // a separate item owned by file. "Dir/" loses its last character and is looked up as
        // "Dir".
        if (from.back() == '/') {
            item = Child(*r, from.substr(0, from.size() - 1));
        } else {
            file = r->GetEntry(from);
            item = file.get();
        }
        ASSERT_NE(item, nullptr);
        errors.Calls.clear();
        errors.Answers = {c.answer};
        EXPECT_EQ(r->RenameEntry(*item, c.to), c.result);
        EXPECT_EQ(errors.Ops(), c.ops);
        // The name kept depends on the target. Renaming onto OLD.TXT takes the spelling of the
        // existing old.txt, but a change of case alone, a.txt to A.TXT, takes the new spelling and
        // asks nothing.
        EXPECT_EQ(item->name, c.after);
        if (c.result != 0 && !errors.Calls.empty()) {
            EXPECT_EQ(errors.Calls.back().Code, static_cast<std::int16_t>(c.result));
        }
        // After a successful overwrite old.txt holds "new" and a.txt is gone. After No or a failed
        // replace old.txt still holds "old" and a.txt remains.
        if (std::string(c.to) == "old.txt" || std::string(c.to) == "OLD.TXT") {
            const bool replaced = c.result == 0;
            EXPECT_EQ(Content("c/r/old.txt"), replaced ? "new" : "old");
            EXPECT_EQ(drives.HostExists("c/r/a.txt"), !replaced);
        }
    }
}

TEST_F(ChangesTest, TheRootIsNeverTakenForTheCurrentDirectory) {
    ASSERT_TRUE(drives.Dir("c/work"));
    // The root node is named "C:", and to DOS a bare drive letter means the current directory of
    // that drive. With C:\work current, a rename or delete that passed the name on would hit work,
    // so both must stop with error 5.
    ASSERT_EQ(kit::ChangeDir("C:\\work"), 0);
    DirectoryNode* r = Node("");
    EXPECT_EQ(r->RenameEntry(*r, "moved"), 5);
    EXPECT_EQ(r->DeleteEntry(*r), 5);
    EXPECT_TRUE(drives.HostExists("c/work"));
    EXPECT_EQ(r->name, "C:");
    std::uint8_t attr = 0;
    EXPECT_EQ(r->GetAttributes(*r, attr), 0);
    kit::ClearDosError();
}

TEST_F(ChangesTest, RenamedDirectoryKeepsItsPlaceInTheChain) {
    for (const char* d : {"c/A", "c/B", "c/C"})
        ASSERT_TRUE(drives.Dir(d));
    DirectoryNode* r = Node("");
    r->Rescan(true, false);
    DirectoryNode* a = Child(*r, "A");
    EXPECT_EQ(r->RenameEntry(*a, "Z"), 0);
    // Z stays first, where A was: the rename changes the node in place and does not sort the
    // children again.
    EXPECT_EQ(ChildNames(*r), (Names{"Z", "B", "C"}));
    EXPECT_TRUE(drives.HostExists("c/Z"));
}

TEST_F(ChangesTest, MakeSubdirectoryValidatesRetriesAndAnnounces) {
    DirectoryNode* r = Node("");
    ASSERT_TRUE(drives.Dir("c/B"));
    r->Rescan(true, false);
    EXPECT_EQ(r->MakeSubdirectory("x*"), nullptr);
    EXPECT_EQ(errors.Calls.back().Code, 46);
    EXPECT_EQ(errors.Calls.back().Op, FileOp::CreateSubdirectory);
    EXPECT_EQ(r->MakeSubdirectory("a:b"), nullptr);
    EXPECT_EQ(errors.Calls.back().Code, 41);
    // Clears the two reports above, so that index 0 below is the first report for "b".
    errors.Calls.clear();
    // "b" collides with the existing B. Retry makes a second attempt that fails the same way, and
    // Cancel ends it, hence two reports.
    errors.Answers = {FileAnswer::Retry, FileAnswer::Cancel};
    EXPECT_EQ(r->MakeSubdirectory("b"), nullptr) << "taken case-blind";
    EXPECT_EQ(errors.Ops(), (Ops{FileOp::CreateSubdirectory, FileOp::CreateSubdirectory}));
    EXPECT_EQ(errors.Calls[0].Code, 5);
    EXPECT_EQ(errors.Calls[0].Buttons, FileButtons::CancelRetry);

    notices.Notices.clear();
    DirectoryNode* made = r->MakeSubdirectory("A");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(drives.HostExists("c/A"));
    EXPECT_EQ(r->lastChange, 0);
    EXPECT_TRUE(r->hasSubdirectories);
    ASSERT_EQ(notices.Commands(), (std::vector<std::uint16_t>{CmdDirectoryCreated}));
    // The notice carries the new node itself, the same pointer the caller gets back.
    EXPECT_EQ(notices.Notices[0].Info, made);
}

TEST_F(ChangesTest, NoticesInOrder) {
    ASSERT_TRUE(drives.Dir("c/old"));
    DirectoryNode* r = Node("");
    // Drops whatever was sent while the root was set up, because the whole list is compared below.
    notices.Notices.clear();
    r->Rescan(true, true);
    DirectoryNode* made = r->MakeSubdirectory("new");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(r->DeleteEntry(*Child(*r, "old")), 0);
    NotifyDirChanged(*made);
    EXPECT_EQ(notices.Commands(),
              (std::vector<std::uint16_t>{CmdNodeRescanned, CmdDirectoryCreated,
                                          CmdDirectoryRemoved, CmdPathChanged}));
    EXPECT_EQ(notices.Notices[2].Path, "C:\\old");
    EXPECT_EQ(notices.Notices[3].Path, "C:\\new");
}

TEST_F(ChangesTest, AttributeAndTimeSettersKeepTheOldAttributesOnFailure) {
    ASSERT_TRUE(drives.File("c/f.txt"));
    ASSERT_TRUE(drives.Dir("c/sub"));
    DirectoryNode* r = Node("");
    auto item = r->GetEntry("f.txt");
    ASSERT_TRUE(item);
    ASSERT_EQ(r->SetAttributes(*item, FileAttr::ReadOnly | FileAttr::Archive), 0);
    EXPECT_EQ(Attributes("C:\\f.txt"), FileAttr::ReadOnly | FileAttr::Archive);
    EXPECT_EQ(item->attributes, FileAttr::ReadOnly | FileAttr::Archive);

    // Packed DOS date and time. The high word holds the years since 1980 from bit 9, the month
    // from bit 5 and the day: 21 * 512 + 2 * 32 + 3 = 10819. The low word holds the hour from bit
    // 11, here 4, with minutes and seconds zero.
    const std::uint32_t stamp = std::uint32_t((2001 - 1980) << 9 | 2 << 5 | 3) << 16 | (4 << 11);
    EXPECT_EQ(r->SetTime(*item, stamp), 0);
    EXPECT_EQ(item->time, stamp);
    EXPECT_EQ(Attributes("C:\\f.txt"), FileAttr::ReadOnly | FileAttr::Archive)
        << "a read-only file stays read-only";
    EXPECT_EQ(r->GetEntry("f.txt")->time, stamp);

    // The first attribute change fails, so neither the file nor the item may show Hidden.
    Fault(dos::FaultOp::SetAttr, "C:\\f.txt", 5, 1);
    EXPECT_EQ(r->SetAttributesAndTime(*item, FileAttr::Hidden, stamp + 1), 5);
    EXPECT_EQ(Attributes("C:\\f.txt"), FileAttr::ReadOnly | FileAttr::Archive);
    EXPECT_EQ(item->attributes, FileAttr::ReadOnly | FileAttr::Archive);

    // Here it is opening the file, needed to set its time, that fails. The old attributes must be
    // on the disk afterwards, and the caller gets the error of the open, 32.
    Fault(dos::FaultOp::Open, "C:\\f.txt", 32, 1);
    EXPECT_EQ(r->SetAttributesAndTime(*item, FileAttr::Hidden, stamp), 32);
    EXPECT_EQ(Attributes("C:\\f.txt"), FileAttr::ReadOnly | FileAttr::Archive);

    auto sub = r->GetEntry("sub");
    EXPECT_NE(r->SetTime(*sub, stamp), 0) << "a directory has no time of its own here";
    // For a directory the combined call succeeds where SetTime alone fails. The Directory bit
    // isn't passed in but is still there afterwards.
    EXPECT_EQ(r->SetAttributesAndTime(*sub, FileAttr::Hidden, stamp), 0);
    EXPECT_EQ(Attributes("C:\\sub"), FileAttr::Directory | FileAttr::Hidden);
}

TEST_F(ChangesTest, ReadStreamOfAMissingFileIsReported) {
    DirectoryNode* r = Node("");
    // The item is made by hand with r as its parent, so it can name a file that isn't on the disk.
    FileItem missing("gone.txt", r, 0, 0, 0);
    std::unique_ptr<kit::DosFileStream> stream;
    EXPECT_EQ(r->OpenReadStream(missing, stream), 2);
    EXPECT_EQ(stream, nullptr);
    ASSERT_EQ(errors.Calls.size(), 1u);
    EXPECT_EQ(errors.Calls[0].Code, 2);
    EXPECT_EQ(errors.Calls[0].Op, FileOp::Open);
    ASSERT_TRUE(drives.File("c/here.txt", "abc"));
    FileItem here("here.txt", r, 0, 3, 0);
    EXPECT_EQ(r->OpenReadStream(here, stream), 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 3);
}

// C: and D: on one directory, E: on C:\sub, C:\LINK a link to sub.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drives.Map.Ok()) << drives.Map.Error();
        ASSERT_TRUE(drives.Dir("c/sub/deep"));
        ASSERT_TRUE(drives.Dir("c/other"));
        std::error_code ec;
        // The link target is relative to the link's own directory, so it means c/sub. The error
        // code is not checked, so on a host that refuses links the setup goes on without one.
        std::filesystem::create_directory_symlink("sub", drives.Map.Host("c/LINK"), ec);
        // E: maps to c/sub, which was filled only after drives was constructed, so the drives are
        // scanned again before the root nodes are made.
        drives.Map.Dos().RescanDrives();
        c = drives.Root('C');
        d = drives.Root('D');
        e = drives.Root('E');
        c->Rescan(true, false);
        d->Rescan(true, false);
        e->Rescan(true, false);
        // The root's Rescan is followed by one for sub, so that the test can find deep below it.
        Child(*c, "sub")->Rescan(true, false);
    }
    testing::ModelDrives drives{"C:=%T/c;D:=%T/c;E:=%T/c/sub"};
    std::unique_ptr<DirectoryNode> c, d, e;
};

TEST_F(DropTest, SameAndInsideByHostIdentity) {
    DirectoryNode* sub = Child(*c, "sub");
    DirectoryNode* deep = Child(*sub, "deep");
    DirectoryNode* other = Child(*c, "other");
    // A different node from sub with a different DOS path, D:\sub, but the same host directory.
    // Comparing paths or pointers would take the two for separate places.
    DirectoryNode* dSub = Child(*d, "sub");
    ASSERT_TRUE(sub && deep && other && dSub);
    EXPECT_FALSE(dSub->AcceptsFiles(*sub)) << "one directory under two letters";
    EXPECT_FALSE(e->AcceptsFiles(*sub)) << "E:'s root is C:\\sub";
    EXPECT_TRUE(other->AcceptsFiles(*sub));

    EXPECT_FALSE(deep->AcceptsDirectory(*sub, false)) << "below the source";
    EXPECT_FALSE(Child(*e, "deep")->AcceptsDirectory(*sub, false)) << "below it, by another letter";
    EXPECT_FALSE(dSub->AcceptsDirectory(*sub, true)) << "the source itself";
    EXPECT_FALSE(c->AcceptsDirectory(*sub, false)) << "already its parent";
    EXPECT_FALSE(d->AcceptsDirectory(*sub, false)) << "its parent by another letter";
    EXPECT_TRUE(other->AcceptsDirectory(*sub, true));
    EXPECT_FALSE(other->AcceptsDirectory(*c, true)) << "a root is never moved";
    EXPECT_FALSE(deep->AcceptsDirectory(*c, false));

    // A lock counts on either side: other is refused both as the target of a directory and as the
    // source of files.
    other->Lock();
    EXPECT_FALSE(other->AcceptsDirectory(*sub, false));
    EXPECT_FALSE(sub->AcceptsFiles(*other));
    other->Unlock();
    drives.Drive('C')->Lock();
    EXPECT_FALSE(other->AcceptsFiles(*sub));
    drives.Drive('C')->Unlock();
    // The same call as under the drive lock, now accepted, which shows that the lock alone caused
    // the refusal.
    EXPECT_TRUE(other->AcceptsFiles(*sub));
}

} // namespace
} // namespace norp
