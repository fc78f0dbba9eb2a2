// Collection and SortedCollection.
#include "kit/core/collection.h"

#include "kit/core/stream.h"

#include <algorithm>

namespace kit {

// Keeps owned objects in a vector under a separate limit: an insert into a full list either raises
// limit_ by delta_ or fails, whatever capacity the vector has. Both Insert methods end in
// AtInsert, which takes the item only on success, and items are disposed of through FreeItem so
// that a subclass can change what that means. The sorted variant only works out the index, by
// Search, and leaves bounds and growth to AtInsert. Loading replaces the contents and fills the
// vector directly from the stream.
Collection::Collection(int limit, int delta) {
    SetDelta(delta);
    SetLimit(limit);
}

Collection::~Collection() {
    FreeAll();
}

void Collection::SetLimit(int limit) {
    limit = std::clamp(limit, Count(), maxSize_);
    if (limit < limit_) {
        items_.shrink_to_fit();
    } else if (limit > limit_ && static_cast<std::size_t>(limit) > items_.capacity()) {
        // The memory grows at least twofold, so that a list growing by a small delta
        // item after item is not copied again at every step.
        items_.reserve(std::max(static_cast<std::size_t>(limit), 2 * items_.capacity()));
    }
    limit_ = limit;
}

Object* Collection::At(int index) const {
    if (index < 0 || index >= Count()) {
        // Error is virtual and not const, so the cast lets this const lookup still report to an
        // override.
        const_cast<Collection*>(this)->Error(CollectionBadIndex, index);
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].get();
}

bool Collection::AtInsert(int index, std::unique_ptr<Object>& item) {
    if (index < 0 || index > Count()) {
        Error(CollectionBadIndex, index);
        return false;
    }
    if (Count() >= limit_) {
        if (delta_ == 0 || limit_ >= maxSize_) {
            Error(CollectionCannotGrow, 0);
            return false;
        }
        // SetLimit clamps the sum: with limit 16378, delta 5 and the default maximum, the new
        // limit is 16380, which still leaves room for this item.
        SetLimit(limit_ + delta_);
    }
    items_.insert(items_.begin() + index, std::move(item));
    return true;
}

bool Collection::Insert(std::unique_ptr<Object>& item) {
    return AtInsert(Count(), item);
}

int Collection::IndexOf(const Object* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<Object> Collection::AtDelete(int index) {
    if (index < 0 || index >= Count()) {
        Error(CollectionBadIndex, index);
        return nullptr;
    }
    std::unique_ptr<Object> item = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    return item;
}

void Collection::AtFree(int index) {
    // Checked before AtDelete so that a bad index is reported once and FreeItem is not called with
    // the null that AtDelete would return.
    if (index < 0 || index >= Count()) {
        Error(CollectionBadIndex, index);
        return;
    }
    FreeItem(AtDelete(index));
}

void Collection::FreeAll() {
    // Moving the items out first means the collection is already empty while FreeItem runs, so an
    // override sees no half-freed list. The limit and delta are kept.
    std::vector<std::unique_ptr<Object>> items = std::move(items_);
    items_.clear();
    for (auto& item : items)
        FreeItem(std::move(item));
}

// The action must not insert or remove items, because that would invalidate the iterators of this
// loop.
void Collection::ForEachItem(const std::function<void(Object*)>& action) const {
    for (const auto& item : items_)
        action(item.get());
}

Object* Collection::FirstMatch(const std::function<bool(Object*)>& test) const {
    for (const auto& item : items_)
        if (test(item.get())) return item.get();
    return nullptr;
}

void Collection::FreeItem(std::unique_ptr<Object>) {}

void Collection::Error(int, int) {}

void Collection::Load(Stream& stream) {
    FreeAll();
    int count = stream.ReadU16();
    int limit = stream.ReadU16();
    int delta = stream.ReadU16();
    if (!stream.Ok()) return;
    if (count > limit || limit > MaxCollectionSize) {
        stream.Error(StreamDataError, count);
        return;
    }
    delta_ = std::min(delta, MaxCollectionSize);
    // FreeAll gave the vector's memory away but left the old limit. Starting from 0 makes SetLimit
    // take its growing branch: going from 50 to 20 directly would count as shrinking and reserve
    // nothing.
    limit_ = 0;
    SetLimit(limit);
    // Items are appended in stored order without calling Insert, so a sorted collection is not
    // sorted again here. If an item fails, all those loaded so far are freed, but the new limit
    // and delta remain.
    for (int i = 0; i < count && stream.Ok(); ++i) {
        std::unique_ptr<Object> item = LoadItem(stream);
        if (stream.Ok()) items_.push_back(std::move(item));
    }
    if (!stream.Ok()) FreeAll();
}

void Collection::Store(Stream& stream) const {
    stream.WriteU16(static_cast<std::uint16_t>(Count()));
    stream.WriteU16(static_cast<std::uint16_t>(limit_));
    stream.WriteU16(static_cast<std::uint16_t>(delta_));
    for (const auto& item : items_) {
        if (!stream.Ok()) return;
        StoreItem(stream, item.get());
    }
}

std::unique_ptr<Object> Collection::LoadItem(Stream& stream) {
    return stream.ReadObject(AcceptedItemTypes());
}

void Collection::StoreItem(Stream& stream, const Object* item) const {
    stream.WriteObject(item);
}

bool SortedCollection::Search(const Object* key, int& index) const {
    if ((Flags & SortInsertionOrder) != 0) {
        for (int i = 0; i < Count(); ++i) {
            if (Compare(KeyOf(At(i)), key) == 0) {
                index = i;
                return true;
            }
        }
        index = Count();
        return false;
    }
    // With keys 10, 20, 20, 30 and key 20, probe 1 is not less, so high becomes 0; probe 0 is
    // less, so low becomes 1, the first 20. Key 25 ends with low at 3, its insertion point, and
    // false.
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        int probe = (low + high) / 2;
        if (Compare(KeyOf(At(probe)), key) < 0)
            low = probe + 1;
        else
            high = probe - 1;
    }
    index = low;
    return low < Count() && Compare(KeyOf(At(low)), key) == 0;
}

bool SortedCollection::Insert(std::unique_ptr<Object>& item) {
    if (!item) return false;
    int index = 0;
    bool found = Search(KeyOf(item.get()), index);
    if (found && (Flags & SortDuplicates) == 0) return false;
    // Search may have returned the place of an equal item, but in this mode even an allowed
    // duplicate goes to the end.
    if ((Flags & SortInsertionOrder) != 0) index = Count();
    return AtInsert(index, item);
}

} // namespace kit
