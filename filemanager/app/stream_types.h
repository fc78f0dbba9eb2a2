// The stream-type ids of the program's own classes, and the registration of the kit's classes
// and of this folder's. Each folder of the program registers its own classes; RegisterAllTypes
// (filemanager/program_types.h) runs them all in order.
#pragma once

#include <cstdint>

namespace kit {
class TypeRegistry;
}

namespace norp {

namespace StreamType {
constexpr std::uint16_t PathValidator = 911;
constexpr std::uint16_t HintStatusBar = 1100;
constexpr std::uint16_t PropertiesDialog = 1101;
constexpr std::uint16_t CapabilityCheckBoxes = 1104;
constexpr std::uint16_t PaletteDialog = 11000;
constexpr std::uint16_t TreeWindow = 12000;
constexpr std::uint16_t TreeDriveSelector = 12010;
constexpr std::uint16_t FloppyDriveList = 12012;
constexpr std::uint16_t FormatDriveSelector = 12014;
constexpr std::uint16_t FormatDialog = 12015;
constexpr std::uint16_t DirTreeView = 12020;
constexpr std::uint16_t FileListPane = 12030;
constexpr std::uint16_t FileTotalsView = 12040;
constexpr std::uint16_t TaggedTotalsView = 12050;
constexpr std::uint16_t FreeSpaceView = 12051;
constexpr std::uint16_t PaneDivider = 12060;
constexpr std::uint16_t FoundFileList = 12070;
constexpr std::uint16_t SearchWindow = 12071;
constexpr std::uint16_t Association = 13001;
constexpr std::uint16_t AssociationList = 13002;
constexpr std::uint16_t AssociationListBox = 13003;
constexpr std::uint16_t AssociationDialog = 13004;
constexpr std::uint16_t ExtensionValidator = 13005;
constexpr std::uint16_t NonBlankValidator = 13006;
} // namespace StreamType

// The program's small kit subclasses: 1100, 1101 and 1104.
bool RegisterFileOpTypes(kit::TypeRegistry& registry);

// The kit's groups in the kit's order, and the picture view of the splash and the about
// boxes. False when a registration failed (an id registered twice).
bool RegisterKitTypes(kit::TypeRegistry& registry);
// This folder's classes: the palette dialog, the small kit subclasses and the associations.
bool RegisterAppTypes(kit::TypeRegistry& registry);

} // namespace norp
