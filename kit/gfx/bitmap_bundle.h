// The bitmap bundle (stream type 103), the "Icons" resource: numbered objects (the string list
// as object 0, bitmaps, cursors and fonts); and the bitmap cache that hands out the bundle's
// bitmaps with reference counts.
#pragma once

#include "kit/core/object.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kit {

class PaletteManager;

class BitmapBundle : public Object {
public:
    static constexpr int MaxItems = 4096;

    // Puts an object under an id, replacing (and freeing) what was there; nil removes it.
    void Put(std::uint16_t id, std::unique_ptr<Object> item);
    Object* At(std::uint16_t id) const;
    // The object under id when it is a bitmap (a cursor included), else nil.
    Bitmap* BitmapAt(std::uint16_t id) const;
    std::unique_ptr<Object> Take(std::uint16_t id);
    std::size_t Count() const { return items_.size(); }
    std::vector<std::uint16_t> Ids() const;
    // Every font the bundle holds, in id order.
    std::vector<const Font*> Fonts() const;

    // Stored form: u16 count, then for each item in rising id order u16 id and the object
    // (Stream::WriteObject). Loading refuses more than MaxItems items, ids out of order or
    // repeated, and nil objects.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

private:
    std::map<std::uint16_t, std::unique_ptr<Object>> items_;
};

// `TheBitmapCache`: every Fetch is matched by one Release. A fetched bitmap lives while it is
// referenced, even when the bundle is replaced meanwhile; the first Fetch realises its palette
// (when it has one) and the last Release gives the palette's entries back.
class BitmapCache {
public:
    explicit BitmapCache(PaletteManager* palettes = nullptr) : palettes_(palettes) {}
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;
    ~BitmapCache();

    void SetPaletteManager(PaletteManager* palettes) { palettes_ = palettes; }
    // Takes the bundle the bitmaps come from. The previous one is freed once none of its
    // bitmaps is referenced any more.
    void SetBundle(std::unique_ptr<BitmapBundle> bundle);
    BitmapBundle* Bundle() const { return current_; }

    // Bitmap n with one more reference, or nil when the bundle has no bitmap n.
    Bitmap* Fetch(std::uint16_t n);
    // Drops one reference; false for a bitmap that holds none (nothing changes then).
    bool Release(const Bitmap* bitmap);
    int References(const Bitmap* bitmap) const;
    std::size_t ReferencedCount() const { return refs_.size(); }

private:
    struct Entry {
        int Count = 0;
        BitmapBundle* Owner = nullptr;
    };
    void DropRetired();

    PaletteManager* palettes_;
    BitmapBundle* current_ = nullptr;
    std::vector<std::unique_ptr<BitmapBundle>> bundles_;
    std::map<const Bitmap*, Entry> refs_;
};

} // namespace kit
