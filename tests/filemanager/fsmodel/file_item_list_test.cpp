// File item lists: the sort keys and directions, ties, overflow and the tag helpers.
#include "filemanager/fsmodel/file_item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norp {
namespace {

// Fills lists from small tables of entries and compares the resulting order for each sort key and
// direction. Ties in size, date or extension fall back to the name with case ignored; in a list
// ascending by name, an item equal to an earlier one goes in front of it. The list owns what is
// added, so the checks work on copied names or raw pointers. Growth, overflow, bulk adding and the
// tag helpers are covered as well.
struct Entry {
    const char* name;
    std::uint64_t size;
    std::uint32_t time;
};

std::vector<std::string> Sorted(const std::vector<Entry>& entries, FileSortKey key, bool down) {
    // Room for 30 items, growing by 10; a growth of 0, used further down, makes the first number a
    // hard limit.
    FileItemList list(30, 10, key, down);
    for (const auto& e : entries)
        list.Add(std::make_unique<FileItem>(e.name, nullptr, 0, e.size, e.time));
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.ItemAt(i)->name);
    return names;
}

using Names = std::vector<std::string>;

constexpr std::uint32_t Date(int year, int month, int day) {
    // Years since 1980 sit above four bits of month and five of day, and the shift by 16 leaves a
    // time of zero below. 1995-01-01 is 15 << 9 | 1 << 5 | 1 = 0x1E21, giving 0x1E210000.
    return std::uint32_t((year - 1980) << 9 | month << 5 | day) << 16;
}

TEST(FileItemList, EachKeyAndDirection) {
    const std::uint64_t big = 3ull << 30; // 3 GiB: past every 32-bit signed size
    const std::vector<Entry> entries = {
        {"c.txt", 10, Date(1995, 1, 1)},
        {"X.BAT", big, Date(2050, 6, 1)}, // a date whose packed form has the top bit set
        {"README", 10, Date(1980, 1, 1)},
        {"a.txt", 7, Date(2000, 1, 1)},
        {"B.TXT", 10, Date(1995, 1, 1)},
    };
    // A descending order is the exact mirror of the ascending one, ties included: B.TXT, c.txt and
    // README share size 10 and come out by name, then by name reversed.
    struct Case {
        FileSortKey key;
        bool down;
        Names expected;
    } cases[] = {
        {SortByName, false, {"a.txt", "B.TXT", "c.txt", "README", "X.BAT"}},
        {SortByName, true, {"X.BAT", "README", "c.txt", "B.TXT", "a.txt"}},
        {SortByExtension, false, {"README", "X.BAT", "a.txt", "B.TXT", "c.txt"}},
        {SortByExtension, true, {"c.txt", "B.TXT", "a.txt", "X.BAT", "README"}},
        {SortBySize, false, {"a.txt", "B.TXT", "c.txt", "README", "X.BAT"}},
        {SortBySize, true, {"X.BAT", "README", "c.txt", "B.TXT", "a.txt"}},
        {SortByDate, false, {"README", "B.TXT", "c.txt", "a.txt", "X.BAT"}},
        {SortByDate, true, {"X.BAT", "a.txt", "c.txt", "B.TXT", "README"}},
        {SortUnsorted, false, {"c.txt", "X.BAT", "README", "a.txt", "B.TXT"}},
        {SortUnsorted, true, {"B.TXT", "a.txt", "README", "X.BAT", "c.txt"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sorted(entries, c.key, c.down), c.expected)
            << "key " << int(c.key) << (c.down ? " descending" : " ascending");
}

TEST(FileItemList, BulkPlacementMatchesOneAddEach) {
    // Names, sizes and dates drawn from small sets, so every key meets ties.
    std::vector<Entry> entries;
    const char* names[] = {"b.txt", "A.TXT", "a.txt", "c", "B.TXT", "x.bat"};
    // The three cycles repeat together after 12 entries, giving 12 different entries five times
    // each. A.TXT and a.txt tie by name but differ in spelling, so a wrong order among ties shows
    // in the exact comparison.
    for (int i = 0; i < 60; ++i)
        entries.push_back(
            {names[(i * 7) % 6], std::uint64_t((i * 5) % 3), Date(1990 + (i * 3) % 4, 1, 1)});
    // Counting from SortByName to SortUnsorted relies on the keys having consecutive values.
    for (int key = SortByName; key <= SortUnsorted; ++key)
        for (bool down : {false, true}) {
            FileItemList one(8, 8, FileSortKey(key), down), bulk(8, 8, FileSortKey(key), down);
            std::vector<std::unique_ptr<FileItem>> items;
            for (const auto& e : entries) {
                one.Add(std::make_unique<FileItem>(e.name, nullptr, 0, e.size, e.time));
                items.push_back(std::make_unique<FileItem>(e.name, nullptr, 0, e.size, e.time));
                items.back()->tagged = true; // tell the lists apart below
            }
            bulk.AddAll(std::move(items));
            ASSERT_EQ(bulk.Count(), one.Count());
            for (int i = 0; i < one.Count(); ++i) {
                const FileItem& a = *one.ItemAt(i);
                const FileItem& b = *bulk.ItemAt(i);
                EXPECT_TRUE(a.name == b.name && a.size == b.size && a.time == b.time)
                    << "key " << key << (down ? " descending" : "") << " at " << i;
            }
        }
    // Three items for two places: a and b stay, so the bulk call drops what sorts last, not what
    // came last in the input.
    FileItemList small(2, 0, SortByName, false);
    std::vector<std::unique_ptr<FileItem>> three;
    for (const char* n : {"c", "a", "b"})
        three.push_back(std::make_unique<FileItem>(n, nullptr, 0, 0, 0));
    small.AddAll(std::move(three));
    EXPECT_EQ(small.Count(), 2);
    EXPECT_TRUE(small.overflowed);
    EXPECT_EQ(small.ItemAt(1)->name, "b");
}

TEST(FileItemList, EqualItemsGoInFront) {
    FileItemList list(4, 4, SortByName, false);
    auto first = std::make_unique<FileItem>("SAME", nullptr, 0, 1, 1);
    auto second = std::make_unique<FileItem>("same", nullptr, 0, 1, 1);
    // Add takes over ownership, so raw pointers are kept to tell the two items apart.
    FileItem* firstRaw = first.get();
    FileItem* secondRaw = second.get();
    list.Add(std::move(first));
    list.Add(std::move(second));
    EXPECT_EQ(list.ItemAt(0), secondRaw);
    EXPECT_EQ(list.ItemAt(1), firstRaw);
}

TEST(FileItemList, FullListDropsTheItemAndSaysSo) {
    FileItemList list(2, 0, SortUnsorted, false);
    EXPECT_TRUE(list.Add(std::make_unique<FileItem>("A", nullptr, 0, 0, 0)));
    EXPECT_TRUE(list.Add(std::make_unique<FileItem>("B", nullptr, 0, 0, 0)));
    EXPECT_FALSE(list.overflowed);
    // The item is handed over even when it is refused, so the caller cannot get it back; the flag
    // is what tells that the list is incomplete.
    EXPECT_FALSE(list.Add(std::make_unique<FileItem>("C", nullptr, 0, 0, 0)));
    EXPECT_TRUE(list.overflowed);
    EXPECT_EQ(list.Count(), 2);
}

TEST(FileItemList, GrowsPastTheKitsStoredLimit) {
    FileItemList list(64, 64, SortUnsorted, false);
    const int many = kit::MaxCollectionSize + 100;
    for (int i = 0; i < many; ++i)
        ASSERT_TRUE(list.Add(std::make_unique<FileItem>(std::to_string(i), nullptr, 0, 0, 0)));
    EXPECT_EQ(list.Count(), many);
    EXPECT_FALSE(list.overflowed);
}

TEST(FileItemList, TagHelpersAndExactLookup) {
    FileItemList list(8, 8, SortUnsorted, false);
    for (const char* n : {"README.TXT", "a", "b", "README.TXT"})
        list.Add(std::make_unique<FileItem>(n, nullptr, 0, 0, 0));
    EXPECT_FALSE(HasTagged(list));
    EXPECT_EQ(CountTagged(list), 0);
    list.ItemAt(2)->ToggleTag();
    EXPECT_TRUE(HasTagged(list));
    EXPECT_FALSE(HasSeveralTagged(list));
    list.ItemAt(3)->ToggleTag();
    EXPECT_TRUE(HasSeveralTagged(list));
    EXPECT_EQ(CountTagged(list), 2);
    // Case counts in this lookup: the lower-case name gives -1, and of the two equal names the
    // first index is returned.
    EXPECT_EQ(FindItemIndex("readme.txt", list), -1);
    EXPECT_EQ(FindItemIndex("README.TXT", list), 0);
}

} // namespace
} // namespace norp
