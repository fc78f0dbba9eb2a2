// The bitmap bundle's stored form and the reference-counted bitmap cache.
#include "kit/core/core_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/cursor.h"
#include "kit/gfx/gfx_types.h"
#include "kit/gfx/palette.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Builds a four-item bundle in memory, sends it through a MemoryStream and checks what comes back,
// then drives a BitmapCache over the same bundle. The streams resolve stored objects through the
// TypeRegistry that Registry fills, so each test makes a Registry first and hands its address to
// the stream before any object is written or read. Picture and SampleBundle supply fresh objects
// on each call, and ownership moves into the bundle and from there into the cache. The damage test
// overwrites single bytes of a good stored form, so its offsets depend on the exact contents of
// SampleBundle.
struct Registry {
    TypeRegistry Types;
    Registry() {
        RegisterCoreTypes(Types);
        RegisterBitmapBundleType(Types);
        RegisterGraphicsTypes(Types);
    }
};

std::unique_ptr<Bitmap> Picture(int w, int h, std::uint8_t fill, int colors = 0) {
    auto b = std::make_unique<Bitmap>();
    b->Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Row(y)[x] = fill;
    if (colors > 0) {
        std::vector<ColorEntry> entries;
        // The entries differ in their first component, so no two colours of the palette are equal.
        for (int i = 0; i < colors; ++i)
            entries.push_back({std::uint8_t(i), 9, 9, 0x90});
        b->SetPalette(entries);
    }
    return b;
}

// The ids are put in ascending order, the order the stored form must keep. The font at 200 shares
// the id space with the bitmaps, which lets the tests ask for a bitmap under an id that holds
// something else.
std::unique_ptr<BitmapBundle> SampleBundle() {
    auto bundle = std::make_unique<BitmapBundle>();
    bundle->Put(9, Picture(16, 16, 3));
    bundle->Put(21, Picture(4, 2, 1, 5));
    auto cursor = std::make_unique<CursorBitmap>();
    cursor->Allocate(3, 2);
    cursor->HotSpot = {1, 1};
    // One mask byte for each pixel: 3 x 2 gives 6.
    cursor->Mask = {1, 0, 1, 0, 1, 0};
    bundle->Put(50, std::move(cursor));
    bundle->Put(200, std::make_unique<Font>("WK System", 15, 15, 12, 7));
    return bundle;
}

TEST(BitmapBundle, StoredFormRoundTrips) {
    Registry registry;
    MemoryStream stream;
    stream.SetTypeRegistry(&registry.Types);
    const auto bundle = SampleBundle();
    stream.WriteObject(bundle.get());
    ASSERT_TRUE(stream.Ok());
    stream.Seek(0);
    auto back = stream.ReadObjectAs<BitmapBundle>();
    ASSERT_TRUE(stream.Ok());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Ids(), (std::vector<std::uint16_t>{9, 21, 50, 200}));
    EXPECT_EQ(back->BitmapAt(9)->Width(), 16);
    EXPECT_EQ(back->BitmapAt(21)->Palette()->Count(), 5);
    const auto* cursor = dynamic_cast<CursorBitmap*>(back->BitmapAt(50));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->HotSpot, (Point{1, 1}));
    EXPECT_EQ(cursor->Mask, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(back->BitmapAt(200), nullptr); // a font, not a bitmap
    ASSERT_EQ(back->Fonts().size(), 1u);
    EXPECT_EQ(back->Fonts()[0]->Name(), "WK System");
}

TEST(BitmapBundle, DamagedFormsAreRefused) {
    Registry registry;
    MemoryStream good;
    good.SetTypeRegistry(&registry.Types);
    // Store writes the bundle's body, which Load reads back directly, so the count sits at offset
    // 0, the first id at 2, the first type id at 4 and the first object's data at 6.
    SampleBundle()->Store(good);
    const std::vector<std::uint8_t> bytes = good.Bytes();
    const struct {
        const char* What;
        std::size_t At;
        std::uint8_t Value;
    } cases[] = {
        {"too many items", 1, 0x20}, // count 2004h
        {"ids out of order", 2, 60}, // first id 60, then 21
        {"unknown type", 4, 0x77},   // the first object's type id
        {"nil object", 4, 0},        // type 0 with the low byte, high byte 0
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[c.At] = c.Value;
        // The type id takes two bytes, so both must be zero to make a nil object.
        if (std::string(c.What) == "nil object") damaged[5] = 0;
        MemoryStream stream(damaged);
        stream.SetTypeRegistry(&registry.Types);
        BitmapBundle bundle;
        bundle.Load(stream);
        EXPECT_FALSE(stream.Ok()) << c.What;
        EXPECT_EQ(bundle.Count(), 0u) << c.What;
    }
    // A bad bitmap inside: height 0.
    std::vector<std::uint8_t> damaged = bytes;
    // The height is 16, which fits in its low byte, so clearing that one byte makes the whole
    // value 0.
    damaged[6 + 4] = 0; // the first bitmap's height (u32 after the width)
    MemoryStream stream(damaged);
    stream.SetTypeRegistry(&registry.Types);
    BitmapBundle bundle;
    bundle.Load(stream);
    EXPECT_FALSE(stream.Ok());
}

TEST(BitmapCache, CountsReferencesAndRealisesPalettes) {
    PaletteManager palettes;
    palettes.SetColorCount(256);
    BitmapCache cache(&palettes);
    cache.SetBundle(SampleBundle());
    EXPECT_EQ(cache.Fetch(1), nullptr);   // missing
    EXPECT_EQ(cache.Fetch(200), nullptr); // not a bitmap
    Bitmap* icon = cache.Fetch(9);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(cache.Fetch(9), icon);
    EXPECT_EQ(cache.References(icon), 2);

    Bitmap* picture = cache.Fetch(21);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->Palette()->Realized());
    // The manager has 240 free entries before this fetch, and the picture's five colours leave
    // 235.
    EXPECT_EQ(palettes.FreeEntries(), 235);
    EXPECT_TRUE(cache.Release(picture));
    // The picture may still be read with no references left, because the cache's current bundle
    // holds it.
    EXPECT_FALSE(picture->Palette()->Realized());
    EXPECT_EQ(palettes.FreeEntries(), 240);
    EXPECT_FALSE(cache.Release(picture)); // no reference left: refused, nothing changes

    EXPECT_TRUE(cache.Release(icon));
    EXPECT_EQ(cache.References(icon), 1);
    // A new bundle: the old bitmap still held lives on until its last release.
    cache.SetBundle(std::make_unique<BitmapBundle>());
    EXPECT_EQ(cache.Fetch(9), nullptr);
    EXPECT_EQ(icon->Width(), 16); // still valid memory (checked under the sanitizers)
    EXPECT_TRUE(cache.Release(icon));
    // The count is asked of the cache, not through icon: its bundle is gone, so the last release
    // ended its life.
    EXPECT_EQ(cache.ReferencedCount(), 0u);
}

} // namespace
} // namespace kit
