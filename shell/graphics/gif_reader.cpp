// The GIF decoder record on the graphics core: colour tables in the current pixel format, the
// background, transparency from graphic control extensions and the drawing of image rows.
#include "shell/graphics/gif_reader.h"

#include "shell/graphics/gif_decoder.h"
#include "shell/graphics/image_blocks.h"
#include "shell/graphics/platform_access.h"
#include "shell/graphics/row_convert.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace wenlo {

namespace {

using ColourTable = std::array<PixelValue, 256>;

// All 256 entries are built whatever the table's size. ReadTable zeroes what lies past the file's
// table, so any 8-bit index finds an entry, and the surplus ones are packed from 0, 0, 0.
void BuildTable(const GraphicsCore& core, const std::array<uint8_t, 768>& palette,
                ColourTable& table) {
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = core.PackColour(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

// Keeps a far edge from wrapping negative: x = 32000 with width 2000 gives 33999, which becomes
// 32767.
int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Draws the rows of one call's image at (x, y).
class ScreenSink final : public GifSink {
public:
    // The sink keeps a reference to `global`, so that table must outlive it.
    ScreenSink(GraphicsCore& core, bool indexed, int32_t x, int32_t y, const ColourTable& global)
        : core_(core), x_(x), y_(y), global_(global), indexed_(indexed) {}

    // The control extension comes before its image, so a local table is not known yet and the
    // index is looked up in the global one. BeginImage corrects this when a local table follows.
    void Transparency(bool given, uint8_t index) override {
        transparencyGiven_ = given;
        transparentIndex_ = index;
        if (!given)
            core_.SetTransparentColour(-1);
        else
            core_.SetTransparentColour(indexed_ ? ColourValue(index)
                                                : core_.UnpackPixel(global_[index]));
    }

    void BeginImage(const GifImage& image) override {
        table_ = &global_;
        if (!image.LocalTable) return;
        BuildTable(core_, image.LocalPalette, local_);
        table_ = &local_;
        // The same index can mean another colour in the local table, so the transparent colour is
        // set again from there.
        if (transparencyGiven_ && !indexed_)
            core_.SetTransparentColour(core_.UnpackPixel(local_[transparentIndex_]));
    }

    void Row(const GifImage& image, int32_t y, std::span<const uint8_t> indices) override {
        // Rows and columns beyond the 16-bit screen coordinates cannot be seen.
        const int32_t row = y_ + y, left = x_ + image.Left;
        // Only the upper side needs a test: x_ and y_ come from 16-bit values and the image
        // offsets are unsigned, so neither sum falls below -32768.
        if (row > INT16_MAX || left > INT16_MAX) return;
        const int16_t right = Clamp16(left + int32_t(indices.size()) - 1);
        if (indexed_) {
            DrawRow(core_, int16_t(row), int16_t(left), right, indices);
            return;
        }
        const uint32_t count = static_cast<uint32_t>(indices.size());
        // The buffer is a member so that its storage is reused from row to row.
        pixels_.resize(size_t(count) * core_.State().BytesPerPixel);
        ConvertIndexedRow(core_.Format(), *table_, pixels_, indices, count);
        DrawRow(core_, int16_t(row), int16_t(left), right, pixels_);
    }

private:
    GraphicsCore& core_;
    int32_t x_, y_;
    const ColourTable& global_;
    ColourTable local_{};
    const ColourTable* table_ = &global_;
    bool indexed_;
    bool transparencyGiven_ = false;
    uint8_t transparentIndex_ = 0;
    std::vector<uint8_t> pixels_;
};

bool EndsWithGif(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".GIF";
}

} // namespace

void OpenGifDecoder(Svga& svga, std::string& file, GifDecoder& decoder) {
    if (!EndsWithGif(file)) file += ".GIF";
    decoder = GifDecoder{};
    OpenGifDecoder(svga, DosPictureSource::Open(svga.Core().Machine().Dos(), file), decoder);
}

void OpenGifDecoder(Svga& svga, std::unique_ptr<PictureSource> source, GifDecoder& decoder) {
    // This also closes a file the record still held and clears Loop, so a caller sets Loop after
    // opening.
    decoder = GifDecoder{};
    if (!source) return;
    GifScreen screen;
    const uint64_t firstBlock = ReadGifScreen(*source, screen);
    decoder.File = std::move(source);
    decoder.Width = screen.Width;
    decoder.Height = screen.Height;
    decoder.Background = screen.Background;
    decoder.NoGlobalTable = screen.GlobalTable ? 0 : -1;
    decoder.ColourCount = screen.ColourCount;
    decoder.FirstBlock = decoder.NextBlock = firstBlock;
    if (!screen.GlobalTable) return;
    decoder.Palette = screen.Palette;
    if (svga.PixelFormatIndex() == 0) {
        platform::Ports& ports = svga.Core().Machine().Io();
        ports.Out8(0x3C7, 0);
        ports.Out8(0x3C8, 0);
        // The DAC moves to the next entry after three writes and takes 6-bit components, hence the
        // division: 255 becomes 63.
        for (size_t i = 0; i < size_t(screen.ColourCount) * 3; ++i)
            ports.Out8(0x3C9, static_cast<uint8_t>(screen.Palette[i] / 4));
    }
}

void DecodeGifImage(Svga& svga, int16_t x, int16_t y, GifDecoder& decoder) {
    if (!decoder.File) return;
    GraphicsCore& core = svga.Core();
    const bool indexed = svga.PixelFormatIndex() == 0;
    ColourTable global{};
    if (decoder.NoGlobalTable == 0) BuildTable(core, decoder.Palette, global);

    // NextBlock equals FirstBlock only until an image has been read. The test stands before the
    // rewind below, so a loop restart draws over the last frame without filling the background
    // again.
    if (decoder.NextBlock == decoder.FirstBlock && decoder.Width != 0 && decoder.Height != 0) {
        const ColourValue background = indexed ? ColourValue(decoder.Background)
                                               : core.UnpackPixel(global[decoder.Background]);
        core.FillBox(x, y, Clamp16(int32_t{x} + decoder.Width - 1),
                     Clamp16(int32_t{y} + decoder.Height - 1), background);
    }
    // The call that meets the trailer draws nothing, and the rewind waits for the next one. With
    // two images and Loop = 1, calls 1 and 2 draw, call 3 finds the trailer and call 4 draws the
    // first image again.
    if (decoder.TrailerSeen == 1 && decoder.Loop == 1) {
        decoder.NextBlock = decoder.FirstBlock;
        decoder.TrailerSeen = 0;
    }

    ScreenSink sink(core, indexed, x, y, global);
    GifStepResult step = ReadGifStep(*decoder.File, decoder.NextBlock, sink);
    switch (step.Step) {
    case GifStep::Trailer:
        // NextBlock stays put, so without Loop each later call finds the trailer again and draws
        // nothing.
        decoder.TrailerSeen = 1;
        return;
    case GifStep::Image:
        decoder.NextBlock = step.NextBlock;
        // Keeps this image's transparency from affecting later drawing on the core.
        core.SetTransparentColour(-1);
        return;
    case GifStep::Error:
        // The name is copied first because reset() destroys the source it is read from.
        const std::string name(decoder.File->Name());
        decoder.File.reset();
        svga.EndWithPictureError(step.ErrorText, name);
    }
}

void CloseGifDecoder(GifDecoder& decoder) {
    decoder = GifDecoder{};
}

void DrawGifFile(Svga& svga, std::string& file, int16_t x, int16_t y) {
    GifDecoder decoder;
    OpenGifDecoder(svga, file, decoder);
    DecodeGifImage(svga, x, y, decoder);
    CloseGifDecoder(decoder);
}

} // namespace wenlo
