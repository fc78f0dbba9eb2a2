// The broadcasts the views of a tree window exchange, the bundle bitmaps they draw and the
// texts they show, shared by the tree view, the file list pane, the status views and the
// window itself.
#pragma once

#include "filemanager/app/commands.h"
#include <cstdint>

namespace norp {

namespace Notice {
constexpr std::uint16_t SettingsChanged = 3100; // info: the window's DisplaySettings
constexpr std::uint16_t Rescan = 3101;          // the file list reads its directory again
constexpr std::uint16_t Totals = 3102;          // info: a FileTotals record
constexpr std::uint16_t TagChanged = 3104;      // info: the FileItem whose tag flipped
constexpr std::uint16_t DirSelected = 3105;     // info: the DirectoryNode now shown
constexpr std::uint16_t DividerMoved = 4300;    // info: the signed pixel delta
} // namespace Notice

// The totals a file list reports after each scan; 64-bit so that large directories and
// large files never wrap.
struct FileTotals {
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    std::uint64_t TaggedFiles = 0;
    std::uint64_t TaggedBytes = 0;
};

// Bitmaps of the "Icons" bundle the window's views draw.
namespace WindowArt {
constexpr std::uint16_t FirstKindIcon = 9;    // 9..13: program, text, other, system, picture
constexpr int KindIconCount = 5;
constexpr std::uint16_t FirstFolderIcon = 14; // 14..19: leaf, closed, open; focused: 17..19
constexpr int FolderIconCount = 6;
constexpr std::uint16_t DividerCursor = 50;   // cursors 50..55
constexpr std::uint16_t FirstCursor = 50;
constexpr int CursorCount = 6;
} // namespace WindowArt

// String-list ids of the window's texts.
namespace WindowText {
constexpr std::uint16_t NoFiles = 11400;
constexpr std::uint16_t TooManyFiles = 11446;
constexpr std::uint16_t DisplayOptionsItem = 11464;
constexpr std::uint16_t LowMemory = 11461;
constexpr std::uint16_t InvalidDrive = 21015;
constexpr std::uint16_t FirstDosError = 21000;
constexpr std::uint16_t SetLabelPrompt = 11181;
} // namespace WindowText

} // namespace norp
