// The bundle's stored form and the reference-counted bitmap cache.
#include "kit/gfx/bitmap_bundle.h"

#include "kit/core/stream.h"
#include "kit/gfx/palette.h"

#include <algorithm>

namespace kit {

// Keeps numbered objects in an ordered map and lends out the bitmaps among them by reference
// count. The bundle owns its objects; the cache owns bundles and gives callers plain pointers into
// them. SetBundle switches the source for later fetches, while an older bundle stays until the
// last reference to its bitmaps is released.
void BitmapBundle::Put(std::uint16_t id, std::unique_ptr<Object> item) {
    if (item == nullptr) {
        items_.erase(id);
        return;
    }
    items_[id] = std::move(item);
}

Object* BitmapBundle::At(std::uint16_t id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second.get();
}

Bitmap* BitmapBundle::BitmapAt(std::uint16_t id) const {
    return dynamic_cast<Bitmap*>(At(id));
}

std::unique_ptr<Object> BitmapBundle::Take(std::uint16_t id) {
    const auto it = items_.find(id);
    if (it == items_.end()) return nullptr;
    // The object is moved out before the erase, which would otherwise destroy it.
    std::unique_ptr<Object> item = std::move(it->second);
    items_.erase(it);
    return item;
}

std::vector<std::uint16_t> BitmapBundle::Ids() const {
    std::vector<std::uint16_t> ids;
    for (const auto& [id, item] : items_)
        ids.push_back(id);
    return ids;
}

std::vector<const Font*> BitmapBundle::Fonts() const {
    std::vector<const Font*> fonts;
    for (const auto& [id, item] : items_)
        if (const auto* f = dynamic_cast<const Font*>(item.get())) fonts.push_back(f);
    return fonts;
}

void BitmapBundle::Load(Stream& stream) {
    items_.clear();
    const int count = stream.ReadU16();
    if (!stream.Ok()) return;
    if (count > MaxItems) {
        stream.Error(StreamDataError, count);
        return;
    }
    // Starting at -1 lets id 0 through while still demanding rising ids: 0, 5, 5 fails at the
    // third.
    int previous = -1;
    for (int i = 0; i < count; ++i) {
        const int id = stream.ReadU16();
        if (!stream.Ok()) break;
        if (id <= previous) {
            stream.Error(StreamDataError, id);
            break;
        }
        previous = id;
        std::unique_ptr<Object> item = stream.ReadObject();
        if (!stream.Ok()) break;
        if (item == nullptr) {
            stream.Error(StreamDataError, id);
            break;
        }
        items_[static_cast<std::uint16_t>(id)] = std::move(item);
    }
    // A partly read bundle is never kept: any failure empties it, including the items already
    // read.
    if (!stream.Ok()) items_.clear();
}

void BitmapBundle::Store(Stream& stream) const {
    stream.WriteU16(static_cast<std::uint16_t>(items_.size()));
    // The map iterates in rising id order, which is the order Load insists on.
    for (const auto& [id, item] : items_) {
        stream.WriteU16(id);
        stream.WriteObject(item.get());
    }
}

BitmapCache::~BitmapCache() {
    // Each referenced bitmap was realised once, whatever its count, so it gets one palette release
    // here. The bundles are still alive at this point, so the bitmap pointers are valid.
    for (auto& [bitmap, entry] : refs_)
        if (palettes_ != nullptr && bitmap->Palette() != nullptr)
            palettes_->Release(*bitmap->Palette());
}

void BitmapCache::SetBundle(std::unique_ptr<BitmapBundle> bundle) {
    current_ = bundle.get();
    if (bundle) bundles_.push_back(std::move(bundle));
    DropRetired();
}

Bitmap* BitmapCache::Fetch(std::uint16_t n) {
    if (current_ == nullptr) return nullptr;
    Bitmap* bitmap = current_->BitmapAt(n);
    if (bitmap == nullptr || !bitmap->HasPixels()) return nullptr;
    // The entry is made only after the checks above, so a refused fetch leaves nothing to release.
    Entry& entry = refs_[bitmap];
    entry.Owner = current_;
    if (entry.Count++ == 0 && palettes_ != nullptr && bitmap->Palette() != nullptr)
        palettes_->Realize(*bitmap->Palette());
    return bitmap;
}

bool BitmapCache::Release(const Bitmap* bitmap) {
    const auto it = refs_.find(bitmap);
    if (it == refs_.end()) return false;
    if (--it->second.Count == 0) {
        // The palette must be given back before DropRetired, which can free the bundle and the
        // bitmap with it. Callers should treat the pointer as dead after their last Release.
        if (palettes_ != nullptr && bitmap->Palette() != nullptr)
            palettes_->Release(*bitmap->Palette());
        refs_.erase(it);
        DropRetired();
    }
    return true;
}

int BitmapCache::References(const Bitmap* bitmap) const {
    const auto it = refs_.find(bitmap);
    return it == refs_.end() ? 0 : it->second.Count;
}

void BitmapCache::DropRetired() {
    std::erase_if(bundles_, [this](const std::unique_ptr<BitmapBundle>& b) {
        // The current bundle stays even with no references; a retired one goes when no entry names
        // it as Owner.
        if (b.get() == current_) return false;
        return std::none_of(refs_.begin(), refs_.end(),
                            [&](const auto& r) { return r.second.Owner == b.get(); });
    });
}

} // namespace kit
