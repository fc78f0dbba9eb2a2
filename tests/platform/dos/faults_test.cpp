// The fault injector: each DOS error the copy engine must handle, and DOS_FAULTS rules.
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

using namespace platform::dos;

namespace {

// Gives each test its own drive map, with the host directory "c" seen as drive C:. The file is
// 10000 bytes long so that a read fault after 4096 bytes falls inside it.
class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Ok()) << map.Error();
        map.WriteHostFile("c/src/a.txt", std::string(10000, 'a'));
        map.MakeHostDir("c/out");
    }
    FileServices& dos() { return map.Services(); }
    // Adds one rule to the injector behind dos(). By default it strikes from the first byte. A
    // times of 0 does not switch the rule off, while 1 lets it strike once.
    void Rule(FaultOp op, Err e, std::string pattern, std::uint64_t after = 0,
              unsigned times = 0) {
        FaultRule r;
        r.op = op;
        r.error = e;
        r.pattern = std::move(pattern);
        r.after = after;
        r.times = times;
        map.Faults().AddRule(r);
    }
    ScopedDriveMap map;
};

TEST_F(Faults, CallsFailWithTheGivenError) {
    struct Row {
        FaultOp op;
        Err err;
    } rows[] = {{FaultOp::Open, 2},    {FaultOp::Open, 5},      {FaultOp::Open, 32},
                {FaultOp::Create, 5},  {FaultOp::Create, 19},   {FaultOp::Create, 39},
                {FaultOp::Erase, 5},   {FaultOp::MakeDir, 5},   {FaultOp::SetAttr, 5},
                {FaultOp::GetAttr, 3}, {FaultOp::Rename, 5},    {FaultOp::Replace, 5},
                {FaultOp::RemoveDir, 5}, {FaultOp::Find, 21}};
    for (const auto& r : rows) {
        // Without this, the first Open rule would still match in the later Open rows and give its
        // own error.
        map.Faults().ClearRules();
        // The pattern is upper case and the calls mostly lower case, so matching ignores case. For
        // Replace only the target ends in .txt, which shows that the rule is matched against the
        // target too.
        Rule(r.op, r.err, "C:\\SRC\\*.TXT");
        File f;
        // No row expects 0, so an operation without a case below fails the comparison instead of
        // passing unnoticed.
        Err got = 0;
        std::uint8_t a;
        Search s;
        SearchRec rec;
        switch (r.op) {
        case FaultOp::Open: got = dos().Open("c:\\src\\a.txt", 0, Create::OpenExisting, 0, f); break;
        case FaultOp::Create: got = dos().Open("C:\\src\\b.txt", 0, Create::CreateNew, 0, f); break;
        case FaultOp::Erase: got = dos().Erase("C:\\src\\a.txt"); break;
        case FaultOp::MakeDir: got = dos().MakeDir("C:\\src\\d.txt"); break;
        case FaultOp::SetAttr: got = dos().SetAttributes("C:\\src\\a.txt", 0); break;
        case FaultOp::GetAttr: got = dos().GetAttributes("C:\\src\\a.txt", a); break;
        case FaultOp::Rename: got = dos().Rename("C:\\src\\a.txt", "C:\\src\\c.txt"); break;
        case FaultOp::Replace: got = dos().Replace("C:\\src\\x", "C:\\src\\a.txt", false); break;
        case FaultOp::RemoveDir: got = dos().RemoveDir("C:\\src\\d.txt"); break;
        case FaultOp::Find: got = dos().FindFirst("C:\\src\\*.txt", 0, s, rec); break;
        default: break;
        }
        EXPECT_EQ(got, r.err) << int(r.op);
        EXPECT_FALSE(f.IsOpen());
    }
    // Paths that do not match pass through.
    map.Faults().ClearRules();
    // The rule covers another directory, so this open must reach the real file.
    Rule(FaultOp::Open, 5, "C:\\OUT\\*");
    File f;
    EXPECT_EQ(dos().Open("C:\\src\\a.txt", 0, Create::OpenExisting, 0, f), 0);
}

TEST_F(Faults, ReadAndWriteFailAfterNBytes) {
    Rule(FaultOp::Read, 30, "C:\\SRC\\A.TXT", 4096, 1);
    Rule(FaultOp::Write, 39, "C:\\OUT\\*.TMP", 1000, 1);
    File in;
    ASSERT_EQ(dos().Open("C:\\src\\a.txt", 0, Create::OpenExisting, 0, in), 0);
    std::string buf(8192, 0);
    std::size_t n = 0;
    // The read asks for 8192 bytes, delivers the 4096 before the fault and reports the error in
    // the same call. A caller must therefore look at n even when the call fails.
    EXPECT_EQ(in.Read(buf.data(), buf.size(), n), 30);
    EXPECT_EQ(n, 4096u);
    EXPECT_EQ(in.Read(buf.data(), buf.size(), n), 0); // times = 1: used up
    File out;
    std::string temp;
    ASSERT_EQ(dos().CreateTemp("C:\\OUT", "~NRP", out, temp), 0);
    // The first 1000 bytes really reach the file, as its size shows below, so a failed write
    // leaves a partial file behind.
    EXPECT_EQ(out.Write(buf.data(), 4000, n), 39);
    EXPECT_EQ(n, 1000u);
    std::uint64_t size = 0;
    out.Size(size);
    EXPECT_EQ(size, 1000u);
    // Close closes, then fails.
    Rule(FaultOp::Close, 29, "C:\\OUT\\*.TMP");
    // The handle is released although the call reports an error, so a caller must not close it
    // again.
    EXPECT_EQ(out.Close(), 29);
    EXPECT_EQ(dos().OpenHandleCount(), 1u); // only `in`
    Rule(FaultOp::SetTime, 5, "");
    EXPECT_EQ(in.SetTime(0x00210000), 5);
}

TEST_F(Faults, NextFailsMidSearch) {
    map.WriteHostFile("c/src/b.txt", "");
    // The rule names Next only, so FindFirst succeeds. The second file gives the search something
    // left to find, and the failure closes the search.
    Rule(FaultOp::Next, 30, "C:\\SRC\\*");
    Search s;
    SearchRec r;
    ASSERT_EQ(dos().FindFirst("C:\\src\\*.*", 0, s, r), 0);
    EXPECT_EQ(dos().FindNext(s, r), 30);
    EXPECT_FALSE(s.IsOpen());
}

// Each rule reads operation, error, after, times, pattern. An errno name is translated for its
// operation, so ENOSPC on a write becomes 39, while a plain number is taken as the DOS code
// itself. A rule that stops before the pattern field is refused.
TEST_F(Faults, RulesFromText) {
    std::vector<FaultRule> rules;
    std::string error;
    ASSERT_TRUE(ParseFaultRules("write,ENOSPC,4096,1,C:\\OUT\\*.TMP;read,EIO,0,0,C:\\*;"
                                "open,32,0,2,",
                                rules, error))
        << error;
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].op, FaultOp::Write);
    EXPECT_EQ(rules[0].error, 39);
    EXPECT_EQ(rules[0].after, 4096u);
    EXPECT_EQ(rules[0].times, 1u);
    EXPECT_EQ(rules[0].pattern, "C:\\OUT\\*.TMP");
    EXPECT_EQ(rules[1].error, 30); // EIO while reading
    EXPECT_EQ(rules[2].error, 32);
    EXPECT_FALSE(ParseFaultRules("frob,EIO,0,0,C:\\*", rules, error));
    EXPECT_EQ(error, "DOS_FAULTS: rule 1: unknown operation 'frob'");
    EXPECT_FALSE(ParseFaultRules("read,EWHAT,0,0,x", rules, error));
    EXPECT_FALSE(ParseFaultRules("read,EIO,0", rules, error));
}

} // namespace
