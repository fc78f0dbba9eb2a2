// The configuration file on a drive: finding its name, reading it, and replacing it at
// shut-down through a temporary file so that a failed write leaves the old file.
#include "app_test_support.h"
#include "config_test_support.h"
#include "filemanager/app/config_file.h"
#include "kit/core/history.h"
#include "kit/dos/dos_layer.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace norp {
namespace {

using namespace norp::testing;
namespace dos = platform::dos;

// Checks how the configuration file is found, read and replaced on a temporary drive map, looking
// at the results both through ConfigFile and through the host's own file system. Reading runs in
// order: open, then the settings, then the desktop from the same stream. Saving needs no earlier
// read, but Save refuses until start-up has been marked complete. SaveKnown writes one
// recognisable configuration for the tests that need a save. The history and the NORP environment
// variable are global, so set-up and tear-down reset them.
class ConfigFileDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        kit::InitHistory();
        RegisterWindowsGlobally();
        ::unsetenv("NORP");
    }
    void TearDown() override {
        kit::DoneHistory();
        ::unsetenv("NORP");
    }

    // Reads by the host path, past the DOS layer and its fault rules. A file that can't be opened
    // gives an empty text, which differs from the "old settings" the tests compare with.
    std::string HostFile(const char* relative) const {
        std::ifstream in(map.Host(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts the names ending in .TMP, in upper case, straight in that folder and not below it. A
    // save, failed or not, must leave none.
    int TempFilesIn(const char* relative) const {
        int count = 0;
        for (const auto& e : std::filesystem::directory_iterator(map.Host(relative)))
            if (e.path().extension() == ".TMP") ++count;
        return count;
    }
    // Sets the file mask and one window made with 5, and leaves the rest as the fakes come; the
    // first test looks for these two when it reads the file again.
    bool SaveKnown(ConfigFile& file) {
        ProgramSettings settings;
        settings.Display.FileMask = "*.C";
        FakeHost host;
        testing::KeptAssociationList associations;
        FakeDesktop desktop;
        desktop.Open.push_back(std::make_unique<FakeWindow>(5));
        return file.Save(settings, host, associations, desktop);
    }

    dos::ScopedDriveMap map;
    ProgramTextsInstalled texts;
    ScriptedMessageBoxes boxes;
};

TEST_F(ConfigFileDiskTest, SavedFileIsReadBackAtTheNextStart) {
    ConfigFile file("C:\\NORP.CFG");
    file.MarkStartupComplete();
    kit::TheHistory().Add(102, "*.TXT");
    ASSERT_TRUE(SaveKnown(file));
    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_EQ(TempFilesIn("c"), 0);
    // Without this the "*.TXT" entry found at the end could be the one added above and not the one
    // read from the file.
    kit::TheHistory().Clear();

    ConfigFile next("C:\\NORP.CFG");
    ASSERT_TRUE(next.OpenForReading());
    ProgramSettings settings;
    FakeHost host;
    testing::KeptAssociationList associations;
    ConfigReadResult r = next.ReadSettings(settings, host, associations);
    EXPECT_TRUE(r.HeaderOk);
    EXPECT_FALSE(r.Damaged);
    EXPECT_EQ(settings.Display.FileMask, "*.C");
    FakeDesktop desktop;
    DesktopReadResult d = next.ReadDesktop(desktop);
    EXPECT_TRUE(d.WindowsRestored);
    EXPECT_EQ(desktop.Restored, (std::vector<std::uint16_t>{5}));
    EXPECT_EQ(kit::TheHistory().Text(102, 0), "*.TXT");
    // Saving while the file is still open for reading replaces it all the same.
    EXPECT_FALSE(next.Save(settings, host, associations, desktop)); // start-up not complete
    // The mark belongs to the one ConfigFile: the object that wrote the file had it, but next has
    // to be given its own before Save goes through.
    next.MarkStartupComplete();
    EXPECT_TRUE(next.Save(settings, host, associations, desktop));
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(ConfigFileDiskTest, NothingIsWrittenBeforeStartUpCompleted) {
    ConfigFile file("C:\\NORP.CFG");
    EXPECT_FALSE(SaveKnown(file));
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/NORP.CFG")));
    EXPECT_TRUE(boxes.Shown.empty());
}

TEST_F(ConfigFileDiskTest, AFailedWriteLeavesTheOldFileAndSaysSo) {
    ASSERT_TRUE(map.WriteHostFile("c/NORP.CFG", "old settings"));
    struct Case {
        const char* Name;
        dos::FaultRule Rule;
        const char* Message;
    } cases[] = {
        {"disk full while writing",
         {dos::FaultOp::Write, "C:\\*.TMP", 39, 100},
         "\x03"
         "Error -1 writing config file"},
        {"temporary file cannot be made",
         {dos::FaultOp::Create, "", 5},
         "\x03"
         "Error -2 writing config file"},
        {"close fails",
         {dos::FaultOp::Close, "C:\\*.TMP", 29},
         "\x03"
         "Error -1 writing config file"},
        {"rename fails",
         {dos::FaultOp::Replace, "", 5},
         "\x03"
         "Error -1 writing config file"},
    };
    // One fault at a time: the rules and messages of the case before are dropped and a new
    // ConfigFile is made. "old settings" is written just once, before the loop, because a failed
    // save must leave it there for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        boxes.Shown.clear();
        map.Faults().ClearRules();
        map.Faults().AddRule(c.Rule);
        ConfigFile file("C:\\NORP.CFG");
        file.MarkStartupComplete();
        EXPECT_FALSE(SaveKnown(file));
        EXPECT_EQ(HostFile("c/NORP.CFG"), "old settings");
        EXPECT_EQ(TempFilesIn("c"), 0);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Id, ConfigText::WriteError);
        // -2 tells that the temporary file couldn't be made, -1 that something failed after that:
        // writing, closing or putting the new file in the old one's place.
        EXPECT_EQ(boxes.Shown[0].Text, c.Message);
        EXPECT_EQ(boxes.Shown[0].Options, 0x431);
    }
    map.Faults().ClearRules();
    EXPECT_EQ(map.Services().OpenHandleCount(), 0u);
}

// A name that holds a FIFO, a socket, a device or a link to one is a write failure that
// leaves it as it is; a link to a file is written through to that file.
TEST_F(ConfigFileDiskTest, OnlyAFileIsReplaced) {
    ASSERT_TRUE(map.MakeHostDir("c/dots"));
    ASSERT_EQ(::mkfifo(map.Host("c/fifo.cfg").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = map.Host("c/sock.cfg");
    // The path and its closing zero have to fit sun_path for the strcpy below, hence less than and
    // not equal.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Making a device node takes a privilege the test may not have. The outcome is kept, and the
    // loop leaves that case out if it failed.
    const bool device = ::mknod(map.Host("c/dev.cfg").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::symlink("fifo.cfg", map.Host("c/tofifo.cfg").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", map.Host("c/out.cfg").c_str()), 0);
    struct Case {
        const char* Name;
        const char* Relative;
        mode_t Kind; // what the name holds before and after (lstat)
    } cases[] = {
        {"C:\\fifo.cfg", "c/fifo.cfg", S_IFIFO},     {"C:\\sock.cfg", "c/sock.cfg", S_IFSOCK},
        {"C:\\dev.cfg", "c/dev.cfg", S_IFCHR},       {"C:\\tofifo.cfg", "c/tofifo.cfg", S_IFLNK},
        {"C:\\out.cfg", "c/out.cfg", S_IFLNK},
    };
    for (const Case& c : cases) {
        if (c.Kind == S_IFCHR && !device) continue; // no device nodes without the right
        SCOPED_TRACE(c.Name);
        boxes.Shown.clear();
        ConfigFile file(c.Name);
        file.MarkStartupComplete();
        EXPECT_FALSE(SaveKnown(file));
        struct stat st {};
        // lstat and not stat: for the two links it must look at the name itself. stat would follow
        // them and report the FIFO or the device in place of S_IFLNK.
        ASSERT_EQ(::lstat(map.Host(c.Relative).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.Kind);
        EXPECT_EQ(TempFilesIn("c"), 0);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                       "Error -2 writing config file");
    }
    ::close(sock);

    // A configuration kept among other settings files, linked to from where it is looked for.
    ASSERT_TRUE(map.WriteHostFile("c/dots/norp.cfg", "old settings"));
    ASSERT_EQ(::symlink("dots/norp.cfg", map.Host("c/linked.cfg").c_str()), 0);
    boxes.Shown.clear();
    ConfigFile file("C:\\linked.cfg");
    file.MarkStartupComplete();
    EXPECT_TRUE(SaveKnown(file));
    EXPECT_TRUE(boxes.Shown.empty());
    struct stat st {};
    // The new file has to land on the link's target. Renaming over the link would turn linked.cfg
    // into a plain file and leave dots/norp.cfg with the old settings.
    ASSERT_EQ(::lstat(map.Host("c/linked.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(HostFile("c/dots/norp.cfg").substr(0, ConfigHeader.size()), ConfigHeader);
    EXPECT_EQ(TempFilesIn("c/dots"), 0);
}

// A private configuration stays private, and keeps its owner where the program may give it.
TEST_F(ConfigFileDiskTest, TheNewFileKeepsTheOldModeAndOwner) {
    ASSERT_TRUE(map.WriteHostFile("c/NORP.CFG", "old settings"));
    const std::string host = map.Host("c/NORP.CFG");
    ASSERT_EQ(::chmod(host.c_str(), 0600), 0);
    // Changing the owner needs a privilege, so the owner is compared below only where this worked;
    // the mode is compared in either case.
    const bool chowned = ::chown(host.c_str(), 4321, 4322) == 0;
    ConfigFile file("C:\\NORP.CFG");
    file.MarkStartupComplete();
    ASSERT_TRUE(SaveKnown(file));
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    // Since the file is replaced and not rewritten, its successor would have the mode of a new
    // file unless the old one is carried over. 07777 drops the file type bits from the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (chowned) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(HostFile("c/NORP.CFG").substr(0, ConfigHeader.size()), ConfigHeader);
}

TEST_F(ConfigFileDiskTest, AMissingFileKeepsTheDefaults) {
    ConfigFile file("C:\\NORP.CFG");
    EXPECT_FALSE(file.OpenForReading());
    EXPECT_EQ(file.ReadStream(), nullptr);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text,
              "\x03The 'C:\\NORP.CFG' configuration file does not exist - using default values.");
    ProgramSettings settings;
    FakeHost host;
    testing::KeptAssociationList associations;
    // May be called though nothing was opened: it reports no header and leaves the settings at
    // their defaults.
    ConfigReadResult r = file.ReadSettings(settings, host, associations);
    EXPECT_FALSE(r.HeaderOk);
    EXPECT_EQ(settings.Display, DisplaySettings{});
}

TEST_F(ConfigFileDiskTest, AWrongHeaderIsReportedOnceAndNoWindowsAreRead) {
    ASSERT_TRUE(map.WriteHostFile("c/NORP.CFG", std::string(700, 'x')));
    ConfigFile file("C:\\NORP.CFG");
    ASSERT_TRUE(file.OpenForReading());
    ProgramSettings settings;
    FakeHost host;
    testing::KeptAssociationList associations;
    file.ReadSettings(settings, host, associations);
    FakeDesktop desktop;
    // Runs on the stream whose header ReadSettings has found wrong. It must restore nothing and
    // add no second message, so the boxes hold one entry for the two calls.
    DesktopReadResult d = file.ReadDesktop(desktop);
    EXPECT_FALSE(d.WindowsRestored);
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{ConfigText::Invalid}));
    EXPECT_EQ(file.ReadStream()->Status, kit::StreamError);
}

TEST_F(ConfigFileDiskTest, TheNameComesFromTheVariableOrBesideTheProgram) {
    ASSERT_TRUE(map.MakeHostDir("c/cfg"));
    const std::string fallback = kit::ProgramDirectory() + kit::ProgramName() + ".CFG";

    EXPECT_EQ(ConfigFile::ResolveName(), fallback);
    ::setenv("NORP", "", 1);
    EXPECT_EQ(ConfigFile::ResolveName(), fallback);
    ::setenv("NORP", "c:\\CFG\\..\\cfg\\my.cfg", 1);
    // The name is brought to its plain form: the drive letter goes to upper case and CFG\..
    // cancels out. my.cfg needn't exist yet; it is enough that its folder does.
    EXPECT_EQ(ConfigFile::ResolveName(), "C:\\cfg\\my.cfg");
    ::setenv("NORP", map.Host("c/cfg/other.cfg").c_str(), 1); // a host path
    EXPECT_EQ(ConfigFile::ResolveName(), "C:\\cfg\\other.cfg");
    EXPECT_TRUE(boxes.Shown.empty());

    ::setenv("NORP", "C:\\NOPE\\MY.CFG", 1);
    EXPECT_EQ(ConfigFile::ResolveName(), fallback);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text,
              "\x03The directory specified in your 'NORP' environment variable - "
              "'C:\\NOPE\\MY.CFG' does not exist. Using the exe directory and 'NORP.CFG' "
              "instead.");

    // A host path that exists (or whose directory does) but that no drive shows: the map's
    // start-up directory covers its own temporary folder, so this one is made beside it.
    std::string outside = std::filesystem::temp_directory_path() / "norp-outside-XXXXXX";
    // mkdtemp writes the real name over the XXXXXX in the string's own buffer, so outside holds
    // the folder's name from here on.
    ASSERT_NE(::mkdtemp(outside.data()), nullptr);
    std::ofstream(outside + "/my.cfg") << "x";
    // One name exists and the other has just its folder; both must be refused with the same
    // message, since neither can be reached through a drive.
    for (const std::string& host : {outside + "/my.cfg", outside + "/new.cfg"}) {
        SCOPED_TRACE(host);
        boxes.Shown.clear();
        ::setenv("NORP", host.c_str(), 1);
        EXPECT_EQ(ConfigFile::ResolveName(), fallback);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text,
                  "\x03The file specified in your 'NORP' environment variable - '" + host +
                      "' lies on no drive. Using the exe directory and 'NORP.CFG' instead.");
    }
    std::filesystem::remove_all(outside);
}

} // namespace
} // namespace norp
