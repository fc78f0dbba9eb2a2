// Program execution: argument lists, the interpreter only for typed lines, quoting, and a
// real spawn that runs the intended file and nothing else.
#include "platform/dos/testing/recording_runner.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform::dos;

namespace {

// Turns an ExecSpec into a host argument list and checks what reaches the runner, then what a real
// process does. RecordingRunner keeps the requests and the order of events and hands back queued
// results, so most cases start no process. PosixRunner is used at the end to show that the
// arguments survive an actual start. The fixture clears COMSPEC and sets SHELL for the whole
// process, which fixes the interpreter that the expected lists name.
class Exec : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        ::unsetenv("COMSPEC");
        ::setenv("SHELL", "/bin/sh", 1);
        map.MakeHostDir("c/work");
    }
    void Script(const std::string& rel, const std::string& body) {
        map.WriteHostFile(rel, "#!/bin/sh\n" + body);
        ::chmod(map.Host(rel).c_str(), 0755);
    }
    FileServices& dos() { return map.Services(); }
    ScopedDriveMap map;
};

TEST_F(Exec, RequestsByKind) {
    Script("c/work/-run", "exit 0\n");
    Script("c/work/job.bat", "exit 0\n");
    RecordingRunner rr;
    int code = 0;
    ExecSpec spec;
    spec.program = "C:\\work\\-run";
    spec.parameters = "one \"two three\" 'x'";
    // Becomes ./-file in the list, so that the program cannot take a file name for an option.
    spec.args = {"-file"};
    spec.dosCwd = "C:\\WORK";
    ASSERT_EQ(ExecProgram(dos(), rr, spec, rr.Hooks(), code), 0);
    ASSERT_EQ(rr.requests.size(), 1u);
    const auto& q = rr.requests[0];
    // Parameters are split without a shell: double quotes join words and vanish, while single
    // quotes are ordinary characters. The args follow the parameters.
    EXPECT_EQ(q.argv, (std::vector<std::string>{map.Host("c/work/-run"), "one", "two three",
                                                 "'x'", "./-file"}));
    EXPECT_EQ(q.hostCwd, std::filesystem::canonical(map.Host("c/work")).string());
    EXPECT_EQ(rr.events, (std::vector<std::string>{"suspend", "run", "resume"}));

    // A fresh spec drops the parameters and args of the previous run, which would otherwise end up
    // in this request.
    spec = ExecSpec{};
    spec.kind = ExecKind::Script;
    spec.program = "C:\\WORK\\JOB.BAT";
    spec.dosCwd = "C:\\WORK";
    ASSERT_EQ(ExecProgram(dos(), rr, spec, {}, code), 0);
    // The script is named relative to its working directory, in the spelling found on disk and not
    // the one asked for.
    EXPECT_EQ(rr.requests[1].argv, (std::vector<std::string>{"/bin/sh", "./job.bat"}));

    spec = ExecSpec{};
    spec.kind = ExecKind::CommandLine;
    spec.parameters = "ls | wc";
    ASSERT_EQ(ExecProgram(dos(), rr, spec, {}, code), 0);
    // The typed line stays one argument, so the pipe is left to the shell.
    EXPECT_EQ(rr.requests[2].argv, (std::vector<std::string>{"/bin/sh", "-c", "ls | wc"}));
    EXPECT_EQ(rr.requests[2].envChanges.front().first, "PLATFORM_SCRIPT");
    EXPECT_FALSE(rr.requests[2].envChanges.front().second);
}

TEST_F(Exec, ResultsAndWaiting) {
    RecordingRunner rr;
    // Results are used up in this order: exit code 3, death by signal 9, and a start that failed
    // with ENOENT. The signal is reported as 128 + 9 = 137, and the failed start as error 2 from
    // the call itself.
    rr.Push({3, 0, 0, {}});
    rr.Push({0, 9, 0, {}});
    rr.Push({0, 0, ENOENT, {}});
    ExecSpec spec;
    spec.kind = ExecKind::InteractiveShell;
    int code = 0;
    EXPECT_EQ(ExecProgram(dos(), rr, spec, rr.Hooks(), code), 0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ExecProgram(dos(), rr, spec, rr.Hooks(), code), 0);
    EXPECT_EQ(code, 137);
    // Drops the events of the two earlier runs, so that the list below holds the failed start
    // alone.
    rr.events.clear();
    EXPECT_EQ(ExecProgram(dos(), rr, spec, rr.Hooks(), code), 2);
    // A start that failed waits for a key before the display comes back.
    EXPECT_EQ(rr.events, (std::vector<std::string>{"suspend", "run", "key", "resume"}));
    // A missing working directory is found before the runner is called, so no result needs to be
    // queued.
    spec.dosCwd = "C:\\nowhere";
    rr.requests.clear();
    EXPECT_EQ(ExecProgram(dos(), rr, spec, {}, code), 3);
    EXPECT_TRUE(rr.requests.empty()); // nothing runs
}

TEST_F(Exec, QuotingKeepsOneWord) {
    struct Row {
        std::string name;
        bool slashC;
        std::string out;
    } rows[] = {
        {"plain-name.txt", false, "plain-name.txt"},
        {"it's here", false, "'it'\\''s here'"},
        {"$(rm -rf x)", false, "'$(rm -rf x)'"},
        {"-rf", false, "./-rf"},
        {"a b", true, "\"a b\""},
    };
    for (const auto& r : rows) {
        std::string out;
        ASSERT_TRUE(QuoteForCommandLine(r.name, r.slashC, out));
        EXPECT_EQ(out, r.out);
    }
    std::string out;
    // A double quote inside the name cannot be expressed in that style, so the call fails instead
    // of giving a broken word.
    EXPECT_FALSE(QuoteForCommandLine("a\"b", true, out));
    // A quoted stretch joins the text that touches it, outer blanks make no empty words, and $HOME
    // is not expanded.
    EXPECT_EQ(TokenizeParameters("  a  \"b c\"d  $HOME "),
              (std::vector<std::string>{"a", "b cd", "$HOME"}));
}

TEST_F(Exec, RealSpawnRunsTheIntendedFileOnly) {
    // Names that start with '-' or hold shell metacharacters reach exec as they are.
    const std::string names[] = {"-n", "x;touch PWNED", "$(touch PWNED)", "a'b\"c `touch PWNED`"};
    int i = 0;
    for (const auto& n : names) {
        // Each script leaves a numbered file in its working directory and exits with 3, so both
        // the file and the code show that this very script ran.
        Script("c/work/" + n, "echo ran > \"out" + std::to_string(i) + "\"\nexit 3\n");
        PosixRunner runner;
        ExecSpec spec;
        spec.program = "C:\\work\\" + n;
        spec.dosCwd = "C:\\work";
        int code = 0;
        EXPECT_EQ(ExecProgram(dos(), runner, spec, {}, code), 0) << n;
        EXPECT_EQ(code, 3) << n;
        EXPECT_TRUE(std::filesystem::exists(map.Host("c/work/out" + std::to_string(i)))) << n;
        ++i;
    }
    // A typed line with a quoted file name: the name stays one word.
    std::string quoted;
    // Unquoted, the shell would end the cat command at the semicolon and run touch, creating
    // PWNED.
    ASSERT_TRUE(QuoteForCommandLine(names[1], false, quoted));
    PosixRunner runner;
    ExecSpec spec;
    spec.kind = ExecKind::CommandLine;
    spec.parameters = "cat " + quoted + " > copied";
    spec.dosCwd = "C:\\work";
    int code = 0;
    EXPECT_EQ(ExecProgram(dos(), runner, spec, {}, code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(map.Host("c/work/copied")));
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/work/PWNED")));
    EXPECT_FALSE(std::filesystem::exists(map.Host("c/PWNED")));
    // A missing program is reported by the call's own result, not through the exit code.
    EXPECT_EQ(ExecProgram(dos(), runner, ExecSpec{ExecKind::Direct, "C:\\work\\missing", "", {},
                                                  "C:\\work", false},
                          {}, code),
              2);
}

} // namespace
