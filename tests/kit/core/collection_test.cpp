// Collections: growth and errors, stored form, the sorted insertion rules, string collections.
#include "kit/core/collection.h"
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/string_collection.h"
#include "kit/core/type_ids.h"
#include "kit/core/type_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kit {
namespace {

// Checks collections that own their items, using a small integer item that can travel through a
// stream. N builds an item, Insert takes it by reference and empties the caller's pointer when it
// accepts it, and ValueAt or Contents reads the result back. Subclasses hook in through virtual
// methods: one records errors, one limits the item types that Load accepts, and one supplies the
// comparison behind sorted insertion. Tests that stream items must register the item class under
// id 600 and give the stream that registry before reading or writing objects.
class Number : public Object {
public:
    Number() = default;
    Number(int value, char tag = ' ') : Value(value), Tag(tag) {}
    int Value = 0;
    // Tells items with equal values apart in the ordering tests. It is neither compared nor
    // stored, so a loaded item has a blank tag again.
    char Tag = ' ';
    void Load(Stream& s) override { Value = s.ReadI32(); }
    void Store(Stream& s) const override { s.WriteI32(Value); }
};

std::unique_ptr<Object> N(int value, char tag = ' ') {
    return std::make_unique<Number>(value, tag);
}

// The cast is unchecked, so the collection must hold Number items and i must be a valid index; At
// gives null past the end.
int ValueAt(const Collection& c, int i) {
    return static_cast<Number*>(c.At(i))->Value;
}

class RecordingCollection : public Collection {
public:
    using Collection::Collection;
    // Records the code and info of each failure in call order, so a test can carry on after it and
    // compare the whole sequence.
    void Error(int code, int info) override { Errors.push_back({code, info}); }
    std::vector<std::pair<int, int>> Errors;
};

TEST(CollectionTest, GrowsByDeltaAndReportsBadIndexAndFullness) {
    // Limit 2 with delta 3: the third insert raises the limit to 5, and the fifth fills it
    // exactly.
    RecordingCollection c(2, 3);
    for (int i = 0; i < 5; ++i) {
        // A named pointer is needed because Insert takes a reference that it can empty on success.
        auto item = N(i);
        EXPECT_TRUE(c.Insert(item));
    }
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.Limit(), 5);
    // Index 5 equals the count, so it is the first invalid one. The failure is recorded as {-1,
    // 5}, with the index as info.
    EXPECT_EQ(c.At(5), nullptr);
    auto item = N(9);
    EXPECT_FALSE(c.AtInsert(7, item));
    EXPECT_NE(item, nullptr); // refused items stay with the caller
    EXPECT_EQ(c.Errors, (std::vector<std::pair<int, int>>{{-1, 5}, {-1, 7}}));

    // A delta of 0 forbids growth, so the second insert into a limit of 1 is refused and reported
    // with code -2.
    RecordingCollection fixed(1, 0);
    auto a = N(1), b = N(2);
    EXPECT_TRUE(fixed.Insert(a));
    EXPECT_FALSE(fixed.Insert(b));
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(fixed.Errors, (std::vector<std::pair<int, int>>{{-2, 0}}));

    c.SetLimit(1); // never below the count
    EXPECT_EQ(c.Limit(), 5);
    // Destroys item 0 and closes the gap, leaving 1, 2, 3, 4.
    c.AtFree(0);
    EXPECT_EQ(ValueAt(c, 0), 1);
    // Unlike AtFree, this hands ownership back. The collection is left with 2, 3, 4, which the
    // checks below rely on.
    auto taken = c.AtDelete(0);
    EXPECT_EQ(static_cast<Number*>(taken.get())->Value, 1);
    EXPECT_EQ(c.IndexOf(c.At(1)), 1);
    EXPECT_EQ(c.IndexOf(taken.get()), -1);
    // Both 3 and 4 satisfy the condition, so the result also proves that the search runs from the
    // front.
    Object* match = c.FirstMatch([](Object* o) { return static_cast<Number*>(o)->Value > 2; });
    EXPECT_EQ(static_cast<Number*>(match)->Value, 3);
    int sum = 0;
    c.ForEachItem([&](Object* o) { sum += static_cast<Number*>(o)->Value; });
    EXPECT_EQ(sum, 2 + 3 + 4);
}

TEST(CollectionTest, StoredFormRoundTripsAndLoadChecksCounts) {
    TypeRegistry types;
    RegisterCoreTypes(types);
    // 600 is 0x0258, which appears in the stored bytes as 0x58, 0x02.
    types.RegisterType<Number>(600);
    Collection c(4, 2);
    auto a = N(7), b = N(-1);
    c.Insert(a);
    c.Insert(b);
    MemoryStream s;
    // The stream looks up type ids here, so the registry must be set before the first object is
    // written or read.
    s.SetTypeRegistry(&types);
    s.WriteObject(&c);
    // Id 100, count 2, limit 4 and delta 2 take two bytes each. Each item follows as its own type
    // id and a four-byte value, with -1 stored as four 0xFF bytes.
    EXPECT_EQ(s.Bytes(),
              (std::vector<std::uint8_t>{100, 0, 2, 0, 4,    0,    2,    0,    0x58, 0x02,
                                         7,   0, 0, 0, 0x58, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}));
    s.Seek(0);
    auto back = s.ReadObjectAs<Collection>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Limit(), 4);
    EXPECT_EQ(back->Delta(), 2);
    EXPECT_EQ(ValueAt(*back, 1), -1);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each case starts with id 100, then count, limit and delta. In the third, count and limit are
    // both 0x3FF0 (16368), so they agree with each other, but the data ends after one item. In the
    // last, the item id 0x0299 (665) is not registered.
    const Case bad[] = {
        {"count over limit", {100, 0, 3, 0, 2, 0, 0, 0}},
        {"limit over maximum", {100, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"count past the data", {100, 0, 0xF0, 0x3F, 0xF0, 0x3F, 0, 0, 0x58, 0x02, 1, 0, 0, 0}},
        {"item of unknown type", {100, 0, 1, 0, 1, 0, 0, 0, 0x99, 0x02}},
    };
    for (const Case& c2 : bad) {
        SCOPED_TRACE(c2.name);
        MemoryStream r(c2.bytes);
        r.SetTypeRegistry(&types);
        EXPECT_EQ(r.ReadObject(), nullptr);
        // The cases fail at different checks, so only the fact of an error is required here, not
        // one particular status.
        EXPECT_NE(r.Status, StreamOk);
    }
}

class OnlyNumbers : public Collection {
protected:
    // The span points at a static array, so it stays valid after the return; a span over a local
    // array would dangle.
    std::span<const std::uint16_t> AcceptedItemTypes() const override { return ids; }
    static constexpr std::array<std::uint16_t, 1> ids = {600};
};

TEST(CollectionTest, ItemTypesCanBeRestricted) {
    TypeRegistry types;
    RegisterCoreTypes(types);
    types.RegisterType<Number>(600);
    // A collection holding a string collection: refused by a list that takes numbers only.
    std::vector<std::uint8_t> bytes = {1, 0, 1, 0, 0, 0, 101, 0, 0, 0, 0, 0, 0, 0};
    // Load is called directly below, so the bytes start at the count, with no id 100 in front:
    // count 1, limit 1, delta 0, then an item of id 101 with three zero fields.
    MemoryStream s(bytes);
    s.SetTypeRegistry(&types);
    OnlyNumbers list;
    list.Load(s);
    EXPECT_EQ(s.Status, StreamGetError);
    // The info is the refused id. 101 is a registered type, so it is the list's own restriction
    // that stops it.
    EXPECT_EQ(s.ErrorInfo, 101);
    EXPECT_EQ(list.Count(), 0);
}

// Compares Values; Unsorted mimics a comparator that calls every other item smaller.
class NumberList : public SortedCollection {
public:
    NumberList(std::uint16_t flags, bool unsorted = false, bool descending = false)
        : SortedCollection(4, 4), unsorted_(unsorted), descending_(descending) {
        Flags = flags;
    }
    // Gives a negative, zero or positive result from the values alone, ignoring tags. In unsorted
    // mode two different values give -1 whichever comes first, and descending turns that into 1.
    int Compare(const Object* a, const Object* b) const override {
        int x = static_cast<const Number*>(a)->Value;
        int y = static_cast<const Number*>(b)->Value;
        int c = unsorted_ ? (x == y ? 0 : -1) : (x < y ? -1 : (x > y ? 1 : 0));
        return descending_ ? -c : c;
    }

private:
    bool unsorted_, descending_;
};

// Writes each value, its tag if it has one, and a space. The space also follows the last item,
// which is why the expected strings end in one.
std::string Contents(const Collection& c) {
    std::string out;
    for (int i = 0; i < c.Count(); ++i) {
        auto* n = static_cast<Number*>(c.At(i));
        out += std::to_string(n->Value);
        if (n->Tag != ' ') out += n->Tag;
        out += ' ';
    }
    return out;
}

TEST(SortedCollectionTest, InsertionTable) {
    struct Case {
        const char* name;
        std::uint16_t flags;
        bool unsorted, descending;
        std::vector<int> inserts;
        std::string expected;
        int refused;
    };
    // In the third case the second 2 and the second 1 are refused, hence 2. The unsorted
    // descending case puts each new item in front: 3, then 1 3, then 2 1 3. The last case shows
    // that duplicates are found even when the list is not in sorted order: the second 3 is refused
    // although a 1 lies between.
    const Case cases[] = {
        {"sorted ascending", SortDuplicates, false, false, {5, 1, 3, 2, 4}, "1 2 3 4 5 ", 0},
        {"sorted descending", SortDuplicates, false, true, {5, 1, 3, 2, 4}, "5 4 3 2 1 ", 0},
        {"duplicates refused", 0, false, false, {2, 1, 2, 1, 3}, "1 2 3 ", 2},
        {"unsorted appends", SortDuplicates, true, false, {3, 1, 2}, "3 1 2 ", 0},
        {"unsorted descending prepends", SortDuplicates, true, true, {3, 1, 2}, "2 1 3 ", 0},
        {"insertion order",
         SortDuplicates | SortInsertionOrder,
         false,
         false,
         {3, 1, 3, 2},
         "3 1 3 2 ",
         0},
        {"insertion order without duplicates",
         SortInsertionOrder,
         false,
         false,
         {3, 1, 3, 2},
         "3 1 2 ",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberList list(c.flags, c.unsorted, c.descending);
        int refused = 0;
        for (int v : c.inserts) {
            auto item = N(v);
            if (!list.Insert(item)) {
                ++refused;
                EXPECT_NE(item, nullptr);
            }
        }
        EXPECT_EQ(Contents(list), c.expected);
        EXPECT_EQ(refused, c.refused);
    }
}

// Values decide equality, so a new 2 lands before the 2s already there: 2a, then 2b 2a, then 2c 2b
// 2a.
TEST(SortedCollectionTest, EqualItemGoesInFrontOfItsEquals) {
    NumberList list(SortDuplicates);
    for (auto [v, tag] : {std::pair{1, 'a'}, {2, 'a'}, {2, 'b'}, {3, 'a'}, {2, 'c'}}) {
        auto item = N(v, tag);
        ASSERT_TRUE(list.Insert(item));
    }
    EXPECT_EQ(Contents(list), "1a 2c 2b 2a 3a ");
    int index = -1;
    Number key(2);
    EXPECT_TRUE(list.Search(&key, index));
    // Of the three equal items at 1 to 3, Search gives the first, the same place where another 2
    // would go.
    EXPECT_EQ(index, 1);
    Number missing(0);
    EXPECT_FALSE(list.Search(&missing, index));
    // On a miss the index is the insertion point: 0 for a value below all others, and 5, the
    // count, for one above them.
    EXPECT_EQ(index, 0);
    Number past(9);
    EXPECT_FALSE(list.Search(&past, index));
    EXPECT_EQ(index, 5);
}

class FullList : public NumberList {
public:
    // The base constructor sets limit 4; a delta of 0 then makes the fifth insert fail.
    FullList() : NumberList(SortDuplicates) { SetDelta(0); }
    // Stays true once set, and ignores other error codes.
    void Error(int code, int) override { Overflowed = Overflowed || code == CollectionCannotGrow; }
    bool Overflowed = false;
};

TEST(SortedCollectionTest, FullListRefusesAndHandsTheItemBack) {
    FullList list;
    for (int v : {4, 3, 2, 1}) {
        auto item = N(v);
        ASSERT_TRUE(list.Insert(item));
    }
    // 0 would belong at index 0, so unchanged contents show that a failed insert has not shifted
    // anything.
    auto extra = N(0);
    EXPECT_FALSE(list.Insert(extra));
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(list.Overflowed);
    EXPECT_EQ(Contents(list), "1 2 3 4 ");
}

TEST(StringCollectionTest, KeepsInsertionOrderAndRoundTrips) {
    TypeRegistry types;
    RegisterCoreTypes(types);
    StringCollection list(2, 1);
    EXPECT_EQ(list.Flags, 5);
    // From limit 2 with delta 1, four texts raise the limit twice, to the 4 seen in the stored
    // bytes. The default flags keep the repeated "b" and the order of insertion.
    for (const char* t : {"b", "a", "b", ""})
        EXPECT_TRUE(list.InsertText(t));
    EXPECT_EQ(list.TextAt(0), "b");
    EXPECT_EQ(list.TextAt(2), "b");
    // An index past the end gives the same empty text as the stored "" at index 3, so only Count
    // tells them apart.
    EXPECT_EQ(list.TextAt(9), "");
    MemoryStream s;
    s.SetTypeRegistry(&types);
    s.WriteObject(&list);
    // The items have no type ids here: each is a length byte and its characters, and the empty
    // text is a single 0.
    EXPECT_EQ(s.Bytes(),
              (std::vector<std::uint8_t>{101, 0, 4, 0, 4, 0, 1, 0, 1, 'b', 1, 'a', 1, 'b', 0}));
    s.Seek(0);
    auto back = s.ReadObjectAs<StringCollection>();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), 4);
    EXPECT_EQ(back->TextAt(1), "a");
    EXPECT_EQ(back->TextAt(3), "");

    StringCollection sorted(4, 4);
    // Set while the list is empty, so that one rule covers all the texts. They are now sorted and
    // the second "apple" is refused, leaving three.
    sorted.Flags = 0;
    for (const char* t : {"pear", "apple", "fig", "apple"})
        sorted.InsertText(t);
    EXPECT_EQ(sorted.Count(), 3);
    EXPECT_EQ(sorted.TextAt(0), "apple");
    EXPECT_EQ(sorted.TextAt(2), "pear");
}

} // namespace
} // namespace kit
