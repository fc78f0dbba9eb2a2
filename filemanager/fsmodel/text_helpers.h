// Small text helpers of the file views and operations: an extension test, blank trimming,
// attribute letters, thousands grouping, date and time texts in the country's order, and the
// directory-changed broadcast to the desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kit {
class View;
}

namespace norp {

class DirectoryNode;

// The name ends in "." and extension (case-blind).
bool HasExtension(std::string_view name, std::string_view extension);
// Removes blanks (20h) at the end, then at the start.
std::string TrimBlanks(std::string_view text);
// Four characters: "a" archive, "r" read-only, "s" system, "h" hidden, each 7Fh when clear.
std::string AttributeLetters(std::uint16_t attributes);
// The country's thousands separator.
constexpr char ThousandsSeparator = ',';
// The unsigned value with the separator before every third digit from the right.
std::string FormatThousands(std::uint64_t value);
// The date (high word) and time (low word) of a packed DOS time as the kit's country
// information writes them (its date order follows the display settings).
std::string FileDateText(std::uint32_t packedTime);
std::string FileTimeText(std::uint32_t packedTime);

// The receiver of BroadcastDirChanged (the desktop) and its delivery routine; the program
// sets both, tests replace the routine.
inline kit::View* DirChangedReceiver = nullptr;
inline std::function<void(kit::View* receiver, const std::string* path)> DirChangedProc;
// CmdPathChanged straight to the desktop with the node's path, or nil for every directory.
void BroadcastDirChanged(const DirectoryNode* node);
// The same with a path (nil: every directory).
void BroadcastPathChanged(const std::string* path);

} // namespace norp
