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
#include <filesystem>
#include <fstream>
#include <sstream>

namespace norp {
namespace {

using namespace norp::testing;
namespace dos = platform::dos;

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

    std::string HostFile(const char* relative) const {
        std::ifstream in(map.Host(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int TempFilesIn(const char* relative) const {
        int count = 0;
        for (const auto& e : std::filesystem::directory_iterator(map.Host(relative)))
            if (e.path().extension() == ".TMP") ++count;
        return count;
    }
    bool SaveKnown(ConfigFile& file) {
        ProgramSettings settings;
        settings.Display.FileMask = "*.C";
        FakeHost host;
        KeptAssociationList associations;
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
    kit::TheHistory().Clear();

    ConfigFile next("C:\\NORP.CFG");
    ASSERT_TRUE(next.OpenForReading());
    ProgramSettings settings;
    FakeHost host;
    KeptAssociationList associations;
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
        EXPECT_EQ(boxes.Shown[0].Text, c.Message);
        EXPECT_EQ(boxes.Shown[0].Options, 0x431);
    }
    map.Faults().ClearRules();
    EXPECT_EQ(map.Services().OpenHandleCount(), 0u);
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
    KeptAssociationList associations;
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
    KeptAssociationList associations;
    file.ReadSettings(settings, host, associations);
    FakeDesktop desktop;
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
}

} // namespace
} // namespace norp
