// The buffered DOS file stream over the platform's file services.
#include "kit/core/core_types.h"
#include "kit/core/dos_file_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kit {
namespace {

// Runs DosFileStream on a mapped C: drive, which each test sets up for itself, and checks both
// what the stream reports and, through HostFile, what reached the host's disk. Writing streams
// live in an inner block, because their bytes may still wait in the buffer until the destructor
// closes the file. Only after that block do the tests read the host file or open a second stream
// on it. HostFile returns an empty string for a file it can't open, so a missing file shows up as
// a failed comparison.
std::string HostFile(const platform::dos::ScopedDriveMap& map, const char* relative) {
    std::ifstream in(map.Host(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DosFileStreamTest, WritesReadsAndSeeksThroughTheBuffer) {
    platform::dos::ScopedDriveMap map;
    ASSERT_TRUE(map.Ok()) << map.Error();
    {
        // The buffer holds 16 bytes, or eight fields, so the 200 bytes written below pass through
        // it many times.
        DosFileStream out("C:\\DATA.BIN", StreamCreate | 0x10, 16);
        ASSERT_TRUE(out.Ok());
        for (int i = 0; i < 100; ++i)
            out.WriteU16(static_cast<std::uint16_t>(i));
        // Byte 4 is where field 2 starts, so the rewrite replaces the value 2 and the size must
        // stay at 200.
        out.Seek(4);
        out.WriteU16(0xBEEF); // rewrite inside what was written
        EXPECT_EQ(out.GetSize(), 200);
        out.Seek(0);
        EXPECT_EQ(out.ReadU16(), 0);
        out.Seek(4);
        EXPECT_EQ(out.ReadU16(), 0xBEEF);
        // Cuts the file after 75 fields, so the last value left is 74, stored at bytes 148 and
        // 149.
        out.Seek(150);
        out.Truncate();
        EXPECT_EQ(out.GetSize(), 150);
        EXPECT_TRUE(out.Ok());
    } // closed by the destructor
    EXPECT_EQ(HostFile(map, "c/DATA.BIN").size(), 150u);

    // The lower-case name must open the same file, since DOS names ignore case.
    DosFileStream in("C:\\data.bin", StreamOpenRead | 0x20, 16);
    ASSERT_TRUE(in.Ok());
    std::vector<std::uint8_t> all(150);
    ASSERT_TRUE(in.Read(all.data(), all.size())); // larger than the buffer
    // The low byte of 0xBEEF comes first.
    EXPECT_EQ(all[4], 0xEF);
    EXPECT_EQ(all[148], 74);
    in.Seek(10);
    EXPECT_EQ(in.ReadU16(), 5);
    EXPECT_EQ(in.ReadU16(), 6);
    // One byte is left at 149, so a two-byte read has to fail although it starts inside the file.
    in.Seek(149);
    in.ReadU16();
    EXPECT_EQ(in.Status, StreamReadError);
}

TEST(DosFileStreamTest, LargeWritesGoStraightOutAndSmallOnesKeepTheirPlace) {
    platform::dos::ScopedDriveMap map;
    ASSERT_TRUE(map.Ok()) << map.Error();
    std::string model;
    // Builds n letters that run through the alphabet from the given first one, so a piece that
    // lands in the wrong place changes the text.
    auto bytes = [](std::size_t n, char first) {
        std::string b(n, ' ');
        for (std::size_t i = 0; i < n; ++i)
            b[i] = static_cast<char>(first + i % 26);
        return b;
    };
    {
        DosFileStream out("C:\\MIX.BIN", StreamCreate, 16);
        ASSERT_TRUE(out.Ok());
        // Pending bytes first, then large writes: all keep their order.
        const std::string a = bytes(5, 'a'), b = bytes(40, 'A'), c = bytes(40, 'a'), d = bytes(3, 'A');
        out.Write(a.data(), a.size());
        out.Write(b.data(), b.size());
        // Empties the buffer, so that the next large write starts with no bytes waiting.
        out.Flush();
        out.Write(c.data(), c.size()); // nothing pending: straight to the file
        EXPECT_EQ(out.GetPos(), 85);
        // Position 20 lies inside the second piece, which covers bytes 5 to 44. The three bytes
        // fit the buffer and must replace text there without moving the end at 85.
        out.Seek(20);
        out.Write(d.data(), d.size()); // back inside what went out directly
        model = a + b + c;
        model.replace(20, 3, d);
        EXPECT_EQ(out.GetSize(), 85);
        // Reading elsewhere while the small write may still be pending: byte 60 is letter 15 of
        // the third piece, a 'p'.
        out.Seek(60);
        EXPECT_EQ(out.ReadU8(), static_cast<std::uint8_t>(model[60]));
        EXPECT_TRUE(out.Ok());
    }
    EXPECT_EQ(HostFile(map, "c/MIX.BIN"), model);
    // A large write the file refuses is the stream's error.
    DosFileStream in("C:\\MIX.BIN", StreamOpenRead, 16);
    const std::string big = bytes(64, 'x');
    // 64 bytes exceed the 16-byte buffer, so the refusal shows in the result of Write itself and
    // needs no Flush.
    EXPECT_FALSE(in.Write(big.data(), big.size()));
    EXPECT_EQ(in.Status, StreamError);
    EXPECT_EQ(HostFile(map, "c/MIX.BIN"), model);
}

TEST(DosFileStreamTest, FailedOpenIsAnInitErrorAndTheStreamCanBeReopened) {
    platform::dos::ScopedDriveMap map;
    ASSERT_TRUE(map.Ok()) << map.Error();
    ASSERT_TRUE(map.WriteHostFile("c/PROG.EXE", "program"));
    DosFileStream s("C:\\PROG.WKR", StreamOpenRead | 0x20);
    EXPECT_EQ(s.Status, StreamInitError);
    // 2 is the DOS error for a file that was not found.
    EXPECT_EQ(s.ErrorInfo, 2);
    EXPECT_FALSE(s.IsOpen());
    // A read on a stream that failed to open gives zero.
    EXPECT_EQ(s.ReadU8(), 0);

    // A successful Open on the same object also clears the earlier error, with no call to
    // ClearError.
    EXPECT_TRUE(s.Open("C:\\PROG.EXE", StreamOpenRead | 0x20));
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(s.ReadU8(), 'p');
    EXPECT_EQ(s.GetSize(), 7);

    EXPECT_FALSE(s.Open("C:\\PROG.EXE", 0x4100));
    EXPECT_EQ(s.Status, StreamInitError);
    // 12 is the DOS error for an invalid access code: the file exists, but the mode is refused.
    EXPECT_EQ(s.ErrorInfo, 12);

    // Writing to a file opened for reading fails with the DOS error.
    EXPECT_TRUE(s.Open("C:\\PROG.EXE", StreamOpenRead | 0x20));
    s.WriteU8(1);
    // A single byte can wait in the buffer, so the flush is what makes the write reach the file
    // before the status is checked.
    s.Flush();
    EXPECT_EQ(s.Status, StreamError);
    EXPECT_NE(s.ErrorInfo, 0);
}

TEST(DosFileStreamTest, ResourcesAppendedToAProgramFileAreFound) {
    platform::dos::ScopedDriveMap map;
    ASSERT_TRUE(map.Ok()) << map.Error();
    TypeRegistry types;
    RegisterCoreTypes(types);
    {
        DosFileStream out("C:\\NORP.EXE", StreamCreate, 64);
        out.SetTypeRegistry(&types);
        // Filler in place of program code. It puts the resources at offset 5000, beyond the first
        // 4096-byte buffer of the reading stream, so they can't be found by looking at the start
        // alone.
        std::string code(5000, 'M');
        out.Write(code.data(), code.size());
        ResourceWriter writer(out);
        StringList strings;
        strings.Put(64, "Yes");
        EXPECT_TRUE(writer.Put("Icons", strings));
        // Finish comes after the last Put and while the stream is still open.
        EXPECT_TRUE(writer.Finish());
    }
    auto stream = std::make_unique<DosFileStream>("C:\\NORP.EXE", StreamOpenRead | 0x20, 4096);
    stream->SetTypeRegistry(&types);
    // The resource file takes over the stream, while the registry stays outside and is declared
    // earlier, so it outlives both.
    ResourceFile file(std::move(stream));
    ASSERT_EQ(file.Count(), 1);
    auto strings = file.ReadResourceAs<StringList>("Icons");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->Get(64), "Yes");
}

} // namespace
} // namespace kit
