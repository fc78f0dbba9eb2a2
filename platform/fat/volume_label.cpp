/*
 * Converts a volume label between text and its 11 stored bytes; encoding validates and can fail,
 * while decoding accepts whatever bytes it is given.
 */
#include "platform/fat/volume_label.h"

namespace platform::fat {

dos::Err EncodeVolumeLabel(std::string_view label, std::array<std::uint8_t, 11>& stored) {
    // Blanks go in before any check, so an empty label succeeds as 11 blanks and a refused one
    // still overwrites stored.
    stored.fill(' ');
    if (label.size() > 11)
        return dos::ErrCode::NameTooLong;
    constexpr std::string_view illegal = "*?./\\|<>\":+=,;[]";
    for (std::size_t i = 0; i < label.size(); ++i) {
        auto c = static_cast<unsigned char>(label[i]);
        if (c < 0x20 || c == 0x7F || illegal.find(char(c)) != std::string_view::npos)
            return dos::ErrCode::InvalidCharacters;
        stored[i] = c >= 'a' && c <= 'z' ? std::uint8_t(c - 'a' + 'A') : c;
    }
    if (stored[0] == 0xE5)
        stored[0] = 0x05; // E5h in the first byte marks a deleted entry
    return dos::ErrCode::Ok;
}

std::string DecodeVolumeLabel(const std::uint8_t* stored) {
    std::string text(reinterpret_cast<const char*>(stored), 11);
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0x05)
        text[0] = char(0xE5);
    // Trailing NULs go too; blanks inside the label stay.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

} // namespace platform::fat
