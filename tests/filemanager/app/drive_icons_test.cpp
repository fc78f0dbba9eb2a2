// The drive icons as the build writes them into NORP.WKR's "Icons" bundle: one per drive kind
// and icon size, at the ids the kit's drive choosers fetch, small enough for the rows they are
// drawn in, drawn in the system colours over a transparent background.
#include "filemanager/app/stream_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/drive_selector.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/font_registry.h"
#include "tests/filemanager/built_resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace norp {
namespace {

std::unique_ptr<kit::BitmapBundle> BuiltIcons() {
    EXPECT_TRUE(testing::ProgramTypesRegistered());
    return testing::OpenBuiltResources()->ReadResourceAs<kit::BitmapBundle>("Icons");
}

struct IconSize {
    int Width, Height;
};
constexpr IconSize Sizes[kit::DriveIconSizes] = {{16, 12}, {24, 18}};

TEST(DriveIcons, EachKindAndSizeIsInTheBundle) {
    std::unique_ptr<kit::BitmapBundle> icons = BuiltIcons();
    ASSERT_TRUE(icons) << "NORP.WKR missing or without Icons";
    for (int kind = 0; kind < 3; ++kind) {
        for (int size = 0; size < kit::DriveIconSizes; ++size) {
            const int id = kit::DriveIconBase + 2 * kind + size;
            SCOPED_TRACE("bitmap " + std::to_string(id));
            const kit::Bitmap* b = icons->BitmapAt(static_cast<std::uint16_t>(id));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->Width(), Sizes[size].Width);
            EXPECT_EQ(b->Height(), Sizes[size].Height);
            EXPECT_EQ(b->Palette(), nullptr); // screen colours, the same in every mode
            // The system colours only; the background is the transparent key, so the
            // corners show the row behind the icon, and most of the picture is drawn.
            ASSERT_GE(b->TransparentKey, 0);
            ASSERT_LT(b->TransparentKey, 16);
            int drawn = 0;
            std::set<int> colours;
            for (int y = 0; y < b->Height(); ++y)
                for (int x = 0; x < b->Width(); ++x) {
                    EXPECT_LT(b->Pixel(x, y), 16) << x << "," << y;
                    if (b->Pixel(x, y) != b->TransparentKey) {
                        ++drawn;
                        colours.insert(b->Pixel(x, y));
                    }
                }
            EXPECT_EQ(b->Pixel(0, 0), b->TransparentKey);
            EXPECT_GT(drawn, b->Width() * b->Height() / 3);
            EXPECT_GE(colours.size(), 3u);
        }
    }
}

// A drive item puts its icon, vertically centred, in a list row of the font's height and 2
// pixels: the icon chosen for a dialog font must not spill into the neighbouring rows.
TEST(DriveIcons, FitTheRowsOfTheDialogFonts) {
    std::unique_ptr<kit::BitmapBundle> icons = BuiltIcons();
    ASSERT_TRUE(icons);
    kit::FontRegistry fonts;
    fonts.AddBundleFonts(*icons);
    for (int height : {12, 15}) {
        const kit::Font* font = fonts.FindExact("WK System", height);
        ASSERT_NE(font, nullptr) << height;
        const int size = kit::DriveIconSizeIndex(*font);
        for (int kind = 0; kind < 3; ++kind) {
            const kit::Bitmap* b =
                icons->BitmapAt(static_cast<std::uint16_t>(kit::DriveIconBase + 2 * kind + size));
            ASSERT_NE(b, nullptr);
            EXPECT_LE(b->Height(), font->Height() + 2) << height << " kind " << kind;
        }
    }
    // The large icons are taken from 18-pixel fonts on.
    EXPECT_LE(Sizes[1].Height, 18 + 2);
}

} // namespace
} // namespace norp
