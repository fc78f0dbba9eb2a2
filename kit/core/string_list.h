// The string list: texts by 16-bit id. The kit starts with its own built-in list; the
// program's list (object 0 of its "Icons" bundle) replaces it, so that list carries every
// text the kit uses as well (KitTexts).
#pragma once

#include "kit/core/object.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kit {

// The longest text a string list stores, and the most entries it holds.
constexpr std::size_t MaxStringListText = 4096;
constexpr std::size_t MaxStringListEntries = 16380;

class StringList : public Object {
public:
    // The text with this id; empty when there is none.
    std::string_view Get(std::uint16_t id) const;
    bool Has(std::uint16_t id) const { return texts_.count(id) != 0; }
    // Sets or replaces a text (the resource builder makes lists this way).
    void Put(std::uint16_t id, std::string text);
    std::size_t Count() const { return texts_.size(); }

    // Stored form: u16 count, then per entry in ascending id order: u16 id, u16 length,
    // the bytes. Loading refuses (StreamDataError) a count or length over the limits and ids
    // out of order or repeated; a text over MaxStringListText is refused when storing.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    std::map<std::uint16_t, std::string> texts_;
};

// A text the kit itself shows, with its id.
struct KitText {
    std::uint16_t Id;
    std::string_view Text;
};

// The kit's own texts: its built-in list, and what the resource builder puts into the
// program's list.
std::span<const KitText> KitTexts();

// Text ids of the kit.
namespace TextId {
constexpr std::uint16_t Ok = 60;
constexpr std::uint16_t Cancel = 61;
constexpr std::uint16_t Help = 62;
constexpr std::uint16_t No = 63;
constexpr std::uint16_t Yes = 64;
constexpr std::uint16_t All = 65;
constexpr std::uint16_t Retry = 66;
constexpr std::uint16_t Warning = 67;
constexpr std::uint16_t ErrorTitle = 68;
constexpr std::uint16_t Information = 69;
constexpr std::uint16_t Confirm = 70;
constexpr std::uint16_t PictureNoMemory = 157; // 150 + 7
constexpr std::uint16_t PictureInvalid = 158;  // 150 + 8
constexpr std::uint16_t AltXExit = 418;
} // namespace TextId

// The list texts are looked up in: the installed one, else the kit's built-in list.
const StringList& TheStringList();
// Installs the program's list (nil goes back to the built-in one).
void InstallStringList(std::unique_ptr<StringList> list);

} // namespace kit
