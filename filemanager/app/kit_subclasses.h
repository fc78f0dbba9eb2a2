// Small adjustments of kit classes: the read-only looking check boxes of the DPMI dialog, the
// file properties dialog that turns DOS attribute bits into its check boxes and back, and the
// collection of texts the search window keeps.
#pragma once

#include "kit/controls/cluster.h"
#include "kit/core/collection.h"
#include "kit/dialogs/dialog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {
class StaticText;
class InputLine;
} // namespace kit

namespace norp {

// Check boxes drawn in the colours of plain information (entries 3Dh, 3Dh, 3Dh, 40h of the
// owner's palette); the stored form is the kit's.
class CapabilityCheckBoxes : public kit::CheckBoxes {
public:
    using kit::CheckBoxes::CheckBoxes;
    std::string_view ColorTable() const override;
};

// The record of "PropertiesDlg".
#pragma pack(push, 1)
struct PropertiesData {
    std::uint8_t Name[256] = {};  // string[255]: length byte, then the path text
    std::uint8_t IsDirectory = 0; // not 0: the time and date lines are disabled
    std::uint32_t Attributes = 0; // DOS attribute bits
    std::uint32_t DateTime = 0;   // packed DOS time (low word) and date (high word)
};
#pragma pack(pop)
static_assert(sizeof(PropertiesData) == 265);

// Check-box values of the attribute bits, in the order of the dialog's boxes.
std::uint32_t AttributesToCheckBits(std::uint32_t attributes);
std::uint32_t CheckBitsToAttributes(std::uint32_t bits);

class PropertiesDialog : public kit::Dialog {
public:
    using kit::Dialog::Dialog;

    // The static text that shows the name, and the two input lines of time and date.
    kit::StaticText* NameText = nullptr;
    kit::InputLine* TimeLine = nullptr;
    kit::InputLine* DateLine = nullptr;

    // Mode 1 fills the dialog (attributes converted to check-box bits, the name shortened to
    // the name line and centred, time and date lines disabled for a directory); mode 2 reads
    // back the fields from the attributes on, converting the bits back; mode 0 the group's.
    std::size_t TransferData(int mode, void* record) override;

    // The dialog's form, then the three links (u16 child index, 0 for none).
    void Load(kit::Stream& stream) override;
    void Store(kit::Stream& stream) const override;
};

// A collection of texts owned by it: freeing the collection frees each text.
class OwnedTextCollection : public kit::Collection {
public:
    using kit::Collection::Collection;
    ~OwnedTextCollection() override;

    bool InsertText(std::string text);
    std::string_view TextAt(int index) const;
    void FreeItem(std::unique_ptr<kit::Object> item) override;
};

} // namespace norp
