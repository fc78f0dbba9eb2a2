// Sharing the 256 screen entries between the system colours and the pictures' palettes.
#include "kit/gfx/palette.h"

#include <algorithm>
#include <limits>

namespace kit {

// Shares out the screen entries above the system colours by counting marks on them. Realize enters
// a palette in realized_ and lets Assign take or share an entry for each colour; Unassign drops
// those marks, and Release then tries again for palettes that had to settle for nearest colours.
// The order of realized_ decides who chooses first. Views learn of changed mappings through
// PaletteClients, which keeps one callback per holder.
void PaletteClients::Add(const void* holder, std::function<void()> changed) {
    for (Client& c : clients_) {
        if (c.Holder == holder) {
            c.Changed = std::move(changed);
            return;
        }
    }
    clients_.push_back({holder, std::move(changed)});
}

void PaletteClients::Remove(const void* holder) {
    std::erase_if(clients_, [holder](const Client& c) { return c.Holder == holder; });
}

void PaletteClients::Notify() const {
    // Works on a copy because a callback may alter clients_. Each holder is looked up again before
    // its call, so one removed meanwhile is skipped; one added meanwhile waits for the next round.
    const std::vector<Client> snapshot = clients_;
    for (const Client& c : snapshot) {
        const bool stillThere = std::any_of(clients_.begin(), clients_.end(),
                                            [&](const Client& x) { return x.Holder == c.Holder; });
        if (stillThere && c.Changed) c.Changed();
    }
}

std::array<std::uint8_t, 256> BitmapPalette::IdentityMap() {
    std::array<std::uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i)
        map[i] = static_cast<std::uint8_t>(i);
    return map;
}

// Entries past the 256th are dropped, since a picture index is one byte.
BitmapPalette::BitmapPalette(std::span<const ColorEntry> entries)
    : entries_(entries.begin(), entries.begin() + std::min<std::size_t>(entries.size(), 256)) {}

BitmapPalette::~BitmapPalette() {
    if (manager_ != nullptr) manager_->Release(*this);
}

PaletteManager::PaletteManager() {
    const SystemColorSet standard = DefaultStandardColors16();
    for (int i = 0; i < SystemColorCount; ++i)
        entries_[i] = standard[i];
}

PaletteManager::~PaletteManager() {
    // Cuts the palettes loose, so that those outliving the manager do not call Release on it from
    // their destructors.
    for (BitmapPalette* p : realized_) {
        p->manager_ = nullptr;
        p->held_.clear();
    }
}

void PaletteManager::SetColorCount(int count) {
    // Only two values are ever stored: 2 becomes 16 and 17 becomes 256.
    count = count <= 16 ? 16 : 256;
    if (count == colorCount_) return;
    colorCount_ = count;
    // Realise every picture again in its old order under the new rules.
    const std::vector<BitmapPalette*> order = realized_;
    // All marks are dropped before the first palette is assigned, so the earliest one chooses from
    // a free range.
    for (BitmapPalette* p : order)
        Unassign(*p);
    for (BitmapPalette* p : order)
        Assign(*p);
    ++generation_;
    NotifyAll();
}

bool PaletteManager::SetSystemColors(const SystemColorSet& colors) {
    bool changed = false;
    for (int i = 0; i < SystemColorCount; ++i) {
        if (entries_[i] != colors[i]) {
            entries_[i] = colors[i];
            changed = true;
        }
    }
    if (!changed) return false;
    ++generation_;
    const std::vector<BitmapPalette*> order = realized_;
    for (BitmapPalette* p : order) {
        // An exact palette maps to no system entry, so its map stays valid. In the 16-colour mode
        // none is exact and all are remapped.
        if (!p->exact_) {
            Unassign(*p);
            Assign(*p);
        }
    }
    NotifyAll();
    return true;
}

SystemColorSet PaletteManager::SystemColors() const {
    SystemColorSet set{};
    std::copy_n(entries_.begin(), SystemColorCount, set.begin());
    return set;
}

// Returns the lowest index among equally near entries. With inUseOnly, unmarked picture entries
// are passed over because they may be given another colour at any time; system colours always
// count.
std::uint8_t PaletteManager::Nearest(const ColorEntry& c, int first, int last,
                                     bool inUseOnly) const {
    int best = first, bestDistance = std::numeric_limits<int>::max();
    for (int i = first; i <= last; ++i) {
        if (inUseOnly && i >= SystemColorCount && marks_[i] == 0) continue;
        const int d = ColorDistance(entries_[i], c.R, c.G, c.B);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

void PaletteManager::Assign(BitmapPalette& p) {
    p.manager_ = this;
    p.held_.clear();
    p.map_ = BitmapPalette::IdentityMap();
    // Starts as true with 256 colours and falls to false at the first colour that gets no entry.
    p.exact_ = colorCount_ > 16;
    for (int i = 0; i < p.Count(); ++i) {
        const ColorEntry& c = p.entries_[i];
        if (colorCount_ <= 16) {
            p.map_[i] = Nearest(c, 0, SystemColorCount - 1, false);
            continue;
        }
        int chosen = -1;
        // Sharing is tried before a free entry is spent. Only marked entries are searched, as free
        // ones may still show an old colour. A colour listed twice in one picture marks its entry
        // twice and stands twice in held_, so Unassign takes both marks off.
        for (int e = SystemColorCount; e < 256 && chosen < 0; ++e)
            if (marks_[e] > 0 && entries_[e].SameRgb(c)) chosen = e;
        for (int e = SystemColorCount; e < 256 && chosen < 0; ++e) {
            if (marks_[e] == 0) {
                chosen = e;
                entries_[e] = {c.R, c.G, c.B, PictureColorFlags};
                ++generation_;
            }
        }
        if (chosen < 0) {
            // A nearest match takes no mark, so the entry may later change under it; Release
            // therefore assigns inexact palettes again.
            p.map_[i] = Nearest(c, 0, 255, true);
            p.exact_ = false;
            continue;
        }
        ++marks_[chosen];
        p.held_.push_back(static_cast<std::uint8_t>(chosen));
        p.map_[i] = static_cast<std::uint8_t>(chosen);
    }
}

void PaletteManager::Unassign(BitmapPalette& p) {
    for (std::uint8_t e : p.held_) {
        // The last mark clears only the flags; the colour stays until the entry is handed out
        // again.
        if (marks_[e] > 0 && --marks_[e] == 0) entries_[e].Flags = 0;
    }
    p.held_.clear();
    p.map_ = BitmapPalette::IdentityMap();
}

void PaletteManager::Realize(BitmapPalette& palette) {
    // Release is not used here, because it would offer the freed entries to waiting palettes
    // before this one could take them back. The palette moves to the end of the order.
    if (palette.manager_ == this) {
        Unassign(palette);
        std::erase(realized_, &palette);
    } else if (palette.manager_ != nullptr) {
        palette.manager_->Release(palette);
    }
    Assign(palette);
    realized_.push_back(&palette);
}

void PaletteManager::Release(BitmapPalette& palette) {
    if (palette.manager_ != this) return;
    Unassign(palette);
    palette.manager_ = nullptr;
    palette.exact_ = false;
    // Must leave realized_ before the copy below is made; being inexact now, it would otherwise be
    // assigned again at once.
    std::erase(realized_, &palette);
    // Pictures that had to make do with nearest colours may now get entries of their own.
    const std::vector<BitmapPalette*> order = realized_;
    for (BitmapPalette* p : order) {
        if (p->exact_ || colorCount_ <= 16) continue;
        const std::array<std::uint8_t, 256> before = p->map_;
        Unassign(*p);
        Assign(*p);
        if (p->map_ != before) p->clients_.Notify();
    }
}

int PaletteManager::FreeEntries() const {
    // Gives 240 when no picture holds an entry, as in the 16-colour mode.
    return static_cast<int>(
        std::count(marks_.begin() + SystemColorCount, marks_.end(), std::uint16_t{0}));
}

std::vector<ColorEntry> PaletteManager::CaptureEntries() const {
    std::vector<ColorEntry> out(entries_.begin(), entries_.begin() + colorCount_);
    for (ColorEntry& c : out)
        c.Flags &= ColorInUse;
    return out;
}

void PaletteManager::NotifyAll() {
    const std::vector<BitmapPalette*> order = realized_;
    for (BitmapPalette* p : order) {
        // A callback may have released or destroyed the palette, so the pointer is only compared
        // until it is found in realized_.
        if (std::find(realized_.begin(), realized_.end(), p) != realized_.end())
            p->clients_.Notify();
    }
    clients_.Notify();
}

} // namespace kit
