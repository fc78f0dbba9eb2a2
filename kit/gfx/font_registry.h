// Fonts by name and size: the fonts of the resource bundle, looked up exactly or, failing
// that, by the nearest size of the same name, then of any name; never nil (the ROM fallback).
#pragma once

#include "kit/gfx/font.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kit {

class BitmapBundle;

class FontRegistry {
public:
    // Collects the fonts the bundle holds (the bundle keeps owning them and must outlive the
    // registry's use of them). Fonts added before stay.
    void AddBundleFonts(const BitmapBundle& bundle);
    // A font the registry owns.
    void Add(std::unique_ptr<Font> font);
    // A font someone else owns.
    void AddShared(const Font* font);
    void Clear();
    std::size_t Count() const { return fonts_.size(); }

    // The exact name (compared without regard to case) and size; else that name's nearest
    // size; else the nearest size of any font; else FallbackFont().
    const Font* Find(std::string_view name, int size) const;
    // Only an exact match, or nil.
    const Font* FindExact(std::string_view name, int size) const;

private:
    std::vector<const Font*> fonts_;
    std::vector<std::unique_ptr<Font>> owned_;
};

} // namespace kit
