// String collections: collections of heap strings, each held as a TextItem. Flags 5 by
// default (duplicates allowed, insertion order); the stored form keeps the texts as
// length-prefixed strings.
#pragma once

#include "kit/core/collection.h"

#include <string>
#include <string_view>

namespace kit {

class TextItem : public Object {
public:
    TextItem() = default;
    explicit TextItem(std::string text) : Text(std::move(text)) {}
    std::string Text;
};

class StringCollection : public SortedCollection {
public:
    StringCollection() : StringCollection(0, 0) {}
    StringCollection(int limit, int delta);

    // Byte order of the texts (used when SortInsertionOrder is cleared).
    int Compare(const Object* a, const Object* b) const override;

    // Inserts a copy of text; true when it was taken.
    bool InsertText(std::string text);
    // The text at index; empty past the end.
    std::string_view TextAt(int index) const;

protected:
    std::unique_ptr<Object> LoadItem(Stream& stream) override;
    void StoreItem(Stream& stream, const Object* item) const override;
};

} // namespace kit
