// The "Icons" bundle: the program's string list as object 0, its pictures (the drive icons
// the kit's drive choosers look up among them) and the kit's fonts.
#include "filemanager/resources/art.h"
#include "filemanager/resources/desktop_art.h"
#include "filemanager/resources/program_resources.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/font_convert.h"

namespace norp {

namespace {
// Where the fonts lie in the bundle (after the pictures).
constexpr std::uint16_t FirstFontId = 200;
} // namespace

// Collects everything in one bundle in memory and stores it under a single key at the end, so a
// font failure returns before anything is written. Takes ownership of the string list.
bool PutIconsBundle(kit::ResourceWriter& writer, std::unique_ptr<kit::StringList> strings,
                    const std::string& fontDirectory, std::string& error) {
    kit::BitmapBundle bundle;
    bundle.Put(0, std::move(strings));
    for (const std::uint16_t id : ButtonBitmapIds)
        bundle.Put(id, MakeButtonBitmap(id));
    bundle.Put(ArtId::Splash, MakeSplashBitmap());
    bundle.Put(ArtId::KitAbout, MakeKitAboutBitmap());
    bundle.Put(ArtId::TrashCan, MakeTrashCanBitmap());
    bundle.Put(ArtId::DesktopTile, MakeDesktopTileBitmap());
    // Both sizes of a kind sit side by side: with the icons at 60 to 65, kind 2 in size 1 gets 60
    // + 4 + 1 = 65. The factor 2 is the number of sizes per kind and must match it.
    for (int kind = 0; kind < DriveIconKinds; ++kind)
        for (int size = 0; size < kit::DriveIconSizes; ++size)
            bundle.Put(static_cast<std::uint16_t>(kit::DriveIconBase + 2 * kind + size),
                       MakeDriveIcon(kind, size));
    for (int i = 0; i < KindIconCount; ++i)
        bundle.Put(static_cast<std::uint16_t>(FirstKindIconId + i), MakeKindIcon(i));
    for (int i = 0; i < FolderIconCount; ++i)
        bundle.Put(static_cast<std::uint16_t>(FirstFolderIconId + i), MakeFolderIcon(i));
    for (int i = 0; i < CursorCount; ++i)
        bundle.Put(static_cast<std::uint16_t>(FirstCursorId + i), MakeWindowCursor(i));
    std::string fontError;
    // An empty result counts as failure, with the reason in fontError.
    std::vector<std::unique_ptr<kit::Font>> fonts = kit::ConvertKitFonts(fontError, fontDirectory);
    if (fonts.empty()) {
        error = "fonts: " + fontError;
        return false;
    }
    // Fonts are numbered 200, 201 and so on in the order the conversion returns them, so a change
    // in that order changes their ids.
    std::uint16_t id = FirstFontId;
    for (auto& font : fonts)
        bundle.Put(id++, std::move(font));
    if (!writer.Put("Icons", bundle)) {
        error = "Icons";
        return false;
    }
    return true;
}

} // namespace norp
