// INT 10h mode set, font pointers and teletype output.
#include "platform/vesa/video_bios.h"

#include <vector>

namespace platform {

namespace {

// Unicode code points of code page 437 bytes 80h-FFh.
constexpr char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

// Bytes below 80h pass through; the rest take their code point from Cp437High and become two or
// three UTF-8 bytes. No table entry exceeds FFFFh, so a four-byte form is never needed. The
// reserve covers plain ASCII only, and the string grows when high bytes expand.
std::string Cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, byte 80h would be negative, pass the test below and be copied out
        // unconverted.
        auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        char16_t u = Cp437High[b - 0x80];
        // Code points below 800h fit two bytes: 80h maps to 00C7h and gives C3 87. Larger ones
        // need three: B0h maps to 2591h and gives E2 96 91.
        if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

VideoBios::VideoBios(VideoCard& card, const VideoRom& rom, TextScreen& text,
                     MachineCounters& counters)
    : card_(card), rom_(rom), text_(text), counters_(counters) {}

// Refused modes are counted too. AL 93h asks for mode 13h with memory kept, since bit 7 is split
// off before the card sees the number.
bool VideoBios::SetMode(uint8_t al) {
    ++counters_.biosModeSets;
    return card_.SetStandardMode(al & 0x7F, (al & 0x80) != 0);
}

FontInfo VideoBios::GetFontInfo(uint8_t bh) {
    ++counters_.fontQueries;
    FontInfo info;
    uint16_t offset;
    size_t length;
    switch (bh) {
    case 0x02:
        offset = VideoRom::Font8x14Offset, length = 256 * 14, info.bytesPerChar = 14;
        break;
    case 0x03:
        offset = VideoRom::Font8x8Offset, length = 256 * 8, info.bytesPerChar = 8;
        break;
    case 0x04:
        // Skips 128 glyphs of 8 bytes, 1024 in all, so the upper half starts at 1400h and ends at
        // 1800h, where the 8x14 table begins.
        offset = VideoRom::Font8x8Offset + 128 * 8, length = 128 * 8, info.bytesPerChar = 8;
        break;
    case 0x06:
        offset = VideoRom::Font8x16Offset, length = 256 * 16, info.bytesPerChar = 16;
        break;
    default:
        // An unknown BH leaves here with a null address and no glyphs, before offset and length,
        // still unset, could be used.
        return info;
    }
    info.address = {VideoRom::Segment, offset};
    info.glyphs = rom_.At(offset, length);
    info.rowsMinus1 = 24;
    return info;
}

void VideoBios::WriteText(std::string_view text) {
    ModeKind kind = card_.State().kind;
    if (kind == ModeKind::Text40 || kind == ModeKind::Text80) {
        text_.WriteText(text, 0x07);
    } else {
        // Graphics modes draw nothing, but the text still reaches the transcript.
        std::vector<uint16_t> cells(text_.Cells().begin(), text_.Cells().end());
        // Taken before the write, like the cells, so that the screen and the cursor can both be
        // put back afterwards.
        int column = text_.CursorColumn(), row = text_.CursorRow();
        text_.WriteText(text, 0x07);
        std::copy(cells.begin(), cells.end(), text_.Cells().begin());
        text_.SetCursor(column, row);
    }
    // The mirror gets the caller's bytes unconverted, in text and graphics modes alike.
    if (mirror_) mirror_(text);
}

// A graphics mode leaves the text screen untouched, so its cells survive until a later text mode
// set. keepMemory matters only when the geometry stays the same: going from 80x25 to mode 01h
// resizes to 40x25 and clears even with bit 7 set.
void VideoBios::ApplyModeToText(const VideoState& state, bool keepMemory, TextScreen& text) {
    if (state.kind != ModeKind::Text40 && state.kind != ModeKind::Text80) return;
    if (text.Columns() != state.columns || text.Rows() != state.rows)
        text.SetGeometry(state.columns, state.rows); // clears as a side effect
    else if (!keepMemory)
        text.Clear(BlankCell);
}

} // namespace platform
