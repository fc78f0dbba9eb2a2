// Registration of the graphics stream types.
#include "kit/gfx/gfx_types.h"

#include "kit/core/type_registry.h"
#include "kit/gfx/bitmap_bundle.h"
#include "kit/gfx/cursor.h"
#include "kit/gfx/font.h"

namespace kit {

// Links stream type ids to the graphics classes, with the bundle in a call of its own; each call
// returns false when a registration in it fails.
bool RegisterBitmapBundleType(TypeRegistry& registry) {
    return registry.RegisterType<BitmapBundle>(TypeId::BitmapBundle);
}

bool RegisterGraphicsTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType(
        TypeId::Bitmap, [] { return std::unique_ptr<Object>(std::make_unique<Bitmap>()); });
    // The registration stands left of && so it still runs after an earlier failure.
    ok = registry.RegisterType<CursorBitmap>(TypeId::CursorBitmap) && ok;
    ok = registry.RegisterType<Font>(TypeId::Font) && ok;
    return ok;
}

} // namespace kit
