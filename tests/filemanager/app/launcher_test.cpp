// The launcher: what a program, a batch file, an association and the custom editor are started
// with (argument vector and working directory), the screen giving way and coming back, the
// messages after a run, the parameter dialog, the custom editor's command, and awkward file
// names reaching a real program as one argument each.
#include "filemanager/app/associations.h"
#include "filemanager/app/display_settings.h"
#include "filemanager/app/launcher.h"
#include "kit/dialogs/dialog.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/recording_runner.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"
#include "tests/filemanager/app/app_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace norp {
namespace {

using platform::dos::ExecKind;
using platform::dos::RecordingRunner;
using Argv = std::vector<std::string>;

// Sets an environment variable for the life of the object (nullptr: removed).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::string GetLine(const std::uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}
void PutLine(std::uint8_t* field, std::string_view text) {
    field[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drives.Ok()) << drives.Error();
        drives.MakeHostDir("c/work");
        drives.MakeHostDir("bin");
        drives.WriteHostFile("c/work/notes.txt", "text");
        drives.WriteHostFile("c/work/photo.bmp", "BM");
        drives.WriteHostFile("c/work/RUN.BAT", "echo hi\n");
        WriteProgram("c/work/tool");
        WriteProgram("bin/viewer");
        WriteProgram("bin/editor");
        kit::DriveFactory = nullptr;
        kit::InitDosLayer();
        app.Init();
        kit::SetProgramRunner(&runner);
        InitAssociations();
        TheSettings().CustomViewerCommand.clear();
    }
    void TearDown() override {
        kit::SetProgramRunner(nullptr);
        kit::ModalDialogHook() = nullptr;
        DoneAssociations();
        TheSettings().CustomViewerCommand.clear();
        kit::DoneDosLayer();
    }

    void WriteProgram(const std::string& relative, const std::string& body = "#!/bin/sh\n") {
        drives.WriteHostFile(relative, body);
        ::chmod(drives.Host(relative).c_str(), 0755);
    }
    LaunchFile Work(std::string name, std::uint8_t attributes = 0x20) {
        return LaunchFile{"C:\\WORK", std::move(name), attributes};
    }
    void Associate(std::string extension, std::string command, bool prompt = false,
                   bool wait = false) {
        TheAssociations()->Append(
            std::make_unique<Association>(std::move(extension), std::move(command), prompt, wait));
    }
    const platform::dos::ExecRequest& Only() {
        EXPECT_EQ(runner.requests.size(), 1u);
        static platform::dos::ExecRequest none;
        return runner.requests.empty() ? none : runner.requests.back();
    }

    platform::dos::ScopedDriveMap drives{"C:=%T/c"};
    ScopedEnv path{"PATH", nullptr};
    ScopedEnv comspec{"COMSPEC", nullptr};
    ScopedEnv shell{"SHELL", "/bin/sh"};
    testing::ProgramTextsInstalled texts;
    testing::ScriptedMessageBoxes boxes;
    testing::BuiltResourcesInstalled resources;
    platform::Clock clock{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter;
    platform::EventPump pump{clock, presenter};
    kit::Application app{pump};
    RecordingRunner runner;
    std::string bin = drives.Host("bin");
    std::string work = drives.Host("c/work");
    ScopedEnv pathToBin{"PATH", bin.c_str()};
};

TEST_F(Launcher, ProgramsAndBatchFilesRunFromTheirDirectoryWithAnArgumentList) {
    RunFileDialog(Work("tool"), false);
    EXPECT_EQ(Only().argv, (Argv{work + "/tool"}));
    EXPECT_EQ(Only().hostCwd, work);
    EXPECT_EQ(Only().kind, ExecKind::Direct);

    // ".BAT" is the extension, whatever its case; the interpreter runs it from its folder.
    runner.requests.clear();
    RunFileDialog(Work("RUN.BAT"), false);
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "./RUN.BAT"}));
    EXPECT_EQ(Only().hostCwd, work);
    EXPECT_TRUE(boxes.Shown.empty());

    // Program or not, by extension and execute bit; hidden or directory entries never are.
    struct Case {
        const char* Name;
        std::uint8_t Attributes;
        bool Program;
    } cases[] = {
        {"tool", 0x20, true},       {"x.exe", 0, true},        {"A.Com", 0, true},
        {"run.bat", 0, true},       {"x.bat.txt", 0, false},   {"notes.txt", 0, false},
        {"install.sh", 0, true},    {"x.exe", 0x02, false},    {"tool", 0x10, false},
        {"batch", 0, false},        {"BAT", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProgramFile(Work(c.Name, c.Attributes)), c.Program) << c.Name;
}

TEST_F(Launcher, TheScreenGivesWayAndComesBack) {
    bool suspendedWhileRunning = false;
    runner.Push({0, 0, 0, [&](const platform::dos::ExecRequest&) {
                     suspendedWhileRunning = presenter.Suspended();
                     pump.Mouse().SetPosition(5, 5); // the program moved the pointer
                 }});
    const std::uint64_t resumes = presenter.ResumeCount();
    pump.Mouse().SetPosition(100, 50);
    RunFileDialog(Work("tool"), false);
    EXPECT_TRUE(suspendedWhileRunning);
    EXPECT_FALSE(presenter.Suspended());
    EXPECT_EQ(presenter.ResumeCount(), resumes + 1);
    EXPECT_EQ(pump.Mouse().CurrentState().x, 100);
    EXPECT_EQ(pump.Mouse().CurrentState().y, 50);
    EXPECT_EQ(runner.events, (Argv{"run"})); // no key asked for
}

TEST_F(Launcher, ExitCodesAndStartFailuresAreReported) {
    runner.Push({3});
    RunFileDialog(Work("tool"), false);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Id, LaunchText::ExitCode);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03"
                                   "An exit code of 3 was returned");

    boxes.Shown.clear();
    runner.Push({0});
    RunFileDialog(Work("tool"), false);
    EXPECT_TRUE(boxes.Shown.empty());

    // A program that cannot start: the file error "executing", after a key was waited for.
    boxes.Shown.clear();
    runner.events.clear();
    runner.Push({0, 0, ENOENT});
    RunFileDialog(Work("tool"), false);
    EXPECT_EQ(runner.events, (Argv{"run", "key"}));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_NE(boxes.Shown[0].Text.find("File not found"), std::string::npos);
    EXPECT_NE(boxes.Shown[0].Text.find("executing"), std::string::npos);
    EXPECT_FALSE(presenter.Suspended());
}

TEST_F(Launcher, AssociationsRunTheirCommandThroughTheInterpreterWithTheNameQuoted) {
    struct Case {
        const char* Command;
        const char* Line;
    } cases[] = {
        // A program alone gets the name as its one parameter.
        {"viewer", "/viewer 'my notes.BMP'"},
        // An option and a trailing blank: option, blank, name; no blank: run together.
        {"viewer -r ", "/viewer -r 'my notes.BMP'"},
        {"viewer -o", "/viewer -o'my notes.BMP'"},
    };
    for (const Case& c : cases) {
        runner.requests.clear();
        DoneAssociations();
        InitAssociations();
        Associate(".bmp", std::string(c.Command));
        RunFileDialog(Work("my notes.BMP"), false);
        ASSERT_EQ(runner.requests.size(), 1u) << c.Command;
        EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", bin + c.Line})) << c.Command;
        EXPECT_EQ(Only().hostCwd, work);
        EXPECT_FALSE(Only().waitForKey);
    }
    // The wait flag asks for a key after the run.
    DoneAssociations();
    InitAssociations();
    Associate(".bmp", "viewer", false, true);
    runner.events.clear();
    RunFileDialog(Work("photo.bmp"), false);
    EXPECT_EQ(runner.events, (Argv{"run", "key"}));
}

TEST_F(Launcher, FilesWithoutAnAssociation) {
    // A picture: the message with its path, nothing runs.
    RunFileDialog(Work("photo.bmp"), false);
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03'C:\\WORK\\photo.bmp' has no association.");

    // A text file goes to the custom editor: its program, its options, then the name.
    TheSettings().CustomViewerCommand = bin + "/editor -R";
    RunFileDialog(Work("notes.txt"), false);
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", bin + "/editor -R notes.txt"}));

    // An association's program that is gone: "File not found", nothing runs.
    boxes.Shown.clear();
    runner.requests.clear();
    Associate(".bmp", "/nowhere/viewer");
    RunFileDialog(Work("photo.bmp"), false);
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_NE(boxes.Shown[0].Text.find("File not found"), std::string::npos);
}

TEST_F(Launcher, TheParameterDialog) {
    std::string shownProgram, shownParameters;
    std::string typed = "-v \"two words\" $HOME";
    std::uint16_t ending = EndCommand::Ok;
    kit::ModalDialogHook() = [&](kit::View&, void* record) {
        auto* data = static_cast<ExecuteDialogData*>(record);
        shownProgram = data->Program;
        shownParameters = GetLine(data->Parameters);
        PutLine(data->Parameters, typed);
        return ending;
    };
    // Asked for a program: typed parameters are a command line for the interpreter.
    RunFileDialog(Work("tool"), true);
    EXPECT_EQ(shownProgram, "tool");
    EXPECT_EQ(shownParameters, "");
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", "./tool -v \"two words\" $HOME"}));

    // A batch file without the execute bit is handed to the shell by name.
    runner.requests.clear();
    typed = "a b";
    RunFileDialog(Work("RUN.BAT"), true);
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", "/bin/sh ./RUN.BAT a b"}));

    // Nothing typed: the program runs directly.
    runner.requests.clear();
    typed = "  ";
    RunFileDialog(Work("tool"), true);
    EXPECT_EQ(Only().argv, (Argv{work + "/tool"}));

    // An association that prompts shows its program and the parameters with the name.
    runner.requests.clear();
    Associate(".bmp", "viewer -r ", true);
    typed = "-r photo.bmp -x";
    RunFileDialog(Work("photo.bmp"), false);
    EXPECT_EQ(shownProgram, "viewer");
    EXPECT_EQ(shownParameters, "-r photo.bmp");
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", bin + "/viewer -r photo.bmp -x"}));

    // A name outside ASCII shows in code page 437; left as it is, it is the host's name.
    runner.requests.clear();
    drives.WriteHostFile("c/work/\xC3\x84rger.bmp", "BM");
    typed = "-r '\x8Erger.bmp'";
    RunFileDialog(Work("\xC3\x84rger.bmp"), false);
    EXPECT_EQ(shownParameters, "-r '\x8Erger.bmp'");
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", bin + "/viewer -r '\xC3\x84rger.bmp'"}));

    // Cancel runs nothing.
    runner.requests.clear();
    ending = EndCommand::Cancel;
    RunFileDialog(Work("tool"), true);
    EXPECT_TRUE(runner.requests.empty());
}

TEST_F(Launcher, TheCustomEditor) {
    RunCustomViewer(Work("notes.txt"));
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Id, LaunchText::NoEditor);

    TheSettings().CustomViewerCommand = bin + "/editor";
    RunCustomViewer(Work("-n notes.txt"));
    EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", bin + "/editor './-n notes.txt'"}));
    EXPECT_EQ(Only().hostCwd, work);

    // Setting it: the first word is looked up on PATH and the options kept; a program not
    // found shows 11419 and offers an empty line; one that is no program shows 11420 with it.
    std::vector<std::string> offered;
    std::deque<std::string> answers = {"nothing-like-it -x", work + "/notes.txt",
                                       "editor --wait  -R"};
    kit::ModalDialogHook() = [&](kit::View&, void* record) {
        auto* line = static_cast<std::uint8_t*>(record);
        offered.push_back(GetLine(line));
        if (answers.empty()) return EndCommand::Cancel;
        PutLine(line, answers.front());
        answers.pop_front();
        return EndCommand::Ok;
    };
    boxes.Shown.clear();
    EditCustomViewer();
    EXPECT_EQ(offered, (Argv{bin + "/editor", "", work + "/notes.txt"}));
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{LaunchText::NotOnPath,
                                                       LaunchText::NotExecutable}));
    EXPECT_EQ(TheSettings().CustomViewerCommand, bin + "/editor --wait  -R");

    // Cancel keeps it.
    offered.clear();
    EditCustomViewer();
    EXPECT_EQ(TheSettings().CustomViewerCommand, bin + "/editor --wait  -R");

    // The current directory is not searched first: a program there is not found by name.
    answers = {"tool"};
    boxes.Shown.clear();
    kit::ChangeDir("C:\\WORK");
    EditCustomViewer();
    EXPECT_EQ(boxes.Ids(), (std::vector<std::uint16_t>{LaunchText::NotOnPath}));
}

TEST_F(Launcher, ADirectoryThatCannotBeEnteredRunsNothing) {
    RunFileDialog(LaunchFile{"C:\\GONE", "tool.exe", 0x20}, false);
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "\x03Unable to create temporary file for C:\\GONE\\tool.exe");
    TheSettings().CustomViewerCommand = bin + "/editor";
    boxes.Shown.clear();
    RunCustomViewer(LaunchFile{"C:\\GONE", "a.txt", 0});
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_TRUE(boxes.Shown.empty());
}

// A program whose path holds a blank runs whole, set as the custom editor or an association;
// one whose path no stored command keeps whole is refused when it is set.
TEST_F(Launcher, AProgramPathWithABlankRunsThatProgramOrIsRefused) {
    WriteProgram("bin/sp");
    WriteProgram("bin/sp ace/show");
    WriteProgram("odd\"dir x/show");
    const std::string show = bin + "/sp ace/show";
    struct Case {
        const char* what;
        std::string typed;  // as the user types it
        std::string stored; // the command kept; empty: refused
        std::string line;   // the command line of a run on notes.txt
    };
    const std::vector<Case> cases = {
        {"quoted path", "\"" + show + "\"", "\"" + show + "\"", "'" + show + "' notes.txt"},
        {"quoted path and options", "\"" + show + "\" --edit -R", "\"" + show + "\" --edit -R",
         "'" + show + "' --edit -R notes.txt"},
        {"plain program", "sp -x", bin + "/sp -x", bin + "/sp -x notes.txt"},
        {"found in a directory with a quote and a blank", "show", "", ""},
    };
    const std::string odd = drives.Host("odd\"dir x");
    ScopedEnv twoDirs{"PATH", (bin + ":" + odd).c_str()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The custom editor.
        std::deque<std::string> answers = {c.typed};
        kit::ModalDialogHook() = [&](kit::View&, void* record) {
            if (answers.empty()) return EndCommand::Cancel;
            PutLine(static_cast<std::uint8_t*>(record), answers.front());
            answers.pop_front();
            return EndCommand::Ok;
        };
        TheSettings().CustomViewerCommand.clear();
        boxes.Shown.clear();
        EditCustomViewer();
        EXPECT_EQ(TheSettings().CustomViewerCommand, c.stored);
        EXPECT_EQ(boxes.Shown.size(), c.stored.empty() ? 1u : 0u);
        runner.requests.clear();
        if (!c.stored.empty()) {
            RunCustomViewer(Work("notes.txt"));
            EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", c.line}));
        }
        // An association.
        const std::string stored = ResolveAssociationCommand(c.typed + " ");
        EXPECT_EQ(stored, c.stored.empty() ? "" : c.stored + " ");
        if (c.stored.empty()) continue;
        DoneAssociations();
        InitAssociations();
        Associate(".txt", stored);
        runner.requests.clear();
        RunFileDialog(Work("notes.txt"), false);
        EXPECT_EQ(Only().argv, (Argv{"/bin/sh", "-c", c.line}));
    }
}

// A runner that really starts the program but never waits on the terminal.
class RealRunner : public platform::dos::PosixRunner {
public:
    void WaitForKey() override {}
};

TEST_F(Launcher, AwkwardNamesReachTheProgramAsOneArgumentAndRunNothingElse) {
    RealRunner real;
    kit::SetProgramRunner(&real);
    const std::string log = drives.Host("args.log");
    // The recorder writes each argument on a line of its own, framed.
    WriteProgram("bin/recorder", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                                     log + "'; done\n");
    Associate(".dat", "recorder -o ");
    TheSettings().CustomViewerCommand = bin + "/recorder --edit";
    const std::string names[] = {
        "two words.dat", "it's \"quoted\".dat", "a;touch pwned.dat", "$(touch pwned).dat",
        "`touch pwned`.dat", "-rf.dat", "back\\slash.dat", "tab\there.dat",
    };
    for (const std::string& name : names) {
        ASSERT_TRUE(drives.WriteHostFile("c/work/" + name, "x")) << name;
        std::remove(log.c_str());
        RunFileDialog(Work(name), false);
        std::ifstream in(log);
        std::stringstream got;
        got << in.rdbuf();
        const std::string shown = name[0] == '-' ? "./" + name : name;
        EXPECT_EQ(got.str(), "[-o]\n[" + shown + "]\n") << name;

        std::remove(log.c_str());
        const std::string editorName = name.substr(0, name.size() - 4) + ".txt";
        ASSERT_TRUE(drives.WriteHostFile("c/work/" + editorName, "x"));
        RunCustomViewer(Work(editorName));
        std::ifstream in2(log);
        std::stringstream got2;
        got2 << in2.rdbuf();
        const std::string shown2 = editorName[0] == '-' ? "./" + editorName : editorName;
        EXPECT_EQ(got2.str(), "[--edit]\n[" + shown2 + "]\n") << editorName;
    }
    struct stat st {};
    EXPECT_NE(::stat((work + "/pwned").c_str(), &st), 0) << "a name ran a command";
    EXPECT_TRUE(boxes.Shown.empty()) << boxes.Shown[0].Text;
}

TEST(LauncherCommands, SplittingACommand) {
    struct Case {
        const char* Command;
        const char* Program;
        const char* Options;
    } cases[] = {
        {"/bin/ed", "/bin/ed", ""},
        {"/bin/ed -R", "/bin/ed", "-R"},
        {"/bin/ed -R ", "/bin/ed", "-R "},
        {"/bin/ed  two", "/bin/ed", " two"},
        {"", "", ""},
        {"\"/my tools/ed\"", "/my tools/ed", ""},
        {"\"/my tools/ed\" -R ", "/my tools/ed", "-R "},
    };
    for (const Case& c : cases) {
        const SplitCommand s = SplitAtFirstBlank(c.Command);
        EXPECT_EQ(s.Program, c.Program) << c.Command;
        EXPECT_EQ(s.Options, c.Options) << c.Command;
    }
    // No path or parameter is cut short.
    const std::string longPath = "/" + std::string(300, 'p') + " " + std::string(200, 'o');
    EXPECT_EQ(SplitAtFirstBlank(longPath).Program.size(), 301u);
    EXPECT_EQ(SplitAtFirstBlank(longPath).Options.size(), 200u);
}

} // namespace
} // namespace norp
