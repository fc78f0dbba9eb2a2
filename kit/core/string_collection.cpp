// String collections of heap strings.
#include "kit/core/string_collection.h"

#include "kit/core/stream.h"

namespace kit {

// Keeps heap strings in a sorted collection by wrapping each one in a TextItem, which InsertText
// creates and hands to the base class. Comparing, reading back and storing first cast the base
// object to TextItem, and an object of another class counts as an empty text.
StringCollection::StringCollection(int limit, int delta) : SortedCollection(limit, delta) {
    Flags = SortDuplicates | SortInsertionOrder;
}

int StringCollection::Compare(const Object* a, const Object* b) const {
    const auto* ta = dynamic_cast<const TextItem*>(a);
    const auto* tb = dynamic_cast<const TextItem*>(b);
    std::string_view x = ta != nullptr ? std::string_view(ta->Text) : std::string_view();
    std::string_view y = tb != nullptr ? std::string_view(tb->Text) : std::string_view();
    // Bytes compare as unsigned values, so "Zoo" sorts before "apple" (5Ah against 61h).
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool StringCollection::InsertText(std::string text) {
    std::unique_ptr<Object> item = std::make_unique<TextItem>(std::move(text));
    return Insert(item);
}

std::string_view StringCollection::TextAt(int index) const {
    if (index < 0 || index >= Count()) return {};
    const auto* item = dynamic_cast<const TextItem*>(At(index));
    // The view points into the item's own string, so it holds only while that item lives and its
    // Text is unchanged.
    return item != nullptr ? std::string_view(item->Text) : std::string_view();
}

std::unique_ptr<Object> StringCollection::LoadItem(Stream& stream) {
    return std::make_unique<TextItem>(stream.ReadString());
}

void StringCollection::StoreItem(Stream& stream, const Object* item) const {
    const auto* text = dynamic_cast<const TextItem*>(item);
    stream.WriteString(text != nullptr ? std::string_view(text->Text) : std::string_view());
}

} // namespace kit
