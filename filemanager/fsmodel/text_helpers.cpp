// The shared text helpers and the directory-changed broadcast.
#include "filemanager/fsmodel/text_helpers.h"

#include "filemanager/fsmodel/directory_node.h"
#include "kit/controls/validator.h"
#include "kit/core/text.h"

namespace norp {

namespace {
constexpr char AttributeClear = 0x7F;
}

bool HasExtension(std::string_view name, std::string_view extension) {
    // Leaves room for the dot and keeps the subtraction below from wrapping on a short name.
    // ".txt" passes for "txt", as nothing need precede the dot.
    if (name.size() < extension.size() + 1) return false;
    const std::string_view tail = name.substr(name.size() - extension.size() - 1);
    return tail[0] == '.' && kit::CompareTextNoCase(tail.substr(1), extension) == 0;
}

std::string TrimBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    // Empty or all-blank text ends here, so the search for the first non-blank below cannot fail.
    if (end == std::string_view::npos) return {};
    text = text.substr(0, end + 1);
    return std::string(text.substr(text.find_first_not_of(' ')));
}

std::string AttributeLetters(std::uint16_t attributes) {
    // Positions are fixed: archive plus hidden gives 'a', 7Fh, 7Fh, 'h'.
    std::string letters(4, AttributeClear);
    if (attributes & FileAttr::Archive) letters[0] = 'a';
    if (attributes & FileAttr::ReadOnly) letters[1] = 'r';
    if (attributes & FileAttr::System) letters[2] = 's';
    if (attributes & FileAttr::Hidden) letters[3] = 'h';
    return letters;
}

std::string FormatThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Working from the right keeps the remaining positions valid: 1234567 becomes 1234,567, then
    // 1,234,567. Stopping at three digits or fewer avoids a leading separator in 123456.
    for (std::size_t at = digits.size(); at > 3;) {
        at -= 3;
        digits.insert(at, 1, ThousandsSeparator);
    }
    return digits;
}

std::string FileDateText(std::uint32_t packedTime) {
    return kit::FormatDosDate(static_cast<std::uint16_t>(packedTime >> 16),
                              kit::ValidatorCountry());
}

std::string FileTimeText(std::uint32_t packedTime) {
    return kit::FormatDosTime(static_cast<std::uint16_t>(packedTime & 0xFFFF),
                              kit::ValidatorCountry());
}

void BroadcastPathChanged(const std::string* path) {
    // Without a delivery routine the broadcast is dropped silently.
    if (DirChangedProc) DirChangedProc(DirChangedReceiver, path);
}

void BroadcastDirChanged(const DirectoryNode* node) {
    if (node == nullptr) {
        BroadcastPathChanged(nullptr);
        return;
    }
    // This local string dies on return, so the delivery routine must not keep the pointer.
    const std::string path = node->GetPath();
    BroadcastPathChanged(&path);
}

} // namespace norp
