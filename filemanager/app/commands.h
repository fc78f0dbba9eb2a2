// The file manager's command vocabulary: the command numbers of its menu bar, status line and
// views, the command sets the idle step and start-up switch on and off, the broadcasts the
// application sends, and the string-list ids of its start-up hints.
#pragma once

#include "kit/views/command_set.h"

#include <cstdint>

namespace norp {

namespace Command {
// The kit's own.
constexpr std::uint16_t Exit = 1;
constexpr std::uint16_t Menu = 3;
constexpr std::uint16_t Close = 4;
constexpr std::uint16_t Zoom = 5;
constexpr std::uint16_t Resize = 6;
constexpr std::uint16_t Next = 7;
constexpr std::uint16_t Prev = 8;
constexpr std::uint16_t Help = 9;
constexpr std::uint16_t Ok = 10;
constexpr std::uint16_t Cancel = 11;
constexpr std::uint16_t Tile = 25;
constexpr std::uint16_t Cascade = 26;
constexpr std::uint16_t CloseAll = 27;
constexpr std::uint16_t WindowList = 28;
// The file list's popup "~E~xecute...".
constexpr std::uint16_t PopupExecute = 41;
// The program's.
constexpr std::uint16_t NewWindow = 100;
constexpr std::uint16_t DosShell = 101;
constexpr std::uint16_t Run = 102;
constexpr std::uint16_t Execute = 106;
constexpr std::uint16_t ViewHex = 107;
constexpr std::uint16_t ViewText = 108;
constexpr std::uint16_t ViewBitmap = 109;
constexpr std::uint16_t CustomEditor = 110;
constexpr std::uint16_t Associate = 111;
constexpr std::uint16_t Copy = 112;
constexpr std::uint16_t Delete = 113;
constexpr std::uint16_t Rename = 114;
constexpr std::uint16_t Properties = 115;
constexpr std::uint16_t ReverseTags = 116;
constexpr std::uint16_t ClearTags = 117;
constexpr std::uint16_t TagWildcard = 118;
constexpr std::uint16_t ExitToCurrentDir = 119;
constexpr std::uint16_t Search = 122;
constexpr std::uint16_t CreateDirectory = 124;
constexpr std::uint16_t CopyDisk = 125;
constexpr std::uint16_t LabelDisk = 126;
constexpr std::uint16_t FormatFloppy = 127;
constexpr std::uint16_t MakeSystemDisk = 128;
constexpr std::uint16_t ExpandOne = 129;
constexpr std::uint16_t ExpandBranch = 130;
constexpr std::uint16_t CollapseBranch = 131;
constexpr std::uint16_t ExpandAll = 132;
constexpr std::uint16_t VideoMode = 133;
constexpr std::uint16_t InstallEditor = 134;
constexpr std::uint16_t DisplayPreferences = 135;
constexpr std::uint16_t Confirmations = 136;
constexpr std::uint16_t Palette = 138;
constexpr std::uint16_t About = 139;
constexpr std::uint16_t AboutKit = 140;
constexpr std::uint16_t MouseSettings = 141;
constexpr std::uint16_t RefreshDisplay = 142;
constexpr std::uint16_t ScreenDump = 143;
constexpr std::uint16_t VideoInfo = 144;
constexpr std::uint16_t DpmiInfo = 145;
} // namespace Command

// The program's broadcasts between its parts (the receivers answer by consuming them).
namespace Broadcast {
// The application's queries.
constexpr std::uint16_t CurrentDirQuery = 120;  // info: a std::string* the answer fills
constexpr std::uint16_t FocusedListQuery = 121; // answer: the focused file item or nil
constexpr std::uint16_t TreeWindowQuery = 3400;
constexpr std::uint16_t FileFocusQuery = 3401;
constexpr std::uint16_t SaveableQuery = 3402;
// The file operations' broadcasts to the desktop (info: the operation unless said otherwise).
constexpr std::uint16_t Drop = 4000;      // to the view under the released drag
constexpr std::uint16_t DragOver = 4001;  // to the view under the moving drag
constexpr std::uint16_t DragMoved = 4002; // to the view that answered before; info: the new one
constexpr std::uint16_t OperationStart = 4003;
constexpr std::uint16_t OperationEnd = 4004;
constexpr std::uint16_t DragEnd = 4005;
constexpr std::uint16_t FormatQuery = 4100; // info: the DosDrive about to be formatted
constexpr std::uint16_t FormatDone = 4101;  // info: the DosDrive
} // namespace Broadcast

// Key codes the program filters before anything else sees them.
constexpr std::uint16_t CtrlPrtScKey = 0x7200;

// The command sets.
inline kit::CommandSet FileCommandSet() {
    return {Command::Execute,     Command::ViewHex,      Command::ViewText,
            Command::ViewBitmap,  Command::CustomEditor, Command::Associate,
            Command::ReverseTags, Command::ClearTags,    Command::TagWildcard};
}
inline kit::CommandSet TreeWindowCommandSet() {
    return {Command::Copy,
            Command::Delete,
            Command::Rename,
            Command::Properties,
            Command::ExitToCurrentDir,
            Command::CreateDirectory,
            Command::LabelDisk,
            Command::DisplayPreferences};
}
inline kit::CommandSet TreeCommandSet() {
    return {Command::ExpandOne, Command::ExpandBranch, Command::CollapseBranch, Command::ExpandAll};
}
inline kit::CommandSet DiskCommandSet() {
    return {Command::CopyDisk, Command::FormatFloppy, Command::MakeSystemDisk};
}

// String-list ids of the status-line hints shown during start-up.
namespace HintText {
constexpr std::uint16_t RestoringDesktop = 10049;
constexpr std::uint16_t ReadingConfig = 10050;
constexpr std::uint16_t InitializingResources = 10051;
constexpr std::uint16_t ScanningDrives = 10052;
} // namespace HintText

} // namespace norp
