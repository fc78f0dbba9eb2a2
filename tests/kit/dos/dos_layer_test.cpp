// The kit's drives, paths, current directories and DOS calls over a temporary drive map.
#include "kit/dos/dos_layer.h"
#include "platform/dos/testing/recording_runner.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kit;
using platform::dos::ScopedDriveMap;

namespace {

// The fixture gives each test a fresh temporary drive map and a kit DOS layer started over it. The
// map is a member, so it is built before SetUp and destroyed after TearDown, and the layer never
// outlives the drives it works on. DriveFactory is a global, cleared on both sides so that one
// test's drive class can't reach the next.
class KitDos : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        map.MakeHostDir("c/Work/Deep");
        map.WriteHostFile("c/Work/File.txt", "x");
        DriveFactory = nullptr;
        InitDosLayer();
    }
    // GoogleTest calls this even when the assertion in SetUp fails, and one test shuts the layer
    // down itself, so DoneDosLayer must bear a call with nothing running.
    void TearDown() override {
        DoneDosLayer();
        DriveFactory = nullptr;
    }
    ScopedDriveMap map{"C:=%T/c;D:[label=SRC]=%T/d;A:[1440]=%T/a.img"};
};

TEST_F(KitDos, NormalizePathOptionsAndErrors) {
    ASSERT_EQ(ChangeDir("C:\\WORK"), 0);
    std::string out;
    // A bare drive letter means that drive's current directory. The answer has the case stored on
    // disk, Work, not the WORK passed to ChangeDir.
    EXPECT_EQ(NormalizePath("C:", 0, out), 0);
    EXPECT_EQ(out, "C:\\Work");
    EXPECT_EQ(NormalizePath("file.TXT", 0x104, out), 0);
    EXPECT_EQ(out, "C:\\Work\\File.txt");
    // Wildcards give 45 in a directory part and in the last part alike. PathWildcards lifts this
    // for the last part.
    EXPECT_EQ(NormalizePath("C:\\wo*\\x", 0, out), 45);
    EXPECT_EQ(NormalizePath("C:\\work\\*.txt", 0, out), 45);
    EXPECT_EQ(NormalizePath("C:\\work\\*.txt", PathWildcards, out), 0);
    // A missing file gives 2, but the full path is still written to out, so a caller can go on to
    // create it.
    EXPECT_EQ(NormalizePath("new.cfg", 0x104, out), 2);
    EXPECT_EQ(out, "C:\\Work\\new.cfg");
    // Going up past the root stops at the root and is no error.
    EXPECT_EQ(NormalizePath("C:\\..\\..", 0, out), 0);
    EXPECT_EQ(out, "C:\\");
    EXPECT_EQ(NormalizePath("Q:x", 0, out), 15);
    // The fourth argument is the base for relative paths: this looks for D:\x, which doesn't
    // exist, so the result is 3, path not found.
    EXPECT_EQ(NormalizePath("x\\y", 0, out, "D:\\"), 3);
}

TEST_F(KitDos, PathHelpers) {
    std::string d, n, e;
    // The extension starts at the last dot, and the directory keeps its closing backslash, so the
    // three parts joined give the input again.
    SplitPath("C:\\A\\archive.tar.gz", d, n, e);
    EXPECT_EQ(d, "C:\\A\\");
    EXPECT_EQ(n, "archive.tar");
    EXPECT_EQ(e, ".gz");
    SplitPath("C:README", d, n, e);
    EXPECT_EQ(d, "C:");
    EXPECT_EQ(n, "README");
    EXPECT_EQ(e, "");
    EXPECT_EQ(AddTrailingBackslash("C:"), "C:\\");
    EXPECT_EQ(AddTrailingBackslash("C:\\A"), "C:\\A\\");
    EXPECT_EQ(AddTrailingBackslash("C:\\"), "C:\\");
    EXPECT_EQ(StripTrailingBackslash("C:\\A\\"), "C:\\A");
    // The root keeps its backslash, because a bare "C:" would mean the current directory of the
    // drive.
    EXPECT_EQ(StripTrailingBackslash("C:\\"), "C:\\");
    ASSERT_EQ(ChangeDir("C:\\work"), 0);
    EXPECT_EQ(RelativeToCurrentDirExpanded("C:\\Work\\Deep\\x.exe"), "Deep\\x.exe");
    EXPECT_EQ(RelativeToCurrentDirExpanded("D:\\x.exe"), "D:\\x.exe");
}

TEST_F(KitDos, DrivesAndCurrentDirectories) {
    const auto& list = TheDriveList();
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0]->text, "A:");
    EXPECT_EQ(list[0]->deviceType, 7);
    // Comparing with both bits makes the check fail if either is missing; a plain non-zero test
    // would pass with one.
    EXPECT_EQ(list[0]->flags & (DriveRemovable | DriveChangeLine),
              DriveRemovable | DriveChangeLine);
    EXPECT_EQ(list[0]->FreeKilobytes(), -1); // not ready
    Drive* d = LookupDrive("d:\\anything");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->label, "SRC");
    EXPECT_EQ(d->Caption(), "D:  SRC");
    EXPECT_EQ(d->deviceType, 5);
    EXPECT_GE(d->FreeKilobytes(), 0);
    EXPECT_EQ(LookupDrive("Q:"), nullptr);
    // Drive.ChangeDirectory does not select the drive; ChangeDir does.
    Drive* c = LookupDrive("C:");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ChangeDirectory("\\Work\\Deep\\"), 0);
    EXPECT_EQ(c->CurrentDirectory(), "C:\\Work\\Deep");
    EXPECT_EQ(c->ChangeDirectory("D:\\"), 15);
    EXPECT_EQ(c->ChangeDirectory("\\nothing"), 3);
    // Zero stands for the current drive. The two refused changes above left the directory where it
    // was.
    EXPECT_EQ(CurrentDirOfDrive(0), "C:\\Work\\Deep");
    EXPECT_EQ(ChangeDir("D:\\"), 0);
    EXPECT_EQ(CurrentDirOfDrive(0), "D:\\");
    // Each drive keeps its own directory, so C: still has its old one after D: is selected.
    EXPECT_EQ(CurrentDirOfDrive('C'), "C:\\Work\\Deep");
    EXPECT_EQ(LastDosError(), 0);
    EXPECT_EQ(ChangeDir("A:\\"), 21);
    EXPECT_EQ(LastDosError(), 21);
    EXPECT_EQ(LastDosError(), 0); // read and clear
}

TEST_F(KitDos, FactoryLabelsAndStaleRecords) {
    // SetUp already built records without a factory. The layer is taken down first so that the
    // rescan makes them anew through DriveFactory.
    DoneDosLayer();
    struct MyDrive : Drive {
        using Drive::Drive;
        std::string Caption() const override { return "mine " + text; }
    };
    DriveFactory = [](char l) { return std::make_unique<MyDrive>(l); };
    RescanDrives();
    Drive* d = DriveRecordForLetter('d');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "mine D:");
    EXPECT_EQ(d->SetVolumeLabel("newname"), 0);
    EXPECT_EQ(d->label, "NEWNAME");
    EXPECT_EQ(LastDosError(), 0);
    // A wrong label plus the stale flag shows that the next lookup reads the volume again: NEWNAME
    // can't come from the record.
    d->label = "junk";
    d->flags |= DriveStale;
    EXPECT_EQ(DriveRecordForLetter('D'), d); // same object, re-read at once
    EXPECT_EQ(d->label, "NEWNAME");
    EXPECT_EQ(d->flags & DriveStale, 0);
    // A letter that vanishes is marked absent, never freed.
    RescanDrives();
    EXPECT_EQ(TheDriveList().size(), map.Services().MappedDrives().size());
}

TEST_F(KitDos, SearchAndFileCalls) {
    SearchRecord rec;
    ASSERT_TRUE(FindFirstEntry("C:\\WORK\\*.*", 0x10, rec));
    std::vector<std::string> names{rec.name};
    while (FindNextEntry(rec))
        names.push_back(rec.name);
    // The loop ends on false, and 18, no more files, tells a normal end from a failure. A first
    // search without a match gives 2 instead.
    EXPECT_EQ(LastDosError(), 18);
    EXPECT_EQ(names.size(), 4u); // ., .., Deep, File.txt
    EXPECT_FALSE(FindFirstEntry("C:\\WORK\\*.none", 0, rec));
    EXPECT_EQ(LastDosError(), 2);
    // Ending a search twice, here after one that found nothing, must do no harm.
    EndFind(rec);
    EndFind(rec);
    EXPECT_EQ(ApplyNameCase("README.TXT", 4), "Readme.txt");
    EXPECT_EQ(ApplyNameCase("MixedCase", 3), "MixedCase");
    EXPECT_EQ(ApplyNameCase("MixedCase", 1), "mixedcase");
    EXPECT_EQ(MakeDirectory("C:\\new"), 0);
    EXPECT_EQ(RenameEntry("C:\\new", "C:\\Newer"), 0);
    EXPECT_EQ(RemoveDirectory("C:\\NEWER"), 0);
    EXPECT_EQ(EraseFile("C:\\nothing"), 2);
    // The high word is the packed date: 3021h holds year 24 from 1980, month 1, day 1. The low
    // word, the time, is midnight.
    std::uint32_t stamp = 0x30210000; // 2004-01-01
    EXPECT_EQ(SetFileTime("C:\\Work\\File.txt", stamp), 0);
    ASSERT_TRUE(FindFirstEntry("C:\\WORK\\FILE.TXT", 0, rec));
    EXPECT_EQ(rec.time, stamp);
    EXPECT_EQ(SetFileTime("C:\\Work", stamp), 5); // a directory cannot be stamped
}

TEST_F(KitDos, ExecThroughTheRunner) {
    platform::dos::RecordingRunner rr;
    rr.Push({3, 0, 0, {}});
    SetProgramRunner(&rr);
    SetExecHooks(rr.Hooks());
    platform::dos::ExecSpec spec;
    spec.kind = platform::dos::ExecKind::CommandLine;
    spec.parameters = "true";
    // Zero says that the program was started; its own result, the 3 pushed above, comes separately
    // from LastExitCode.
    EXPECT_EQ(ExecProgram(spec), 0);
    EXPECT_EQ(LastExitCode(), 3);
    EXPECT_EQ(rr.events, (std::vector<std::string>{"suspend", "run", "resume"}));
    // The runner and hooks belong to a local object, so they are unset before it goes. The checks
    // above are EXPECTs, which don't return early and skip this.
    SetProgramRunner(nullptr);
    SetExecHooks({});
    EXPECT_FALSE(FindOnPathList("sh").empty());
    EXPECT_TRUE(FindOnPathList("no-such-program-here").empty());
    EXPECT_EQ(GetEnvironmentVar("TZ").value_or(""), "UTC");
}

} // namespace
