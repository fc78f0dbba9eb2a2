// The small kit subclasses: capability check boxes, the properties dialog and the owned text
// collection.
#include "filemanager/app/kit_subclasses.h"

#include "kit/controls/input_line.h"
#include "kit/controls/static_text.h"
#include "kit/core/string_collection.h"
#include "kit/gfx/font.h"

#include <cstring>

namespace norp {

// Adapts kit controls to the program by overriding a few of their virtual methods. The properties
// dialog passes only attributes and time to its subviews, through a small local record, and
// handles the name itself. On the way in the two conversion functions turn DOS attribute bits into
// check-box values, and on the way out they turn them back. The text collection wraps each string
// in a kit item, so the collection's own insertion and freeing apply to it.
std::string_view CapabilityCheckBoxes::ColorTable() const {
    static constexpr char Map[] = {0x3D, 0x3D, 0x3D, 0x40};
    // The length is given explicitly because the array has no terminating zero.
    return {Map, sizeof Map};
}

namespace {

// DOS attribute bit -> check-box value, in the order of the boxes: archive, read-only,
// system, hidden.
constexpr struct {
    std::uint32_t Attribute;
    std::uint32_t Bit;
} AttributeBoxes[] = {{0x20, 1}, {0x01, 2}, {0x04, 4}, {0x02, 8}};

// What the record holds from the attributes on.
struct PropertiesTail {
    std::uint32_t Attributes;
    std::uint32_t DateTime;
};

} // namespace

// Bits without a box are dropped: 0x31 (archive, directory, read-only) gives 1 + 2 = 3, and
// converting 3 back gives 0x21.
std::uint32_t AttributesToCheckBits(std::uint32_t attributes) {
    std::uint32_t bits = 0;
    for (const auto& box : AttributeBoxes)
        if (attributes & box.Attribute) bits |= box.Bit;
    return bits;
}

std::uint32_t CheckBitsToAttributes(std::uint32_t bits) {
    std::uint32_t attributes = 0;
    for (const auto& box : AttributeBoxes)
        if (bits & box.Bit) attributes |= box.Attribute;
    return attributes;
}

std::size_t PropertiesDialog::TransferData(int mode, void* record) {
    if (mode == 0 || record == nullptr) return kit::Dialog::TransferData(mode, record);
    auto* data = static_cast<PropertiesData*>(record);
    // The subviews take the fields from the attributes on; they work on a copy so the
    // conversion never shows in the caller's record until it is complete.
    PropertiesTail tail{};
    // The record is packed, so both fields lie at odd offsets (257 and 261); copying bytes avoids
    // an unaligned access.
    std::memcpy(&tail.Attributes, &data->Attributes, sizeof tail.Attributes);
    std::memcpy(&tail.DateTime, &data->DateTime, sizeof tail.DateTime);
    if (mode == 1) {
        tail.Attributes = AttributesToCheckBits(tail.Attributes);
        // The caller's record is rewritten as well: from here it holds check-box values, until
        // mode 2 puts attribute bits back.
        std::memcpy(&data->Attributes, &tail.Attributes, sizeof tail.Attributes);
        if (NameText != nullptr) {
            const std::string name(reinterpret_cast<const char*>(data->Name + 1), data->Name[0]);
            const int width = NameText->Size.X;
            NameText->SetText("\x03" + kit::ShortenPathToWidth(name, width, NameText->GetFont()));
        }
        kit::Dialog::TransferData(1, &tail);
        const bool directory = data->IsDirectory != 0;
        // The state is set both ways, so a later fill with a plain file enables the lines again.
        if (TimeLine != nullptr) TimeLine->SetState(kit::StateDisabled, directory);
        if (DateLine != nullptr) DateLine->SetState(kit::StateDisabled, directory);
        return sizeof(PropertiesData);
    }
    if (mode == 2) {
        kit::Dialog::TransferData(2, &tail);
        tail.Attributes = CheckBitsToAttributes(tail.Attributes);
        std::memcpy(&data->Attributes, &tail.Attributes, sizeof tail.Attributes);
        std::memcpy(&data->DateTime, &tail.DateTime, sizeof tail.DateTime);
        // The size covers the whole record, although the subviews handled only its last eight
        // bytes.
        return sizeof(PropertiesData);
    }
    return kit::Dialog::TransferData(mode, record);
}

void PropertiesDialog::Load(kit::Stream& stream) {
    kit::Dialog::Load(stream);
    // The links are read in the order Store writes them, after the base form; changing one side
    // alone breaks the stored form.
    NameText = ReadChildLink<kit::StaticText>(stream);
    TimeLine = ReadChildLink<kit::InputLine>(stream);
    DateLine = ReadChildLink<kit::InputLine>(stream);
}

void PropertiesDialog::Store(kit::Stream& stream) const {
    kit::Dialog::Store(stream);
    WriteChildLink(stream, NameText);
    WriteChildLink(stream, TimeLine);
    WriteChildLink(stream, DateLine);
}

OwnedTextCollection::~OwnedTextCollection() {
    // Virtual calls still reach this class's FreeItem here; once the base destructor runs they no
    // longer do.
    FreeAll();
}

bool OwnedTextCollection::InsertText(std::string text) {
    std::unique_ptr<kit::Object> item = std::make_unique<kit::TextItem>(std::move(text));
    return Insert(item);
}

// An index out of range and an item of another type both give an empty view. Otherwise the view
// points into the item and ends with it.
std::string_view OwnedTextCollection::TextAt(int index) const {
    if (index < 0 || index >= Count()) return {};
    const auto* item = dynamic_cast<const kit::TextItem*>(At(index));
    return item != nullptr ? std::string_view(item->Text) : std::string_view();
}

void OwnedTextCollection::FreeItem(std::unique_ptr<kit::Object> item) {
    item.reset();
}

} // namespace norp
