// Collection: a growable, owning array of objects with a capacity (limit) and growth step
// (delta); SortedCollection: one that keeps its order by a virtual Compare.
#pragma once

#include "kit/core/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kit {

// The most items a collection can hold (its stored count and limit are 16-bit).
constexpr int MaxCollectionSize = 16380;

// Codes passed to Collection::Error.
constexpr int CollectionBadIndex = -1; // info: the index
constexpr int CollectionCannotGrow = -2;

class Collection : public Object {
public:
    Collection() = default;
    Collection(int limit, int delta);
    // Frees every item through FreeAll. A subclass whose FreeItem keeps its items must call
    // FreeAll in its own destructor (a base destructor cannot reach the override).
    ~Collection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    int Limit() const { return limit_; }
    int Delta() const { return delta_; }
    void SetDelta(int delta) { delta_ = delta < 0 ? 0 : delta; }
    // Sets the capacity, never below the count nor above MaxCollectionSize; a smaller
    // limit trims the memory held.
    void SetLimit(int limit);
    // The most items this collection may hold (MaxCollectionSize unless raised); a list
    // that is never stored in the 16-bit form may hold more.
    int MaxSize() const { return maxSize_; }
    void SetMaxSize(int maxSize) {
        maxSize_ = maxSize < MaxCollectionSize ? MaxCollectionSize : maxSize;
    }

    // The item at index; nil and Error(-1, index) when index is out of range.
    Object* At(int index) const;
    // Inserts at index (0..Count). True when the item was taken; otherwise it stays with
    // the caller: Error(-1, index) for a bad index, Error(-2, 0) when the collection is full
    // and cannot grow by its delta.
    bool AtInsert(int index, std::unique_ptr<Object>& item);
    // Appends (a sorted collection places it). True when the item was taken.
    virtual bool Insert(std::unique_ptr<Object>& item);
    // The index of this very item, -1 when it is not held.
    int IndexOf(const Object* item) const;
    // Removes the item at index and gives it to the caller (nil for a bad index).
    std::unique_ptr<Object> AtDelete(int index);
    // Removes the item at index and frees it through FreeItem.
    void AtFree(int index);
    void FreeAll();
    void ForEachItem(const std::function<void(Object*)>& action) const;
    // The first item for which test is true, or nil.
    Object* FirstMatch(const std::function<bool(Object*)>& test) const;

    // Disposes a removed item; the default lets it go.
    virtual void FreeItem(std::unique_ptr<Object> item);
    // A failed operation: the default does nothing more (the operation reports false).
    virtual void Error(int code, int info);

    // Stored form: u16 count, u16 limit, u16 delta, then each item. Loading checks
    // count <= limit <= MaxCollectionSize.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    // One item of the stored form; the default is Stream::ReadObject / WriteObject,
    // restricted to AcceptedItemTypes when that is not empty.
    virtual std::unique_ptr<Object> LoadItem(Stream& stream);
    virtual void StoreItem(Stream& stream, const Object* item) const;
    virtual std::span<const std::uint16_t> AcceptedItemTypes() const { return {}; }

private:
    std::vector<std::unique_ptr<Object>> items_;
    int limit_ = 0;
    int delta_ = 0;
    int maxSize_ = MaxCollectionSize;
};

// SortedCollection flags.
constexpr std::uint16_t SortDuplicates = 1;     // equal keys allowed
constexpr std::uint16_t SortInsertionOrder = 4; // keep insertion order; linear search

class SortedCollection : public Collection {
public:
    using Collection::Collection;

    std::uint16_t Flags = 0;

    // a: the key of an item in the collection; b: the key searched for or being placed.
    // Negative, 0 or positive.
    virtual int Compare(const Object* a, const Object* b) const = 0;
    virtual const Object* KeyOf(const Object* item) const { return item; }

    // Binary search: low = 0, high = Count - 1; while low <= high the probe is their mean
    // rounded down; Compare(probe, key) < 0 moves low past it, otherwise high below it. index
    // := low, in front of every equal item. True when the item at index equals key. With
    // SortInsertionOrder the search is linear: the first equal item, else index = Count.
    virtual bool Search(const Object* key, int& index) const;
    // Places the item where Search puts it (at the end with SortInsertionOrder). An item
    // equal to one already held is refused unless SortDuplicates is set; a refused item
    // stays with the caller.
    bool Insert(std::unique_ptr<Object>& item) override;
};

} // namespace kit
