// Font lookup by name and size.
#include "kit/gfx/font_registry.h"

#include "kit/core/text.h"
#include "kit/gfx/bitmap_bundle.h"

#include <cstdlib>
#include <limits>

namespace kit {

// Lookup runs over one list of plain pointers, while a second list owns just the fonts passed to
// Add; shared fonts must outlive their use here. Find takes an exact match first and otherwise the
// nearest size, first among fonts of that name, then among all.
void FontRegistry::AddBundleFonts(const BitmapBundle& bundle) {
    for (const Font* f : bundle.Fonts())
        AddShared(f);
}

void FontRegistry::Add(std::unique_ptr<Font> font) {
    if (font == nullptr) return;
    // The pointer is taken before the move, which leaves font null.
    fonts_.push_back(font.get());
    owned_.push_back(std::move(font));
}

void FontRegistry::AddShared(const Font* font) {
    if (font != nullptr) fonts_.push_back(font);
}

void FontRegistry::Clear() {
    fonts_.clear();
    owned_.clear();
}

const Font* FontRegistry::FindExact(std::string_view name, int size) const {
    for (const Font* f : fonts_)
        if (f->Size() == size && CompareTextNoCase(f->Name(), name) == 0) return f;
    return nullptr;
}

const Font* FontRegistry::Find(std::string_view name, int size) const {
    if (const Font* exact = FindExact(name, size)) return exact;
    const Font* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (int pass = 0; pass < 2 && best == nullptr; ++pass) {
        for (const Font* f : fonts_) {
            if (pass == 0 && CompareTextNoCase(f->Name(), name) != 0) continue;
            const int d = std::abs(f->Size() - size);
            // The strict comparison lets the font added first win a tie: for size 13, sizes 12 and
            // 14 are equally near.
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
    }
    return best != nullptr ? best : &FallbackFont();
}

} // namespace kit
