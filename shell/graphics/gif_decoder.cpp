// GIF stream decoding: the screen header, the block walk and the LZW decoder with interlaced
// row order. Every loop consumes input or ends, and every table index is bounded by 4096.
#include "shell/graphics/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace wenlo {

namespace {

constexpr int ImageIntroducer = 0x2C;     // ","
constexpr int ExtensionIntroducer = 0x21; // "!"
constexpr int Trailer = 0x3B;             // ";"
constexpr int GraphicControlLabel = 0xF9;
constexpr int MaxCodes = 4096;
constexpr int MaxCodeBits = 12;

// A byte of the stream; the end of the data reads as 0.
uint8_t Byte(PictureBytes& in) {
    const int value = in.Next();
    return value < 0 ? 0 : static_cast<uint8_t>(value);
}

uint16_t Word(PictureBytes& in) {
    const uint8_t low = Byte(in);
    return static_cast<uint16_t>(low | Byte(in) << 8);
}

// Passes over data sub-blocks up to and including the empty one (or the end of the data).
void SkipSubBlocks(PictureBytes& in) {
    for (int length = in.Next(); length > 0; length = in.Next())
        in.Skip(static_cast<uint64_t>(length));
}

// The bytes of an image's data sub-blocks, gathered into one window so that a code is taken
// with one unaligned load. The decoder keeps its reading position in a local and hands it over
// when the window runs low.
class CodeWindow {
public:
    static constexpr size_t Capacity = 16384;
    static constexpr size_t Padding = 8; // zeros after the data, for loads near its end

    explicit CodeWindow(PictureBytes& in) : in_(in) {}
    const uint8_t* Data() const { return bytes_; }
    bool Ended() const { return ended_; }
    // Drops the first `used` bytes and appends whole sub-blocks behind the rest; the count of
    // bytes in the window.
    size_t Refill(size_t used) {
        std::memmove(bytes_, bytes_ + used, valid_ - used);
        valid_ -= used;
        while (!ended_ && valid_ + 255 <= Capacity) {
            const int length = in_.Next();
            if (length <= 0) {
                ended_ = true;
                break;
            }
            const size_t got = in_.Take(std::span<uint8_t>(bytes_ + valid_, size_t(length)));
            valid_ += got;
            if (got < size_t(length)) ended_ = true;
        }
        std::memset(bytes_ + valid_, 0, Padding);
        return valid_;
    }
    // Passes over what is left of the data, up to and including the empty sub-block.
    void Finish() {
        if (!ended_) SkipSubBlocks(in_);
        ended_ = true;
    }

private:
    PictureBytes& in_;
    uint8_t bytes_[Capacity + Padding] = {};
    size_t valid_ = 0;
    bool ended_ = false;
};

// The order of an image's rows: top to bottom, or the four passes of an interlaced image.
class RowOrder {
public:
    explicit RowOrder(const GifImage& image)
        : interlaced_(image.Interlaced), top_(image.Top), y_(image.Top),
          bottom_(int32_t{image.Top} + image.Height), step_(image.Interlaced ? 8 : 1) {}
    int32_t Row() const { return y_; }
    // False once every row is out.
    bool Next() {
        y_ += step_;
        if (interlaced_) {
            // Passes 1-3 start at rows 4, 2 and 1 with steps 8, 4 and 2.
            static constexpr int32_t Start[] = {4, 2, 1}, Step[] = {8, 4, 2};
            while (y_ >= bottom_ && pass_ < 3) {
                y_ = top_ + Start[pass_];
                step_ = Step[pass_];
                ++pass_;
            }
        }
        return y_ < bottom_;
    }

private:
    bool interlaced_;
    int32_t top_, y_, bottom_, step_;
    int pass_ = 0;
};

// Copies `count` (at least 1) indices forward in blocks of 16; the source ends at or before
// `to`, and both have 16 bytes of room past the count (what lands there is overwritten later).
// A block may reach past the source's end into the bytes it writes (a short string written
// just before), so each block is moved, not copied: the indices that count lie before `to`.
inline void CopyString(uint8_t* to, const uint8_t* from, size_t count) {
    size_t i = 0;
    do {
        std::memmove(to + i, from + i, 16);
        i += 16;
    } while (i < count);
}

// Decodes one image's LZW codes and hands its rows to the sink; stops at the end code, an
// invalid code, the end of the data or the image's last row.
//
// The indices are written into a buffer that keeps as much of the image as it can (all of it
// up to a million pixels), and each table entry keeps where its string was last written:
// a string is copied from there. Where that part of the buffer has been dropped, the string is
// rebuilt back to front from the entry's prefix code and last index. Every position the loop
// changes is a local, so that the byte stores cannot be taken to change them.
void DecodeLzw(CodeWindow& window, const GifImage& image, GifSink& sink) {
    constexpr size_t LongestString = MaxCodes + 1;
    constexpr size_t Slack = LongestString + 32; // room for a string and a wide copy
    struct Entry {
        uint64_t At;     // stream position of the string
        uint16_t Length; // indices in it
        uint16_t Prefix; // the code of all but its last index
        uint8_t Suffix;  // its last index
    };
    std::vector<Entry> entries(MaxCodes);
    Entry* const table = entries.data();
    const size_t rowWidth = image.Width;
    std::vector<uint8_t> buffer(
        std::max(std::clamp<size_t>(rowWidth * image.Height, 1 << 16, 1 << 20), rowWidth * 4) +
        Slack);
    uint8_t* const indices = buffer.data();
    uint64_t base = 0;         // stream position of indices[0]
    size_t start = 0, end = 0; // the unfinished row
    RowOrder rows(image);

    const uint8_t* const data = window.Data();
    size_t valid = window.Refill(0), bit = 0;

    const int minimumCodeSize = image.MinimumCodeSize;
    const int clear = 1 << minimumCodeSize, endCode = clear + 1, firstFree = clear + 2;
    int width = minimumCodeSize + 1, maxCode = (1 << width) - 1, next = firstFree;
    int previous = -1;
    uint64_t previousAt = 0; // where the previous code's string was written
    size_t previousLength = 0;
    for (;;) {
        if ((bit >> 3) + 8 > valid && !window.Ended()) {
            valid = window.Refill(bit >> 3);
            bit &= 7;
        }
        if (bit + size_t(width) > valid * 8) return; // the data end inside the code
        uint64_t word;
        std::memcpy(&word, data + (bit >> 3), sizeof word);
        const int code = int((word >> (bit & 7)) & ((1u << width) - 1));
        bit += size_t(width);

        if (code == endCode) return;
        if (code == clear) {
            width = minimumCodeSize + 1;
            maxCode = (1 << width) - 1;
            next = firstFree;
            previous = -1;
            continue;
        }
        uint8_t* const out = indices + end;
        const uint64_t at = base + end;
        size_t n = 1;
        uint8_t first;
        if (code < clear) {
            first = static_cast<uint8_t>(code);
            out[0] = first;
        } else if (previous < 0 || code > next) {
            // The first code after a clear (or at the start) must be a colour index of its
            // own, and no code may lie beyond the next free one: the image ends here.
            return;
        } else {
            // A code not in the table yet (the one about to be added) is the previous string
            // and its own first index.
            const bool pending = code == next;
            const uint64_t from = pending ? previousAt : table[code].At;
            n = pending ? previousLength : table[code].Length;
            if (from >= base) {
                const uint8_t* source = indices + (from - base);
                first = source[0];
                CopyString(out, source, n);
            } else {
                int c = pending ? previous : code;
                for (size_t i = n - 1; i > 0; --i) {
                    out[i] = table[c].Suffix;
                    c = table[c].Prefix;
                }
                first = static_cast<uint8_t>(c);
                out[0] = first;
            }
            if (pending) out[n++] = first;
        }
        if (previous >= 0 && next < MaxCodes) {
            // The previous string and this one's first index, where they were just written.
            table[next] = Entry{previousAt, static_cast<uint16_t>(previousLength + 1),
                                static_cast<uint16_t>(previous), first};
            ++next;
            if (next > maxCode && width < MaxCodeBits) {
                ++width;
                maxCode = 2 * maxCode + 1;
            }
        }
        if (code >= firstFree) table[code].At = at; // the latest copy stays longest
        previous = code;
        previousAt = at;
        previousLength = n;

        end += n;
        while (end - start >= rowWidth) {
            sink.Row(image, rows.Row(), std::span<const uint8_t>(indices + start, rowWidth));
            start += rowWidth;
            if (!rows.Next()) return;
        }
        if (end + Slack > buffer.size()) {
            // Keep the unfinished row and, before it, as much of the latest indices as leaves
            // half of the buffer free.
            const size_t keepFrom = std::min(start, end - buffer.size() / 2);
            std::memmove(indices, indices + keepFrom, end - keepFrom);
            base += keepFrom;
            start -= keepFrom;
            end -= keepFrom;
        }
    }
}

void ReadTable(PictureBytes& in, uint16_t count, std::array<uint8_t, 768>& palette) {
    palette.fill(0);
    in.Take(std::span<uint8_t>(palette.data(), size_t(count) * 3));
}

std::string TerminatorError(uint8_t blockType, uint64_t position) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t value = blockType; value != 0 || hex.empty(); value = uint8_t(value >> 4))
        hex.insert(hex.begin(), Hex[value & 15]);
    return "GIF Decode Error: Terminator block not found(Block type:" + hex +
           ") pos: " + std::to_string(position);
}

// One image, from after its introducer through its block terminator.
void ReadImage(PictureBytes& in, GifSink& sink) {
    GifImage image;
    image.Left = Word(in);
    image.Top = Word(in);
    image.Width = Word(in);
    image.Height = Word(in);
    const uint8_t packed = Byte(in);
    image.Interlaced = (packed & 0x40) != 0;
    if ((packed & 0x80) != 0) {
        image.LocalTable = true;
        image.LocalCount = static_cast<uint16_t>(2u << (packed & 7));
        ReadTable(in, image.LocalCount, image.LocalPalette);
    }
    image.MinimumCodeSize = Byte(in);

    // An image without pixels, or with codes that do not fit 12 bits, is passed over.
    const bool usable = image.Width != 0 && image.Height != 0 && image.MinimumCodeSize >= 1 &&
                        image.MinimumCodeSize < MaxCodeBits;
    if (!usable) {
        SkipSubBlocks(in);
        return;
    }
    sink.BeginImage(image);
    auto window = std::make_unique<CodeWindow>(in);
    DecodeLzw(*window, image, sink);
    // The data end with the empty sub-block, also where the end code came earlier.
    window->Finish();
}

// An extension after its label has been read.
void ReadExtension(PictureBytes& in, int label, GifSink& sink) {
    if (label != GraphicControlLabel) {
        SkipSubBlocks(in);
        return;
    }
    uint8_t block[255] = {};
    const uint8_t size = Byte(in);
    in.Take(std::span<uint8_t>(block, size));
    // Fields of the first sub-block: packed byte, 16-bit delay, transparent index.
    sink.Transparency((block[0] & 1) != 0, block[3]);
    SkipSubBlocks(in);
}

} // namespace

uint64_t ReadGifScreen(PictureSource& source, GifScreen& screen) {
    source.Seek(0);
    PictureBytes in(source);
    in.Skip(6); // signature and version, not checked
    screen = GifScreen{};
    screen.Width = Word(in);
    screen.Height = Word(in);
    const uint8_t packed = Byte(in);
    screen.ColourCount = static_cast<uint16_t>(2u << (packed & 7));
    screen.GlobalTable = (packed & 0x80) != 0;
    screen.Background = Byte(in);
    Byte(in); // aspect ratio
    if (screen.GlobalTable) ReadTable(in, screen.ColourCount, screen.Palette);
    return in.Position();
}

GifStepResult ReadGifStep(PictureSource& source, uint64_t position, GifSink& sink) {
    source.Seek(position);
    PictureBytes in(source);
    for (;;) {
        const int introducer = in.Next();
        switch (introducer) {
        case Trailer:
            return {GifStep::Trailer, position, {}};
        case ExtensionIntroducer:
            ReadExtension(in, in.Next(), sink);
            continue;
        case ImageIntroducer:
            ReadImage(in, sink);
            return {GifStep::Image, in.Position(), {}};
        case -1:
            // The data end without a trailer.
            return {GifStep::Error, position, TerminatorError(0, in.Position())};
        default: {
            // An unknown block: its length and data, then a 0 byte, after which the stream
            // goes on with an extension label.
            in.Skip(Byte(in));
            const int after = in.Next();
            if (after < 0) return {GifStep::Error, position, TerminatorError(0, in.Position())};
            if (after != 0)
                return {GifStep::Error, position,
                        TerminatorError(static_cast<uint8_t>(after), in.Position())};
            ReadExtension(in, in.Next(), sink);
            continue;
        }
        }
    }
}

} // namespace wenlo
