// Change notices of the file-system model: every change is one synchronous broadcast through
// the notification pair (ChangeNotifyView, ChangeNotifyProc) the application sets at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kit {
class View;
}

namespace norp {

class DirectoryNode;

// Broadcast commands and their info.
constexpr std::uint16_t CmdDriveReread = 854;       // the DosDrive: its medium changed
constexpr std::uint16_t CmdPathChanged = 3200;      // const std::string* path; nil: any directory
constexpr std::uint16_t CmdNodeRescanned = 3300;    // the node: its children were rebuilt
constexpr std::uint16_t CmdDirectoryCreated = 3310; // the new child node, already inserted
constexpr std::uint16_t CmdDirectoryRemoved = 3311; // the child node, out of the chain, freed after
constexpr std::uint16_t CmdDriveBusy = 3320;        // the DosDrive: busy count went 0 -> 1
constexpr std::uint16_t CmdDriveFree = 3321;        // the DosDrive: busy count went back to 0

// The event kind of a broadcast.
constexpr std::uint16_t BroadcastEventKind = 512;

using ChangeNotifyFunction =
    std::function<void(kit::View* receiver, std::uint16_t kind, std::uint16_t command, void* info)>;

// The receiver and the delivery routine of the model's notices; nothing is sent while the
// routine is empty.
inline kit::View* ChangeNotifyView = nullptr;
inline ChangeNotifyFunction ChangeNotifyProc;

// Stores both.
void SetChangeNotifier(kit::View* view, ChangeNotifyFunction proc);
// One notice (ChangeNotifyView, 512, command, info) when the routine is set.
void SendChangeNotice(std::uint16_t command, void* info);
// CmdPathChanged with the node's path (a copy, valid during the call) through the pair.
void NotifyDirChanged(const DirectoryNode& node);
// Whether a CmdPathChanged notice (its path; nil for every directory) concerns the directory
// of node: its own path, or another path to the same host directory (a second letter, a
// link). A directory that no longer exists takes every notice: what it lists is stale.
bool NoticeConcerns(const std::string* path, const DirectoryNode& node);

} // namespace norp
