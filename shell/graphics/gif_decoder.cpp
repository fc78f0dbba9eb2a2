// GIF stream decoding: the screen header, the block walk and the LZW decoder with interlaced
// row order. Every loop consumes input or ends, and every table index is bounded by 4096.
#include "shell/graphics/gif_decoder.h"

#include <algorithm>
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

// The bytes of an image's data sub-blocks, one after another.
class SubBlockBytes {
public:
    explicit SubBlockBytes(PictureBytes& in) : in_(in) {}
    // -1 once the empty sub-block (or the end of the data) is reached.
    int Next() {
        while (left_ == 0) {
            if (ended_) return -1;
            const int length = in_.Next();
            if (length <= 0) {
                ended_ = true;
                return -1;
            }
            left_ = length;
        }
        --left_;
        const int value = in_.Next();
        if (value < 0) ended_ = true, left_ = 0;
        return value;
    }
    // Passes over what is left of the data, up to and including the empty sub-block.
    void Finish() {
        if (ended_) return;
        in_.Skip(static_cast<uint64_t>(left_));
        left_ = 0;
        SkipSubBlocks(in_);
        ended_ = true;
    }

private:
    PictureBytes& in_;
    int left_ = 0;
    bool ended_ = false;
};

// Codes of a given width, least significant bit first.
class CodeReader {
public:
    explicit CodeReader(SubBlockBytes& bytes) : bytes_(bytes) {}
    // -1 when the data end before the code is complete.
    int Next(int width) {
        while (bits_ < width) {
            const int value = bytes_.Next();
            if (value < 0) return -1;
            buffer_ |= uint32_t(value) << bits_;
            bits_ += 8;
        }
        const int code = static_cast<int>(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        bits_ -= width;
        return code;
    }

private:
    SubBlockBytes& bytes_;
    uint32_t buffer_ = 0;
    int bits_ = 0;
};

// Collects indices into rows in the image's row order and hands each finished row on.
class RowAssembler {
public:
    RowAssembler(const GifImage& image, GifSink& sink)
        : image_(image), sink_(sink), row_(image.Width), y_(image.Top),
          bottom_(int32_t{image.Top} + image.Height), step_(image.Interlaced ? 8 : 1) {}

    // False once every row of the image is out.
    bool Put(uint8_t index) {
        row_[column_] = index;
        if (++column_ < row_.size()) return true;
        column_ = 0;
        sink_.Row(image_, y_, row_);
        y_ += step_;
        if (image_.Interlaced) {
            // Passes 1-3 start at rows 4, 2 and 1 with steps 8, 4 and 2.
            static constexpr int32_t Start[] = {4, 2, 1}, Step[] = {8, 4, 2};
            while (y_ >= bottom_ && pass_ < 3) {
                y_ = image_.Top + Start[pass_];
                step_ = Step[pass_];
                ++pass_;
            }
        }
        return y_ < bottom_;
    }

private:
    const GifImage& image_;
    GifSink& sink_;
    std::vector<uint8_t> row_;
    size_t column_ = 0;
    int32_t y_, bottom_, step_;
    int pass_ = 0;
};

// Decodes one image's LZW codes into the rows; stops at the end code, an invalid code, the
// end of the data or the image's last row.
void DecodeLzw(SubBlockBytes& bytes, int minimumCodeSize, RowAssembler& rows) {
    std::vector<uint16_t> prefix(MaxCodes), suffix(MaxCodes), stack(MaxCodes + 1);
    CodeReader codes(bytes);
    const int clear = 1 << minimumCodeSize, end = clear + 1, firstFree = clear + 2;
    int width = minimumCodeSize + 1, maxCode = (1 << width) - 1, next = firstFree;
    int previous = -1, firstChar = 0;
    for (;;) {
        int code = codes.Next(width);
        if (code < 0 || code == end) return;
        if (code == clear) {
            width = minimumCodeSize + 1;
            maxCode = (1 << width) - 1;
            next = firstFree;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear (or at the start) is a colour index of its own.
            if (code >= clear) return;
            if (!rows.Put(static_cast<uint8_t>(code))) return;
            previous = firstChar = code;
            continue;
        }
        if (code > next) return; // invalid data: the image ends here
        const int incoming = code;
        size_t depth = 0;
        if (code == next) {
            stack[depth++] = static_cast<uint16_t>(firstChar);
            code = previous;
        }
        while (code >= firstFree && depth < stack.size()) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        if (code >= clear) return; // a chain that does not end in a colour index
        firstChar = code;
        if (!rows.Put(static_cast<uint8_t>(code))) return;
        while (depth > 0)
            if (!rows.Put(static_cast<uint8_t>(stack[--depth]))) return;
        if (next < MaxCodes) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = static_cast<uint16_t>(firstChar);
            ++next;
            if (next > maxCode && width < MaxCodeBits) {
                ++width;
                maxCode = 2 * maxCode + 1;
            }
        }
        previous = incoming;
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

    SubBlockBytes bytes(in);
    // An image without pixels, or with codes that do not fit 12 bits, is passed over.
    const bool usable = image.Width != 0 && image.Height != 0 && image.MinimumCodeSize >= 1 &&
                        image.MinimumCodeSize < MaxCodeBits;
    if (usable) {
        sink.BeginImage(image);
        RowAssembler rows(image, sink);
        DecodeLzw(bytes, image.MinimumCodeSize, rows);
    }
    // The data end with the empty sub-block, also where the end code came earlier.
    bytes.Finish();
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
