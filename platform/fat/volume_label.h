// Volume labels as a FAT diskette stores them: 11 bytes, upper case, blank-padded.
#pragma once

#include "platform/dos/errors.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fat {

// The 11 stored bytes of a label: upper-cased (ASCII), blank-padded, a leading E5h stored as
// 05h. 42 over 11 bytes; 41 for `* ? . / \ | < > " : + = , ; [ ]` or a control character.
dos::Err EncodeVolumeLabel(std::string_view label, std::array<std::uint8_t, 11>& stored);

// The label text of 11 stored bytes: trailing blanks dropped, a leading 05h read as E5h.
std::string DecodeVolumeLabel(const std::uint8_t* stored);

} // namespace platform::fat
