// The screen's 256-entry palette and the palettes of pictures: entries 0-15 are the system
// colours; a picture realises its palette into entries 16-255 (shared where the same colour is
// already there, nearest colour when they are all taken) and marks them in use. In the
// 16-colour mode every picture entry maps to the nearest system colour instead. Views that
// draw a picture register as its palette's clients and are told when its mapping changed.
#pragma once

#include "kit/gfx/colors.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kit {

class PaletteManager;

// Callbacks of views (holders) that must remap and redraw when colours change. Registration
// is per holder: adding the same holder again replaces its callback.
class PaletteClients {
public:
    void Add(const void* holder, std::function<void()> changed);
    void Remove(const void* holder);
    std::size_t Count() const { return clients_.size(); }
    // Calls every callback; a callback may add or remove clients meanwhile.
    void Notify() const;

private:
    struct Client {
        const void* Holder;
        std::function<void()> Changed;
    };
    std::vector<Client> clients_;
};

// A picture's palette: up to 256 entries and, once realised, the screen index each maps to.
class BitmapPalette {
public:
    BitmapPalette() = default;
    explicit BitmapPalette(std::span<const ColorEntry> entries);
    BitmapPalette(const BitmapPalette&) = delete;
    BitmapPalette& operator=(const BitmapPalette&) = delete;
    // Gives back the entries it holds.
    ~BitmapPalette();

    int Count() const { return static_cast<int>(entries_.size()); }
    std::span<const ColorEntry> Entries() const { return entries_; }
    // The screen index for picture index i; the identity until realised.
    std::uint8_t Map(std::uint8_t i) const { return map_[i]; }
    const std::array<std::uint8_t, 256>& MapTable() const { return map_; }
    bool Realized() const { return manager_ != nullptr; }
    // Realised with every colour in a screen entry of its own (or shared with the same colour).
    bool Exact() const { return exact_; }
    // The screen entries this palette holds a mark on.
    const std::vector<std::uint8_t>& HeldEntries() const { return held_; }

    PaletteClients& Clients() { return clients_; }

private:
    friend class PaletteManager;
    std::vector<ColorEntry> entries_;
    std::array<std::uint8_t, 256> map_ = IdentityMap();
    PaletteManager* manager_ = nullptr;
    std::vector<std::uint8_t> held_;
    bool exact_ = false;
    PaletteClients clients_;

    static std::array<std::uint8_t, 256> IdentityMap();
};

class PaletteManager {
public:
    PaletteManager();
    PaletteManager(const PaletteManager&) = delete;
    PaletteManager& operator=(const PaletteManager&) = delete;
    ~PaletteManager();

    const std::array<ColorEntry, 256>& Entries() const { return entries_; }
    const ColorEntry& Entry(int index) const { return entries_[index & 0xFF]; }
    // 16 in the 16-colour mode, else 256. Changing it realises every picture palette anew and
    // tells every client.
    int ColorCount() const { return colorCount_; }
    int MaxColorIndex() const { return colorCount_ - 1; }
    void SetColorCount(int count);

    // Sets the system colours that differ; when any did, picture palettes that map to nearest
    // colours are remapped and every client (picture palettes' and the manager's) is told.
    // Returns whether something changed.
    bool SetSystemColors(const SystemColorSet& colors);
    SystemColorSet SystemColors() const;

    // Realises a picture palette (releasing it first when it already is).
    void Realize(BitmapPalette& palette);
    // Gives its entries back. Other pictures that had to take nearest colours are realised
    // again; those whose mapping changed tell their clients.
    void Release(BitmapPalette& palette);
    // Free screen entries among 16-255.
    int FreeEntries() const;
    // Pictures currently realised.
    std::size_t RealizedCount() const { return realized_.size(); }

    // The first MaxColorIndex + 1 entries with only the in-use flag kept (a screen capture).
    std::vector<ColorEntry> CaptureEntries() const;

    // Views that use the system colours and want to hear of SetSystemColors.
    PaletteClients& Clients() { return clients_; }
    // Counts every change of the screen's colours (so a presenter can tell it must refresh).
    std::uint32_t Generation() const { return generation_; }

private:
    void Assign(BitmapPalette& palette);
    void Unassign(BitmapPalette& palette);
    std::uint8_t Nearest(const ColorEntry& c, int first, int last, bool inUseOnly) const;
    void NotifyAll();

    std::array<ColorEntry, 256> entries_{};
    std::array<std::uint16_t, 256> marks_{};
    int colorCount_ = 16;
    std::vector<BitmapPalette*> realized_;
    PaletteClients clients_;
    std::uint32_t generation_ = 0;
};

} // namespace kit
