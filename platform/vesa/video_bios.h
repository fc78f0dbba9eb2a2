// The standard video BIOS services the programs use (INT 10h AH=00h mode set, AX=1130h font
// information, teletype output) over the emulated adapter and the text screen.
#pragma once

#include "platform/display/text_screen.h"
#include "platform/machine/machine_counters.h"
#include "platform/vesa/far_ptr.h"
#include "platform/vesa/video_card.h"
#include "platform/vesa/video_rom.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace platform {

// AX=1130h: ES:BP the table, CX bytes per character, DL rows - 1 of the text screen.
struct FontInfo {
    FarPtr address{};
    std::span<const uint8_t> glyphs{};
    uint16_t bytesPerChar = 0;
    uint8_t rowsMinus1 = 0;
};

class VideoBios {
public:
    // Where text goes besides the screen (the programs mirror it to stdout); bytes as written.
    using TextMirror = std::function<void(std::string_view)>;

    VideoBios(VideoCard& card, const VideoRom& rom, TextScreen& text, MachineCounters& counters);
    VideoBios(const VideoBios&) = delete;
    VideoBios& operator=(const VideoBios&) = delete;

    // AH=00h: 00h/01h text 40x25, 02h/03h text 80x25, 12h, 13h; bit 7 keeps memory. Any
    // other mode: false and nothing changes.
    bool SetMode(uint8_t al);
    // AX=1130h: BH 02h 8x14, 03h 8x8, 04h 8x8 from glyph 128, 06h 8x16; others: empty.
    FontInfo GetFontInfo(uint8_t bh);
    // Teletype (AH=0Eh, DOS print): into the text screen in text modes, to the transcript
    // always, and to the mirror when one is set.
    void WriteText(std::string_view text);

    void SetTextMirror(TextMirror mirror) { mirror_ = std::move(mirror); }

    // What a mode set does to the text screen: text modes take their geometry and, unless
    // memory is kept, blank cells.
    static void ApplyModeToText(const VideoState& state, bool keepMemory, TextScreen& text);

private:
    VideoCard& card_;
    const VideoRom& rom_;
    TextScreen& text_;
    MachineCounters& counters_;
    TextMirror mirror_;
};

// Code page 437 text as UTF-8 (bytes 80h-FFh converted; below 80h kept as they are).
std::string Cp437ToUtf8(std::string_view text);

} // namespace platform
