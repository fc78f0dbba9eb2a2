// FileItemList: the sorted, owning list of file items the file lists, the tree walks and the
// copy engine pass around, with its five comparators and the tag helpers.
#pragma once

#include "filemanager/fsmodel/file_item.h"
#include "kit/core/collection.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace norp {

enum FileSortKey : std::uint8_t {
    SortByName = 0,
    SortByExtension = 1,
    SortBySize = 2,
    SortByDate = 3,
    SortUnsorted = 4, // reading order
};

// The most items one list holds; a list is never stored, so it is not bound by the kit's
// 16-bit collection form.
constexpr int MaxFileItems = 1 << 24;

class FileItemList : public kit::SortedCollection {
public:
    // Capacity and growth step, the order. Duplicates allowed, binary search.
    FileItemList(int capacity, int growth, FileSortKey key, bool descending);

    std::uint8_t sortKey = SortByName;
    bool overflowed = false; // an insertion was dropped because the list could not grow
    bool descending = false;

    // Stores the order; items already held are not moved.
    void SetOrder(FileSortKey key, bool descendingOrder);
    // The key's comparator, ties broken by name, extension, size and date; reversed when
    // descending. a is the item held, b the one being placed.
    int Compare(const kit::Object* a, const kit::Object* b) const override;
    // -2 (cannot grow) sets overflowed and drops the insertion quietly.
    void Error(int code, int info) override;

    // The item at index, nil past the end.
    FileItem* ItemAt(int index) const { return static_cast<FileItem*>(At(index)); }
    // Places the item; false (the item freed, overflowed set) when the list is full.
    bool Add(std::unique_ptr<FileItem> item);
    // Places many items, in the order one Add each would give them, sorting once instead of
    // shifting the list for each; items that do not fit are freed (overflowed set).
    void AddAll(std::vector<std::unique_ptr<FileItem>> items);
};

// The comparators: -1, 0 or 1. Names and extensions case-blind; sizes and packed times
// compared unsigned; ties by name.
int CompareByName(const FileItem& a, const FileItem& b);
int CompareByExtension(const FileItem& a, const FileItem& b);
int CompareBySize(const FileItem& a, const FileItem& b);
int CompareByDate(const FileItem& a, const FileItem& b);
// 0 for names equal case-blind, else -1: new items go behind (reading order).
int CompareUnsorted(const FileItem& a, const FileItem& b);

// Tag helpers.
int CountTagged(const FileItemList& list);
bool HasTagged(const FileItemList& list);
bool HasSeveralTagged(const FileItemList& list);
// The index of the first item named exactly name (case counts), -1 when none.
int FindItemIndex(std::string_view name, const FileItemList& list);

} // namespace norp
