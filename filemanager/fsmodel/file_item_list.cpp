// FileItemList: ordering, overflow and the tag helpers.
#include "filemanager/fsmodel/file_item_list.h"

#include "kit/core/text.h"

#include <algorithm>
#include <array>

namespace norp {

namespace {

// Compares instead of subtracting, since the difference of two 64-bit sizes or 32-bit times need
// not fit an int.
template <class T> int Order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

using Comparator = int (*)(const FileItem&, const FileItem&);
// Compare indexes this table with the sort key, so the order here must match the key values; the
// first four entries also serve as its tie-breakers.
constexpr std::array<Comparator, 5> Comparators = {CompareByName, CompareByExtension, CompareBySize,
                                                   CompareByDate, CompareUnsorted};

} // namespace

int CompareByName(const FileItem& a, const FileItem& b) {
    return kit::CompareTextNoCase(a.name, b.name);
}

int CompareByExtension(const FileItem& a, const FileItem& b) {
    const int c = kit::CompareTextNoCase(a.GetExtension(), b.GetExtension());
    return c != 0 ? c : CompareByName(a, b);
}

int CompareBySize(const FileItem& a, const FileItem& b) {
    const int c = Order(a.size, b.size);
    return c != 0 ? c : CompareByName(a, b);
}

// The packed time holds the date in its high word, so plain integer order is chronological.
int CompareByDate(const FileItem& a, const FileItem& b) {
    const int c = Order(a.time, b.time);
    return c != 0 ? c : CompareByName(a, b);
}

// Not a true ordering: two different names give -1 whichever comes first, so it can tell equal
// names but must not drive a sort.
int CompareUnsorted(const FileItem& a, const FileItem& b) {
    return kit::CompareTextNoCase(a.name, b.name) == 0 ? 0 : -1;
}

FileItemList::FileItemList(int capacity, int growth, FileSortKey key, bool descendingOrder)
    : sortKey(key), descending(descendingOrder) {
    SetMaxSize(MaxFileItems);
    SetDelta(growth);
    SetLimit(capacity);
    Flags = kit::SortDuplicates;
}

// Items already held keep their places; only later comparisons and additions use the new order.
void FileItemList::SetOrder(FileSortKey key, bool descendingOrder) {
    sortKey = key;
    descending = descendingOrder;
}

int FileItemList::Compare(const kit::Object* a, const kit::Object* b) const {
    if (b == nullptr || a == nullptr) return 0;
    const auto& x = *static_cast<const FileItem*>(a);
    const auto& y = *static_cast<const FileItem*>(b);
    // A key beyond the table falls back to name order.
    const std::size_t key =
        sortKey < Comparators.size() ? std::size_t(sortKey) : std::size_t(SortByName);
    int c = Comparators[key](x, y);
    // A tie here means the names match case-blind, so size and then date decide: under name order,
    // two A.TXT entries of 10 and 20 bytes give 0, 0, 0, then -1 from the size.
    for (std::size_t i = 0; i < 4 && c == 0; ++i)
        c = Comparators[i](x, y);
    return descending ? -c : c;
}

// A full list only raises the overflowed flag, which the filler can test afterwards; other errors
// go to the base class.
void FileItemList::Error(int code, int info) {
    if (code == kit::CollectionCannotGrow) {
        overflowed = true;
        return;
    }
    kit::SortedCollection::Error(code, info);
}

bool FileItemList::Add(std::unique_ptr<FileItem> item) {
    std::unique_ptr<kit::Object> object = std::move(item);
    // Reading order: each item goes after the others (before them, descending) with no
    // search for its place.
    if (sortKey == SortUnsorted) return AtInsert(descending ? 0 : Count(), object);
    return Insert(object);
}

void FileItemList::AddAll(std::vector<std::unique_ptr<FileItem>> items) {
    // Reading order needs no sorting, and items already held need the single placements.
    if (Count() > 0 || sortKey == SortUnsorted) {
        for (auto& item : items)
            Add(std::move(item));
        return;
    }
    // One Add each puts a new item in front of its equals: newest first among ties.
    std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(), [this](const auto& a, const auto& b) {
        return Compare(a.get(), b.get()) < 0;
    });
    for (auto& item : items) {
        std::unique_ptr<kit::Object> object = std::move(item);
        // Already in order, so each item is appended; on a failure the items not yet reached are
        // freed with the vector.
        if (!AtInsert(Count(), object)) return;
    }
}

int CountTagged(const FileItemList& list) {
    int count = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list.ItemAt(i)->tagged) ++count;
    return count;
}

bool HasTagged(const FileItemList& list) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.ItemAt(i)->tagged) return true;
    return false;
}

// Stops at the second tagged item.
bool HasSeveralTagged(const FileItemList& list) {
    int count = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list.ItemAt(i)->tagged && ++count > 1) return true;
    return false;
}

// Unlike the sort comparisons this match is case-sensitive: "edit.com" does not find "EDIT.COM".
int FindItemIndex(std::string_view name, const FileItemList& list) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.ItemAt(i)->name == name) return i;
    return -1;
}

} // namespace norp
