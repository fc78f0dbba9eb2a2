// The resource file: writing a block, reading it alone or appended to a program, and damaged
// files that must give an error status and never a crash.
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/string_collection.h"
#include "kit/core/string_list.h"
#include "kit/core/type_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kit {
namespace {

// Builds a valid resource file in memory and opens it again, so that tests can damage single bytes
// in between. Block writes two resources and returns the bytes; Open wraps such bytes in a stream
// and hands it to a ResourceFile. Damage to the index shows up on opening, as an error and no
// entries, while damage to an object shows up when that resource is read. The fixture must outlive
// the files it opens, because their streams point at its registry.
struct Fixture {
    TypeRegistry types;
    Fixture() { RegisterCoreTypes(types); }

    std::vector<std::uint8_t> Block(std::vector<std::uint8_t> prefix = {}) {
        MemoryStream out;
        out.SetTypeRegistry(&types);
        // Written before the writer is created, so the block starts after the prefix.
        out.Write(prefix.data(), prefix.size());
        ResourceWriter writer(out);
        StringList strings;
        strings.Put(63, "No");
        // The hex escapes end at U and P because these are not hex digits. A text starting with A
        // to F would be drawn into the escape.
        strings.Put(11427, "\x03Unable to initialize resources.\x0d\x03Program Halted");
        StringCollection names(2, 2);
        names.InsertText("alpha");
        names.InsertText("beta");
        EXPECT_TRUE(writer.Put("Strings", strings));
        EXPECT_TRUE(writer.Put("Names", names));
        EXPECT_FALSE(writer.Put("Names", names)); // keys are unique
        EXPECT_FALSE(writer.Put("", names));
        // The two refused entries do not spoil the block: Finish still succeeds, with two
        // resources in it.
        EXPECT_TRUE(writer.Finish());
        return out.Bytes();
    }

    std::unique_ptr<ResourceFile> Open(const std::vector<std::uint8_t>& bytes) {
        auto stream = std::make_unique<MemoryStream>(bytes);
        // Set before the stream is moved into the resource file, which reads through it from then
        // on.
        stream->SetTypeRegistry(&types);
        return std::make_unique<ResourceFile>(std::move(stream));
    }
};

TEST(ResourceFileTest, ReadsByKeyAloneAndAppendedToAProgram) {
    Fixture f;
    // The second pass puts 1000 bytes in front, and the same lookups must still work.
    for (std::vector<std::uint8_t> prefix :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(1000, 0x90)}) {
        SCOPED_TRACE(prefix.size());
        auto file = f.Open(f.Block(prefix));
        ASSERT_TRUE(file->GetStream().Ok());
        ASSERT_EQ(file->Count(), 2);
        // Keys come back in sorted order, although "Strings" was written first.
        EXPECT_EQ(file->KeyAt(0), "Names");
        EXPECT_EQ(file->KeyAt(1), "Strings");
        auto strings = file->ReadResourceAs<StringList>("Strings");
        ASSERT_NE(strings, nullptr);
        EXPECT_EQ(strings->Get(63), "No");
        auto names = file->ReadResourceAs<StringCollection>("Names");
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->TextAt(1), "beta");
        // A missing key is not an error: the result is null and the stream stays usable.
        EXPECT_EQ(file->ReadResource("Missing"), nullptr);
        EXPECT_TRUE(file->GetStream().Ok());
        // An object of another class than asked for is a damaged resource.
        EXPECT_EQ(file->ReadResourceAs<StringList>("Names"), nullptr);
        EXPECT_EQ(file->GetStream().Status, StreamGetError);
        // The info is the id that was found, 101, a string collection. This check comes last
        // because it leaves the stream in an error state.
        EXPECT_EQ(file->GetStream().ErrorInfo, 101);
    }
}

// Offsets inside a block written by Fixture::Block: the trailer's fields from the end.
std::size_t IndexOffset(const std::vector<std::uint8_t>& b) {
    // The last four bytes hold the offset, low byte first: 0x34, 0x12, 0, 0 gives 0x1234. It can
    // index the bytes directly only when the block has no prefix.
    std::size_t at = b.size() - 4;
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::size_t>(b[at + 3]) << 24);
}

TEST(ResourceFileTest, DamagedIndexGivesAnErrorAndNoEntries) {
    Fixture f;
    const std::vector<std::uint8_t> good = f.Block();
    const std::size_t index = IndexOffset(good);
    const std::size_t trailer = good.size() - ResourceTrailerSize;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // The offsets follow the layout: a two-byte count at index, then the entry for "Names", whose
    // key takes 6 bytes with its length, followed by two four-byte fields. Writing 0x7F to the top
    // byte of a field makes it far larger than the file. Changing N to Z gives "Zames", which
    // sorts after "Strings".
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"shorter than a trailer", [](auto& b) { b.resize(5); }},
        {"truncated index", [&](auto& b) { b.erase(b.begin() + index + 5, b.begin() + trailer); }},
        {"cut at the end", [](auto& b) { b.pop_back(); }},
        {"wrong magic", [&](auto& b) { b[trailer] = 'X'; }},
        {"block longer than the file", [&](auto& b) { b[trailer + 7] = 0x7F; }},
        {"index offset past the block", [&](auto& b) { b[trailer + 11] = 0x7F; }},
        {"entry count too large",
         [&](auto& b) {
             b[index] = 0xFF;
             b[index + 1] = 0xFF;
         }},
        {"entry count past the index", [&](auto& b) { b[index] = 3; }},
        {"entry past the objects", [&](auto& b) { b[index + 2 + 6 + 7] = 0x7F; }},
        {"keys out of order", [&](auto& b) { b[index + 3] = 'Z'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so the faults do not add up.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        auto file = f.Open(bytes);
        // One bad entry empties the whole index; the good entries before it are not kept.
        EXPECT_EQ(file->Count(), 0);
        EXPECT_NE(file->GetStream().Status, StreamOk);
        EXPECT_EQ(file->ReadResource("Strings"), nullptr);
    }
}

TEST(ResourceFileTest, DamagedEntryGivesNilAndTheStreamsError) {
    Fixture f;
    const std::vector<std::uint8_t> good = f.Block();
    // The first object of the block is "Strings" (a string list, type 102).
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int status;
    };
    // 0x7777 is no registered id, while 100 is that of a plain collection. The bytes 0xFF, 0x0F
    // make a text length of 4095, more than the entry holds.
    const Case cases[] = {
        {"unknown type id",
         [](auto& b) {
             b[0] = 0x77;
             b[1] = 0x77;
         },
         StreamGetError},
        {"type id of another class", [](auto& b) { b[0] = 100; }, StreamGetError},
        {"text length past the entry",
         [](auto& b) {
             b[6] = 0xFF;
             b[7] = 0x0F;
         },
         StreamReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        auto file = f.Open(bytes);
        // The index is intact, so both entries are listed and the error appears only on reading.
        ASSERT_EQ(file->Count(), 2);
        EXPECT_EQ(file->ReadResource("Strings"), nullptr);
        EXPECT_EQ(file->GetStream().Status, c.status);
    }
}

TEST(ResourceFileTest, EveryTruncationAndByteFlipIsSurvived) {
    Fixture f;
    const std::vector<std::uint8_t> good = f.Block();
    for (std::size_t length = 0; length < good.size(); ++length) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(length));
        auto file = f.Open(bytes);
        // The trailer lies at the end, so any cut damages it and no entries may appear.
        EXPECT_EQ(file->Count(), 0) << length;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Flips the lowest bit, the highest bit, and then all eight.
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[at] ^= flip;
            auto file = f.Open(bytes);
            // Results are not checked, since a flip inside a text can still give a valid object.
            // The point is that each read returns.
            for (int i = 0; i < file->Count(); ++i)
                file->ReadResource(file->KeyAt(i));
        }
    }
}

} // namespace
} // namespace kit
