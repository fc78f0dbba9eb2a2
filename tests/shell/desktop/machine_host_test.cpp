// The host side on a real emulated PC: finding the desktop's programs beside the shell, the
// command line given to the interpreter, the window giving way around the run, settings files.
#include "platform/dos/drive_map.h"
#include "platform/dos/testing/recording_runner.h"
#include "platform/machine/machine.h"
#include "shell/desktop/machine_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace wenlo;
namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch directory and a machine that starts in it, with drive C: mapped
// to the host's root so that full host paths can be reached.
struct Host : ::testing::Test {
    fs::path dir;
    std::unique_ptr<platform::Machine> machine;

    // COMSPEC is removed and SHELL is fixed at the end, so the interpreter chosen does not depend
    // on the environment the tests are started from.
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string, which afterwards holds the real name.
        std::string t = (fs::temp_directory_path() / "wenlo-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        // The temporary directory may be reached through a symbolic link; resolving it here gives
        // the expected paths one fixed spelling.
        dir = fs::canonical(t);
        platform::MachineConfig config;
        std::string error;
        ASSERT_TRUE(platform::dos::ParseDriveMap("C:=/", dir.string(), "/", config.drives, error))
            << error;
        config.dosOptions.startDirectory = dir.string();
        machine = std::make_unique<platform::Machine>(std::move(config));
        ::unsetenv("COMSPEC");
        ::setenv("SHELL", "/bin/sh", 1);
    }
    void TearDown() override {
        // The machine was started in this directory, so it goes first.
        machine.reset();
        fs::remove_all(dir);
    }
    void File(const std::string& name, const std::string& text = "#!/bin/sh\n") {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the mode is changed to executable.
        std::ofstream(dir / name) << text;
        ::chmod((dir / name).c_str(), 0755);
    }
    std::string Resolve(const std::string& name) {
        return ResolveProgramFile(machine->Files(), dir.string(), name);
    }
};

} // namespace

TEST_F(Host, ProgramsAreFoundCaseBlindAlsoWithoutTheirExe) {
    File("NORP.EXE");
    File("mestel");
    File("Haldo.exe");
    File("haldo");
    fs::create_directory(dir / "ribbe.exe");
    // The answer carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(Resolve("norp.exe"), (dir / "NORP.EXE").string());
    EXPECT_EQ(Resolve("mestel.exe"), (dir / "mestel").string());
    EXPECT_EQ(Resolve("haldo.exe"), (dir / "Haldo.exe").string()); // the full name first
    // A directory is no program: the name stays for the interpreter to report.
    EXPECT_EQ(Resolve("ribbe.exe"), (dir / "ribbe.exe").string());
    // A name without a match still comes back joined to the directory, never empty.
    EXPECT_EQ(Resolve("missing.exe"), (dir / "missing.exe").string());
}

TEST_F(Host, TheResolvedPathIsQuotedForTheInterpreter) {
    std::string line;
    // The flag selects the quoting: true puts double quotes around the path, false follows the
    // rules of a POSIX shell.
    ASSERT_TRUE(ProgramCommandLine("/opt/my progs/norp", true, line));
    EXPECT_EQ(line, "\"/opt/my progs/norp\"");
    // An apostrophe cannot be escaped inside single quotes, so the quotes are closed, an escaped
    // apostrophe is added and they are opened again. The blank and the semicolon stay part of one
    // word.
    ASSERT_TRUE(ProgramCommandLine("/opt/it's; rm -rf x/norp", false, line));
    EXPECT_EQ(line, "'/opt/it'\\''s; rm -rf x/norp'");
    // A path with nothing special in it is passed without quotes.
    ASSERT_TRUE(ProgramCommandLine("/usr/bin/norp", false, line));
    EXPECT_EQ(line, "/usr/bin/norp");
}

TEST_F(Host, RunsThroughComspecWhileTheWindowGivesWay) {
    File("norp");
    File("record.sh");
    ::setenv("COMSPEC", (dir / "record.sh").c_str(), 1);
    platform::dos::RecordingRunner runner;
    MachineHost host(*machine, runner, dir.string());
    std::string why;
    ASSERT_TRUE(host.RunProgram("norp.exe", why)) << why;
    // The lines below index the first request, so the test must stop here if there is none.
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].argv,
              (std::vector<std::string>{(dir / "record.sh").string(), "/C",
                                        "\"" + (dir / "norp").string() + "\""}));
    EXPECT_EQ(runner.requests[0].hostCwd, dir.string());
    // One resume and no suspension left mean that the display was handed back by the time
    // RunProgram returned.
    EXPECT_EQ(machine->Display().ResumeCount(), 1u);
    EXPECT_FALSE(machine->Display().Suspended());

    ::unsetenv("COMSPEC");
    // The same host now uses SHELL, so the interpreter is chosen at each run. No haldo.exe exists
    // here, yet the call succeeds: reporting that is left to the interpreter.
    ASSERT_TRUE(host.RunProgram("haldo.exe", why));
    EXPECT_EQ(runner.requests[1].argv,
              (std::vector<std::string>{"/bin/sh", "-c", (dir / "haldo.exe").string()}));
}

TEST_F(Host, SettingsFilesAreReadWholeAndMissingOnesReported) {
    std::ofstream(dir / "bkrnd.ini") << "backgrnd.bmp\r\n";
    platform::dos::RecordingRunner runner;
    MachineHost host(*machine, runner, dir.string());
    std::string text;
    // The file was written under a lower-case name, so this also checks the case-blind lookup; the
    // line end must arrive unchanged.
    EXPECT_EQ(host.ReadSettingsFile("BKRND.INI", text), SettingsError::None);
    EXPECT_EQ(text, "backgrnd.bmp\r\n");
    EXPECT_EQ(host.ReadSettingsFile("theme.ini", text), SettingsError::FileNotFound);
    // A failed read must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(dir / "theme.ini"));
}

TEST_F(Host, TheTimeOfDayMovesWithTheMachinesClock) {
    platform::dos::RecordingRunner runner;
    MachineHost host(*machine, runner, dir.string());
    const TimeOfDay a = host.Now();
    machine->Time().Advance(std::chrono::minutes(61));
    const TimeOfDay b = host.Now();
    const int minutesA = a.Hour * 60 + a.Minute, minutesB = b.Hour * 60 + b.Minute;
    // Adding a day before the remainder keeps the difference positive across midnight: from 23:30
    // to 00:31 it is 31 - 1410 + 1440 = 61.
    const int moved = (minutesB - minutesA + 24 * 60) % (24 * 60);
    EXPECT_TRUE(moved == 61 || moved == 62) << moved; // a minute may turn over meanwhile
}
