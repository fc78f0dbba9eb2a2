// The GIF reader: giflib as the reference decoder for ImageMagick's pictures and for streams
// written here (every code size, local tables, tables that fill without a clear), the pictures
// drawn in every pixel format, animations frame by frame with transparency and looping, and a
// table of damaged streams that must end or be refused, never hang or over-read.
#include "gif_test_writer.h"
#include "picture_rig.h"

#include "shell/graphics/gif_decoder.h"
#include "shell/graphics/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

namespace wenlo {
namespace {

using testing::GifTestFile;
using testing::GifTestImage;
using testing::PictureRig;
using testing::TempDir;

constexpr uint8_t Depths[] = {8, 15, 16, 24, 32};

// One image as a decoder saw it: the descriptor, its transparent index and its pixels.
struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // The value -1 means no transparent index. Pixels are 0 to 255, so a comparison with -1 never
    // matches and the whole image counts as opaque.
    int Transparent = -1;
    std::vector<uint8_t> LocalPalette; // empty: the global table
    std::vector<uint8_t> Pixels;       // Width x Height, rows from the top
    // Only Recorder fills this. Frames read through giflib leave it empty, so ExpectSameFrames
    // does not compare it.
    std::vector<int> RowOrder;         // the image rows in the order they were decoded
};

// An empty Frames list means giflib could not open or decode the file, so the tests assert that it
// is not empty before they compare against the fixtures.
struct GiflibFile {
    int Width = 0, Height = 0, Background = 0;
    std::vector<uint8_t> GlobalPalette;
    std::vector<Frame> Frames;
};

// A missing colour map gives an empty vector, the same value that Frame uses for an image without
// a local table. Both cases can therefore be compared directly.
std::vector<uint8_t> PaletteOf(const ColorMapObject* map) {
    std::vector<uint8_t> out;
    if (map == nullptr) return out;
    for (int i = 0; i < map->ColorCount; ++i)
        out.insert(out.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return out;
}

// giflib's reading of a whole file (its slurp puts interlaced rows in place).
GiflibFile Giflib(const std::vector<uint8_t>& bytes) {
    // The read position lives in this local object, which giflib reaches through UserData. It has
    // to outlive the open file, which is closed before the function returns.
    struct Input {
        const std::vector<uint8_t>* Bytes;
        size_t At = 0;
    } input{&bytes};
    // The lambda captures nothing, because giflib takes a plain function pointer. Its state comes
    // in through UserData.
    auto read = [](GifFileType* gif, GifByteType* out, int count) -> int {
        auto* in = static_cast<Input*>(gif->UserData);
        // The request is cut down to the bytes that are left, so a truncated stream gives a short
        // count, and 0 at the end, instead of a read past the vector.
        const size_t n = std::min<size_t>(size_t(count), in->Bytes->size() - in->At);
        std::memcpy(out, in->Bytes->data() + in->At, n);
        in->At += n;
        return int(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&input, read, &error);
    GiflibFile file;
    if (gif == nullptr) return file;
    // If decoding fails, the frames are not copied and the result stays empty, but the file is
    // still closed below.
    if (DGifSlurp(gif) == GIF_OK) {
        file.Width = gif->SWidth;
        file.Height = gif->SHeight;
        file.Background = gif->SBackGroundColor;
        file.GlobalPalette = PaletteOf(gif->SColorMap);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            Frame frame;
            frame.Left = saved.ImageDesc.Left;
            frame.Top = saved.ImageDesc.Top;
            frame.Width = saved.ImageDesc.Width;
            frame.Height = saved.ImageDesc.Height;
            frame.LocalPalette = PaletteOf(saved.ImageDesc.ColorMap);
            // RasterBits belongs to giflib and is freed by DGifCloseFile, so the indices, one byte
            // per pixel, are copied out here.
            frame.Pixels.assign(saved.RasterBits,
                                saved.RasterBits + size_t(frame.Width) * frame.Height);
            // The call fails for an image without a graphics control block, and Transparent then
            // keeps its -1. A block whose transparency flag is off also yields -1, so both cases
            // look alike to the comparison.
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
                frame.Transparent = control.TransparentColor;
            file.Frames.push_back(std::move(frame));
        }
    }
    DGifCloseFile(gif, &error);
    return file;
}

// Our decoder's reading of a file, step by step.
struct Recorder final : GifSink {
    std::vector<Frame> Frames;
    // Holds what the last Transparency call said until BeginImage copies it into the new frame.
    // BeginImage does not reset it, so the value applies to later images until the decoder calls
    // Transparency again.
    int Transparent = -1;
    void Transparency(bool given, uint8_t index) override { Transparent = given ? index : -1; }
    void BeginImage(const GifImage& image) override {
        Frame frame;
        frame.Left = image.Left;
        frame.Top = image.Top;
        frame.Width = image.Width;
        frame.Height = image.Height;
        frame.Transparent = Transparent;
        // Only the first LocalCount entries of three bytes are taken, so the length can be
        // compared with giflib's table. Without a local table the vector stays empty.
        if (image.LocalTable)
            frame.LocalPalette.assign(image.LocalPalette.begin(),
                                      image.LocalPalette.begin() + 3 * image.LocalCount);
        // The frame gets its full size at once, filled with index 0. Rows that a damaged stream
        // never delivers stay 0, and RowOrder tells which ones did arrive.
        frame.Pixels.assign(size_t(image.Width) * image.Height, 0);
        Frames.push_back(std::move(frame));
    }
    // The row number y is counted on the logical screen, so Top is subtracted to find the place in
    // the frame: with Top 4 and width 16, y = 5 is copied to offset 16. BeginImage must have come
    // first, since the row goes into the last frame. A failed ASSERT leaves only this method,
    // before anything is copied out of range.
    void Row(const GifImage& image, int32_t y, std::span<const uint8_t> indices) override {
        Frame& frame = Frames.back();
        ASSERT_EQ(indices.size(), image.Width);
        ASSERT_GE(y, image.Top);
        ASSERT_LT(y, image.Top + image.Height);
        std::copy(indices.begin(), indices.end(),
                  frame.Pixels.begin() + size_t(y - image.Top) * image.Width);
        frame.RowOrder.push_back(y - image.Top);
    }
};

// The outcome of walking a whole file. Steps includes the step that ended the walk, so its last
// entry is Trailer or Error unless the step limit was reached, and Error holds the text of that
// last step.
struct Walk {
    GifScreen Screen;
    std::vector<GifStep> Steps;
    std::vector<Frame> Frames;
    std::string Error;
};

// Reads the screen header and then one step at a time, each starting where the previous one ended.
// The limit on steps makes the walk finish even if the decoder never reports a trailer or an
// error; the last recorded step is then Image.
Walk WalkGif(const std::vector<uint8_t>& bytes, int maxSteps = 50) {
    MemoryPictureSource source(bytes);
    Walk walk;
    uint64_t next = ReadGifScreen(source, walk.Screen);
    // One recorder serves all steps, so the frames collect in file order and the transparency
    // state carries over from step to step.
    Recorder recorder;
    for (int i = 0; i < maxSteps; ++i) {
        const GifStepResult step = ReadGifStep(source, next, recorder);
        walk.Steps.push_back(step.Step);
        if (step.Step != GifStep::Image) {
            walk.Error = step.ErrorText;
            break;
        }
        // Each image has to move the position forward, otherwise the same block would be read
        // again. The check only records a failure; the step limit is what stops the loop.
        EXPECT_GT(step.NextBlock, next);
        next = step.NextBlock;
    }
    walk.Frames = recorder.Frames;
    return walk;
}

void ExpectSameFrames(const std::vector<Frame>& ours, const std::vector<Frame>& reference) {
    // The sizes are asserted first because the loop indexes both lists. A mismatch returns from
    // this helper only, and the calling test goes on.
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(ours[i].Left, reference[i].Left);
        EXPECT_EQ(ours[i].Top, reference[i].Top);
        EXPECT_EQ(ours[i].Width, reference[i].Width);
        EXPECT_EQ(ours[i].Height, reference[i].Height);
        EXPECT_EQ(ours[i].Transparent, reference[i].Transparent);
        EXPECT_EQ(ours[i].LocalPalette, reference[i].LocalPalette);
        EXPECT_EQ(ours[i].Pixels, reference[i].Pixels);
    }
}

// Files written here for the cases ImageMagick does not make on its own.
std::vector<std::pair<std::string, GifTestFile>> WrittenFiles() {
    std::vector<std::pair<std::string, GifTestFile>> files;
    // Every minimum code size that encoders write; two colours use 2-bit roots.
    for (int size = 1; size <= 8; ++size) {
        // The palette has 2 << (size - 1) colours: 2 for size 1, 4 for size 2, up to 256 for size
        // 8. The pixels are drawn from the same number of indices.
        GifTestFile file = testing::MakeFile(20, 9, 0, testing::TestPalette(2 << (size - 1)));
        GifTestImage image = testing::MakeImage(0, 0, 20, 9);
        // GIF does not go below a minimum code size of 2, so the two-colour file is written with
        // 2, like the four-colour one.
        image.MinimumCodeSize = std::max(size, 2);
        image.Pixels = testing::TestPixels(20, 9, 2 << (size - 1), 7u + size);
        file.Images.push_back(image);
        files.push_back({"colours " + std::to_string(2 << (size - 1)), file});
    }
    {
        // 256 colours of noise: the table fills; once with clears, once without (12-bit codes,
        // no new entries), with tiny sub-blocks.
        for (const bool clear : {true, false}) {
            GifTestFile file = testing::MakeFile(160, 120, 3, testing::TestPalette(256));
            GifTestImage image = testing::MakeImage(0, 0, 160, 120);
            // An LZW table in a GIF holds at most 4096 codes. These 19200 noisy pixels compress
            // badly enough to reach that limit well before the image ends.
            image.Pixels = testing::TestPixels(160, 120, 256, 99);
            image.ClearWhenFull = clear;
            // Sub-blocks of 7 bytes hold 56 bits, which is four 12-bit codes and 8 bits over.
            // Codes therefore straddle sub-block borders, and the decoder has to keep its partial
            // bits from one sub-block to the next.
            image.SubBlockSize = clear ? 255 : 7;
            file.Images.push_back(image);
            files.push_back({clear ? "full table, clears" : "full table, no clear", file});
        }
    }
    {
        GifTestFile file =
            testing::MakeFile(12, 10, 1, {}); // no global table: every image brings its own
        // The images are 5 pixels wide and 9, 7 and 5 rows high, at (0, 0), (3, 1) and (6, 2), so
        // all of them fit the 12 x 10 screen. Only the middle one is interlaced and only the last
        // has a transparent index, which shows whether either setting leaks into a neighbouring
        // image.
        for (int i = 0; i < 3; ++i) {
            GifTestImage image =
                testing::MakeImage(uint16_t(i * 3), uint16_t(i), 5, uint16_t(9 - i * 2));
            image.LocalPalette = testing::TestPalette(16, i * 9);
            image.Pixels = testing::TestPixels(5, 9 - i * 2, 16, 50u + i);
            image.Interlaced = i == 1;
            image.Transparent = i == 2 ? 4 : -1;
            file.Images.push_back(image);
        }
        files.push_back({"local tables", file});
    }
    return files;
}

TEST(GifDecoderTest, DecodesLikeGiflib) {
    for (const char* name : {"gif_still.gif", "gif_interlaced.gif", "gif_anim.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = testing::ReadBytes(testing::FixturePath(name));
        const GiflibFile reference = Giflib(bytes);
        // Without this check a fixture that giflib cannot read would give an empty reference.
        ASSERT_FALSE(reference.Frames.empty());
        const Walk walk = WalkGif(bytes);
        EXPECT_EQ(walk.Steps.back(), GifStep::Trailer);
        EXPECT_EQ(walk.Screen.Width, reference.Width);
        EXPECT_EQ(walk.Screen.Background, reference.Background);
        // Only the first ColourCount entries of the screen's palette are compared, three bytes
        // each, to match the length of giflib's table.
        EXPECT_EQ(std::vector<uint8_t>(walk.Screen.Palette.begin(),
                                       walk.Screen.Palette.begin() + 3 * walk.Screen.ColourCount),
                  reference.GlobalPalette);
        ExpectSameFrames(walk.Frames, reference.Frames);
    }
    for (const auto& [name, file] : WrittenFiles()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = testing::WriteGif(file);
        const Walk walk = WalkGif(bytes);
        EXPECT_EQ(walk.Steps.back(), GifStep::Trailer);
        // What was written is the reference, and giflib.
        std::vector<Frame> written;
        // The expected frames are built from the description, not from the encoded bytes. If the
        // writer encoded something wrongly, this comparison fails even when our decoder and giflib
        // agree with each other.
        for (const GifTestImage& image : file.Images) {
            Frame frame;
            frame.Left = image.Left, frame.Top = image.Top;
            frame.Width = image.Width, frame.Height = image.Height;
            frame.Transparent = image.Transparent;
            frame.LocalPalette = image.LocalPalette;
            frame.Pixels = image.Pixels;
            written.push_back(frame);
        }
        ExpectSameFrames(walk.Frames, written);
        const GiflibFile reference = Giflib(bytes);
        ExpectSameFrames(walk.Frames, reference.Frames);
    }
}

TEST(GifDecoderTest, InterlacedRowsComeInTheirFourPasses) {
    // The small heights leave some passes empty. Height 1 has row 0 only, while height 5 gives 0,
    // then 4, then 2, then 1 and 3.
    for (const int height : {1, 2, 3, 5, 8, 13}) {
        GifTestFile file = testing::MakeFile(3, uint16_t(height), 0, testing::TestPalette(4));
        GifTestImage image = testing::MakeImage(0, 0, 3, uint16_t(height));
        image.Interlaced = true;
        image.MinimumCodeSize = 2;
        image.Pixels = testing::TestPixels(3, height, 4, 3);
        file.Images.push_back(image);
        const Walk walk = WalkGif(testing::WriteGif(file));
        ASSERT_EQ(walk.Frames.size(), 1u);
        std::vector<int> expected;
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step)
                expected.push_back(y);
        // RowOrder checks the sequence in which rows are handed on, and Pixels checks that each
        // row carries the right position. Either could be wrong while the other is right.
        EXPECT_EQ(walk.Frames[0].RowOrder, expected) << height;
        EXPECT_EQ(walk.Frames[0].Pixels, image.Pixels) << height;
    }
    const Walk eight = WalkGif(testing::ReadBytes(testing::FixturePath("gif_interlaced.gif")));
    // The first pass takes every eighth row and yields 0, 8 and 16, and the second pass starts at
    // 4. This holds for a picture of 17 to 24 rows.
    EXPECT_EQ(
        std::vector<int>(eight.Frames[0].RowOrder.begin(), eight.Frames[0].RowOrder.begin() + 4),
        (std::vector<int>{0, 8, 16, 4}));
}

// A one-image file of four colours (codes of minimum size 2: roots 0-3, clear 4, end 5, the
// table from 6) holding exactly `codes`, each written with its width, in sub-blocks of
// `subBlock` bytes.
std::vector<uint8_t> RawCodesGif(uint16_t width, uint16_t height,
                                 const std::vector<std::pair<int, int>>& codes, size_t subBlock) {
    std::vector<uint8_t> data;
    uint32_t buffer = 0;
    int bits = 0;
    for (const auto& [code, size] : codes) {
        buffer |= uint32_t(code) << bits;
        bits += size;
        for (; bits >= 8; bits -= 8, buffer >>= 8)
            data.push_back(uint8_t(buffer));
    }
    if (bits > 0) data.push_back(uint8_t(buffer));
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    testing::PutWord(out, width);
    testing::PutWord(out, height);
    out.insert(out.end(), {0x81, 0, 0});
    const std::vector<uint8_t> palette = testing::TestPalette(4);
    out.insert(out.end(), palette.begin(), palette.end());
    out.push_back(0x2C);
    for (const uint16_t word : {uint16_t(0), uint16_t(0), width, height})
        testing::PutWord(out, word);
    out.insert(out.end(), {0, 2});
    for (size_t at = 0; at < data.size(); at += subBlock) {
        const size_t n = std::min(subBlock, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.insert(out.end(), {0, 0x3B});
    return out;
}

// Streams written code by code for the decoder's turning points: a code that is the entry
// about to be made (the previous string and its own first index), the code width growing once
// the table reaches a power of two, a clear in the middle that starts the table and the width
// over, strings that run across rows, and codes cut across one-byte sub-blocks.
TEST(GifDecoderTest, CodeStreamsAtTheTurningPoints) {
    struct Case {
        const char* What;
        uint16_t Width, Height;
        std::vector<std::pair<int, int>> Codes; // code, bits
        std::vector<uint8_t> Pixels;
    };
    // 2, 1 (makes 6 = "21"), 7 before it exists: "1" + "1" (makes 7, the table reaches 8 and
    // codes grow to 4 bits), 6 = "21" (makes 8 = "112"), 8 = "112" (makes 9).
    const std::vector<std::pair<int, int>> pending = {{4, 3}, {2, 3}, {1, 3}, {7, 3},
                                                      {6, 4}, {8, 4}, {5, 4}};
    const std::vector<uint8_t> pendingPixels = {2, 1, 1, 1, 2, 1, 1, 1, 2};
    const std::vector<Case> cases = {
        {"a code about to be made, then wider codes", 9, 1, pending, pendingPixels},
        {"strings across rows", 3, 3, pending, pendingPixels},
        {"a code about to be made right after the first",
         6,
         1,
         {{4, 3}, {3, 3}, {6, 3}, {7, 3}, {5, 4}},
         {3, 3, 3, 3, 3, 3}},
        // 3, 0 (makes 6 = "30"), 6 (makes 7 = "03", codes grow to 4 bits), a clear in 4 bits,
        // then 3-bit codes again: 1, 2 (makes 6 = "12"), 6 (makes 7), the end in 4 bits.
        {"a clear in the middle",
         8,
         1,
         {{4, 3}, {3, 3}, {0, 3}, {6, 3}, {4, 4}, {1, 3}, {2, 3}, {6, 3}, {5, 4}},
         {3, 0, 3, 0, 1, 2, 1, 2}},
        {"two clears in a row, then a string from the new table",
         5,
         1,
         {{4, 3}, {1, 3}, {4, 3}, {4, 3}, {0, 3}, {0, 3}, {6, 3}, {5, 4}},
         {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (const size_t subBlock : {size_t(1), size_t(255)}) {
            SCOPED_TRACE(std::string(c.What) + ", sub-blocks of " + std::to_string(subBlock));
            const std::vector<uint8_t> bytes = RawCodesGif(c.Width, c.Height, c.Codes, subBlock);
            const Walk walk = WalkGif(bytes);
            ASSERT_EQ(walk.Frames.size(), 1u);
            EXPECT_EQ(walk.Frames[0].Pixels, c.Pixels);
            EXPECT_EQ(walk.Steps, (std::vector<GifStep>{GifStep::Image, GifStep::Trailer}));
            const GiflibFile reference = Giflib(bytes);
            ASSERT_EQ(reference.Frames.size(), 1u);
            EXPECT_EQ(reference.Frames[0].Pixels, c.Pixels);
        }
    // A picture bigger than the decoder keeps of what it decoded, its table full and never
    // cleared: old entries' strings are rebuilt from the table rather than copied.
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "big picture, clears" : "big picture, no clear");
        GifTestFile file = testing::MakeFile(1200, 1000, 0, testing::TestPalette(16));
        GifTestImage image = testing::MakeImage(0, 0, 1200, 1000);
        image.MinimumCodeSize = 4;
        image.Pixels = testing::TestPixels(1200, 1000, 16, 5);
        image.ClearWhenFull = clear;
        file.Images.push_back(image);
        const Walk walk = WalkGif(testing::WriteGif(file));
        ASSERT_EQ(walk.Frames.size(), 1u);
        EXPECT_TRUE(walk.Frames[0].Pixels == image.Pixels);
    }
}

// A two-image file whose first image is damaged by `damage`; the second must still be found
// unless the damage ends the stream.
struct DamageCase {
    const char* What;
    // Changes the description, so the writer still produces consistent lengths and offsets around
    // the damage.
    std::function<void(GifTestFile&)> Edit;           // before writing
    // Patches the encoded bytes at fixed offsets. A case that passes nullptr skips this stage.
    std::function<void(std::vector<uint8_t>&)> Bytes; // after writing
    std::vector<GifStep> Steps;
    bool FirstDrawn;         // the first image's rows were handed on
    bool SecondIntact;       // the second image decodes as written
    // Only the beginning of the text is compared, so a case may stop before the position when that
    // number does not matter.
    std::string ErrorPrefix; // of the error text, when the walk ends in an error
};

// Two bands of 16 x 4 pixels, with Top 0 and Top 4, fill the 16 x 8 screen. The 32 colours make a
// palette of 96 bytes, the number the damage cases use in their offsets.
GifTestFile TwoImages() {
    GifTestFile file = testing::MakeFile(16, 8, 0, testing::TestPalette(32));
    for (int i = 0; i < 2; ++i) {
        GifTestImage image = testing::MakeImage(0, uint16_t(i * 4), 16, 4);
        image.Pixels = testing::TestPixels(16, 4, 32, 11u + i);
        file.Images.push_back(image);
    }
    return file;
}

// Offset of the first image's data sub-blocks (after the minimum code size byte).
size_t FirstDataAt(const GifTestFile& file) {
    // Adds 13 bytes of header and screen descriptor, the palette, 10 bytes of image descriptor
    // with its separator, and the code size byte. For TwoImages that is 13 + 96 + 10 + 1 = 120. It
    // holds only while no extension block precedes the first image.
    return 13 + file.GlobalPalette.size() + 10 + 1;
}

TEST(GifDecoderTest, DamagedStreams) {
    using S = GifStep;
    const std::string terminator = "GIF Decode Error: Terminator block not found(Block type:";
    // In the byte patches, 13 + 96 = 109 is where the first image's separator stands, and 119 is
    // its minimum code size byte. Cutting the file to 161 bytes keeps the sub-block length at 120
    // and 40 bytes of data after it. The expected steps include the one that ends the walk.
    const std::vector<DamageCase> cases = {
        {"no trailer",
         [](GifTestFile& f) { f.Trailer = false; },
         nullptr,
         {S::Image, S::Image, S::Error},
         true,
         true,
         terminator + "0) pos: "},
        {"image of width 0",
         [](GifTestFile& f) { f.Images[0].Width = 0; },
         nullptr,
         {S::Image, S::Image, S::Trailer},
         false,
         true,
         ""},
        {"image of height 0",
         [](GifTestFile& f) { f.Images[0].Height = 0; },
         nullptr,
         {S::Image, S::Image, S::Trailer},
         false,
         true,
         ""},
        {"minimum code size 0",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) { b[13 + 96 + 10] = 0; },
         {S::Image, S::Image, S::Trailer},
         false,
         true,
         ""},
        {"minimum code size 12",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) { b[13 + 96 + 10] = 12; },
         {S::Image, S::Image, S::Trailer},
         false,
         true,
         ""},
        {"minimum code size 200",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) { b[13 + 96 + 10] = 200; },
         {S::Image, S::Image, S::Trailer},
         false,
         true,
         ""},
        {"end code before the last sub-block is used up",
         [](GifTestFile& f) {
             // Pixels past the image: the end code comes after them, in a later sub-block.
             f.Images[0].Pixels.resize(f.Images[0].Pixels.size() + 900, 5);
             // The image holds 64 pixels but 964 are encoded. Small sub-blocks put the surplus
             // into blocks the decoder has no more use for, and it must pass over them up to the
             // empty one to find the second image.
             f.Images[0].SubBlockSize = 16;
         },
         nullptr,
         {S::Image, S::Image, S::Trailer},
         true,
         true,
         ""},
        {"codes run past the empty sub-block",
         [](GifTestFile& f) {
             f.Images[0].EndCode = false;
             // 40 of the 64 pixels give two full rows of 16 and half of a third, and no end code
             // follows. The data simply runs out at the empty sub-block, and the second image must
             // still be read from there.
             f.Images[0].Pixels.resize(40);
         },
         nullptr,
         {S::Image, S::Image, S::Trailer},
         true,
         true,
         ""},
        {"code beyond the next free code",
         [](GifTestFile& f) {
             f.Images[0].Pixels.resize(20);
             // 20 pixels add at most 20 table entries. With 5-bit roots the first free code is 34,
             // so the next free one is at most 54, and 62 refers to an entry that does not exist
             // yet.
             f.Images[0].CodesBeforeEnd = {62, 1, 2, 3};
         },
         nullptr,
         {S::Image, S::Image, S::Trailer},
         true,
         true,
         ""},
        {"unknown block followed by 0, then an extension label",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) {
             // The bytes go in just before the first image. The expected steps begin with Image,
             // so passing over both blocks belongs to the first step and is not reported as a step
             // of its own.
             b.insert(b.begin() + 13 + 96, {0x99, 2, 'a', 'b', 0, 0xFE, 1, 'c', 0});
         },
         {S::Image, S::Image, S::Trailer},
         true,
         true,
         ""},
        {"unknown block without its 0",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) {
             // The block starts at offset 109, its length and two data bytes follow, and 0x1A
             // stands at 113 where the terminating 0 is expected. The reported position 114 is the
             // one just after that byte.
             b.insert(b.begin() + 13 + 96, {0x99, 2, 'a', 'b', 0x1A});
         },
         {S::Error},
         false,
         false,
         terminator + "1A) pos: 114"},
        {"cut in the middle of the first image",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) { b.resize(13 + 96 + 10 + 2 + 40); },
         {S::Image, S::Error},
         true,
         false,
         terminator + "0) pos: "},
        {"nothing but zeros after the header",
         [](GifTestFile&) {},
         [](std::vector<uint8_t>& b) {
             // The first resize drops both images and the trailer, and the second one appends 300
             // zeros. A single resize would leave the old bytes in place.
             b.resize(13 + 96);
             b.resize(13 + 96 + 300, 0);
         },
         {S::Error},
         false,
         false,
         terminator + "0) pos: "},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.What);
        GifTestFile file = TwoImages();
        // The byte patches use literal offsets, so this stops the test if TwoImages ever changes
        // its palette or layout. It runs before Edit, while the description is still undamaged.
        ASSERT_EQ(FirstDataAt(file), size_t(13 + 96 + 10 + 1));
        if (c.Edit) c.Edit(file);
        std::vector<uint8_t> bytes = testing::WriteGif(file);
        if (c.Bytes) c.Bytes(bytes);
        const Walk walk = WalkGif(bytes);
        EXPECT_EQ(walk.Steps, c.Steps);
        EXPECT_EQ(walk.Error.substr(0, c.ErrorPrefix.size()), c.ErrorPrefix) << walk.Error;
        // Index of the second image among the recorded frames. It is 0 when the first image is not
        // drawn, because such an image must not reach BeginImage at all; the exact frame count
        // below checks that.
        size_t second = 0;
        if (c.FirstDrawn) {
            ASSERT_GE(walk.Frames.size(), 1u);
            EXPECT_FALSE(walk.Frames[0].RowOrder.empty());
            second = 1;
        }
        if (c.SecondIntact) {
            ASSERT_EQ(walk.Frames.size(), second + 1);
            // The edits touch only the first image, so the second one's description still says
            // what has to be decoded.
            EXPECT_EQ(walk.Frames[second].Pixels, file.Images[1].Pixels);
            EXPECT_EQ(walk.Frames[second].Top, 4);
        }
    }
}

// --- Drawing ---

// What the screen shows after the first image of `reference` is drawn at (x0, y0) over a
// cleared screen: the background over the logical screen, then the image's opaque pixels.
uint32_t ExpectedPixel(PixelFormat format, const GiflibFile& reference, const Frame& frame, int x,
                       int y) {
    // A local table replaces the global one for the image's pixels. The background is still looked
    // up in the global table.
    const std::vector<uint8_t>& palette =
        frame.LocalPalette.empty() ? reference.GlobalPalette : frame.LocalPalette;
    auto colour = [&](int index, const std::vector<uint8_t>& table) -> uint32_t {
        // At 8 bits the screen stores the index itself, and the colours go into the DAC palette
        // instead.
        if (format == PixelFormat::Indexed8) return uint32_t(index);
        // An index beyond the table counts as black. With 4 colours the table has 12 bytes, and
        // index 5 would need byte 17.
        if (size_t(index) * 3 + 2 >= table.size()) return 0;
        return PackChannels(format, table[3 * index], table[3 * index + 1], table[3 * index + 2]);
    };
    const int ix = x - frame.Left, iy = y - frame.Top;
    if (ix >= 0 && iy >= 0 && ix < frame.Width && iy < frame.Height) {
        const int index = frame.Pixels[size_t(iy) * frame.Width + ix];
        if (index != frame.Transparent) return colour(index, palette);
    }
    return colour(reference.Background, reference.GlobalPalette);
}

class GifDrawTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(GifDrawTest, FirstImagesOfTheFixturesAsGiflibReadsThem) {
    const uint8_t bits = GetParam();
    for (const char* name : {"gif_still.gif", "gif_interlaced.gif", "gif_anim.gif"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        // Each run works on a copy in its own directory, which is also the directory the rig is
        // given.
        std::filesystem::copy_file(testing::FixturePath(name), dir / name);
        const GiflibFile reference = Giflib(testing::ReadBytes(dir / name));
        ASSERT_FALSE(reference.Frames.empty());
        PictureRig rig(dir.Path(), bits);
        std::string file = name;
        // An origin away from the corner shows that the offset is applied, and leaves a column on
        // the left that must stay untouched.
        const int x0 = 7, y0 = 3;
        DrawGifFile(rig.Module, file, x0, y0);
        const PixelFormat format = rig.Format();
        for (int y = 0; y < reference.Height; ++y)
            for (int x = 0; x < reference.Width; ++x)
                ASSERT_EQ(rig.Pixel(x0 + x, y0 + y),
                          ExpectedPixel(format, reference, reference.Frames[0], x, y))
                    << x << "," << y;
        EXPECT_EQ(rig.Pixel(x0 - 1, y0), 0u);
        EXPECT_EQ(rig.Pixel(x0 + reference.Width, y0), 0u);
        EXPECT_EQ(rig.Core().State().TransparentColour, -1);
        // The DAC holds 6 bits per channel, so the file's 8-bit values are divided by 4: 255
        // becomes 63.
        if (bits == 8) {
            const platform::Dac& dac = rig.Machine().Palette();
            for (size_t i = 0; i < reference.GlobalPalette.size() / 3; ++i)
                ASSERT_EQ(dac.Entry(uint8_t(i)),
                          (platform::Rgb6{uint8_t(reference.GlobalPalette[3 * i] / 4),
                                          uint8_t(reference.GlobalPalette[3 * i + 1] / 4),
                                          uint8_t(reference.GlobalPalette[3 * i + 2] / 4)}));
        }
    }
}

// Frames drawn one per call: transparency applies to the following image only, the trailer
// stops the animation unless the loop flag is set, and a restart does not fill again.
TEST_P(GifDrawTest, AnimationsFrameByFrame) {
    const uint8_t bits = GetParam();
    GifTestFile file = testing::MakeFile(12, 8, 2, testing::TestPalette(16));
    GifTestImage first = testing::MakeImage(1, 1, 4, 4);
    first.MinimumCodeSize = 4;
    first.Pixels = std::vector<uint8_t>(16, 6);
    GifTestImage second = testing::MakeImage(0, 0, 6, 2);
    second.MinimumCodeSize = 4;
    second.Transparent = 6;
    // Transparent pixels alternate with index 7 in the top row, and the second row is wholly
    // transparent. The image also overlaps the first one at (1, 1).
    second.Pixels = {6, 7, 6, 7, 6, 7, 6, 6, 6, 6, 6, 6};
    GifTestImage third = testing::MakeImage(8, 0, 2, 1);
    third.MinimumCodeSize = 4;
    // This image has a control block that names no transparent index, so the 6 that was
    // transparent in the second image has to be drawn here.
    third.ControlWithoutTransparency = true;
    third.Pixels = {6, 6};
    file.Images = {first, second, third};
    TempDir dir;
    testing::WriteBytes(dir / "anim.gif", testing::WriteGif(file));

    PictureRig rig(dir.Path(), bits);
    const PixelFormat format = rig.Format();
    auto colour = [&](int i) {
        return format == PixelFormat::Indexed8
                   ? uint32_t(i)
                   : PackChannels(format, file.GlobalPalette[3 * i], file.GlobalPalette[3 * i + 1],
                                  file.GlobalPalette[3 * i + 2]);
    };
    const uint32_t marker = format == PixelFormat::Indexed8 ? 99u : PackChannels(format, 1, 2, 3);
    std::string name = "anim.gif";
    GifDecoder decoder;
    OpenGifDecoder(rig.Module, name, decoder);
    ASSERT_TRUE(decoder.File);
    EXPECT_EQ(decoder.Width, 12);
    EXPECT_EQ(decoder.NoGlobalTable, 0);

    // The first call fills the logical screen with background index 2 and draws one image. Each
    // later call draws the next image over what is already there.
    DecodeGifImage(rig.Module, 0, 0, decoder);
    EXPECT_EQ(rig.Pixel(0, 0), colour(2)); // background
    EXPECT_EQ(rig.Pixel(11, 7), colour(2));
    EXPECT_EQ(rig.Pixel(1, 1), colour(6));
    DecodeGifImage(rig.Module, 0, 0, decoder);
    EXPECT_EQ(rig.Pixel(0, 0), colour(2)); // index 6 is transparent here
    EXPECT_EQ(rig.Pixel(1, 0), colour(7));
    EXPECT_EQ(rig.Pixel(1, 1), colour(6));
    EXPECT_EQ(rig.Core().State().TransparentColour, -1);
    DecodeGifImage(rig.Module, 0, 0, decoder);
    EXPECT_EQ(rig.Pixel(8, 0), colour(6)); // and opaque in the next image
    // The third image is the last, but the trailer is noticed only by the call after it.
    EXPECT_EQ(decoder.TrailerSeen, 0);

    // The trailer: with loop 0 nothing more is drawn.
    rig.Core().FillBox(0, 0, 11, 7, rig.Core().UnpackPixel(marker));
    // The first of these calls meets the trailer, and the other two must leave the marker colour
    // alone as well.
    for (int i = 0; i < 3; ++i)
        DecodeGifImage(rig.Module, 0, 0, decoder);
    EXPECT_EQ(decoder.TrailerSeen, 1);
    EXPECT_EQ(rig.Pixel(1, 1), marker);
    // With loop 1 the first image comes again, without the background.
    decoder.Loop = 1;
    DecodeGifImage(rig.Module, 0, 0, decoder);
    EXPECT_EQ(decoder.TrailerSeen, 0);
    EXPECT_EQ(rig.Pixel(1, 1), colour(6));
    // The first image starts at (1, 1), so (0, 0) would change only if the background were filled
    // again.
    EXPECT_EQ(rig.Pixel(0, 0), marker);
    CloseGifDecoder(decoder);
    EXPECT_FALSE(decoder.File);
    EXPECT_EQ(decoder.Width, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, GifDrawTest, ::testing::ValuesIn(Depths));

TEST(GifReaderTest, WithoutAGlobalTableTheScreenIsFilledBlack) {
    GifTestFile file = testing::MakeFile(6, 4, 3, {});
    GifTestImage image = testing::MakeImage(2, 1, 2, 2);
    image.LocalPalette = testing::TestPalette(4);
    image.MinimumCodeSize = 2;
    image.Pixels = {1, 2, 3, 1};
    file.Images.push_back(image);
    TempDir dir;
    testing::WriteBytes(dir / "local.gif", testing::WriteGif(file));
    for (const uint8_t bits : {uint8_t(16), uint8_t(32)}) {
        PictureRig rig(dir.Path(), bits);
        // The screen is made white first, because a black fill could not be told from a cleared
        // screen.
        rig.Core().ClearScreen(rig.Core().MakeColour(255, 255, 255));
        std::string name = "local.gif";
        DrawGifFile(rig.Module, name, 0, 0);
        const PixelFormat format = rig.Format();
        EXPECT_EQ(rig.Pixel(0, 0), 0u);
        EXPECT_EQ(rig.Pixel(5, 3), 0u);
        // The image's first pixel has index 1, whose colour is in bytes 3 to 5 of the local table.
        EXPECT_EQ(rig.Pixel(2, 1), PackChannels(format, image.LocalPalette[3],
                                                image.LocalPalette[4], image.LocalPalette[5]));
        EXPECT_NE(rig.Pixel(6, 0), 0u); // outside the logical screen
    }
}

TEST(GifReaderTest, ALogicalScreenWithoutWidthIsNotFilled) {
    GifTestFile file = testing::MakeFile(0, 5, 1, testing::TestPalette(4));
    GifTestImage image = testing::MakeImage(0, 0, 2, 1);
    image.MinimumCodeSize = 2;
    image.Pixels = {2, 3};
    file.Images.push_back(image);
    TempDir dir;
    testing::WriteBytes(dir / "thin.gif", testing::WriteGif(file));
    PictureRig rig(dir.Path(), 16);
    std::string name = "thin.gif";
    DrawGifFile(rig.Module, name, 4, 4);
    // Row 5 is inside the logical screen's height, which covers rows 4 to 8, but below the one-row
    // image at row 4. Only a background fill could colour it.
    for (int x = 2; x < 8; ++x)
        EXPECT_EQ(rig.Pixel(x, 5), 0u) << x; // a fill from x to x - 1 would cover two columns
    EXPECT_NE(rig.Pixel(4, 4), 0u);          // the image itself is drawn
}

TEST(GifReaderTest, NamesFilesAndTheEndOfTheProgram) {
    TempDir dir;
    GifTestFile file = TwoImages();
    testing::WriteBytes(dir / "PIC.gif", testing::WriteGif(file));
    testing::WriteBytes(dir / "pic.bmp.GIF", testing::WriteGif(file));
    file.Trailer = false;
    testing::WriteBytes(dir / "cut.gif", testing::WriteGif(file));

    PictureRig rig(dir.Path(), 16);
    // The names are variables because opening writes the completed name back. A name ending in
    // .gif stays as it is, while pic.bmp gets .GIF added after its own extension.
    std::string plain = "PIC.gif", other = "pic.bmp", missing = "gone";
    GifDecoder decoder;
    OpenGifDecoder(rig.Module, plain, decoder);
    EXPECT_EQ(plain, "PIC.gif");
    EXPECT_TRUE(decoder.File);
    CloseGifDecoder(decoder);
    OpenGifDecoder(rig.Module, other, decoder);
    EXPECT_EQ(other, "pic.bmp.GIF");
    EXPECT_TRUE(decoder.File);
    CloseGifDecoder(decoder);

    // A missing file draws nothing and is not created.
    EXPECT_EQ(testing::ExitCodeOf([&] { DrawGifFile(rig.Module, missing, 0, 0); }), -1);
    EXPECT_EQ(missing, "gone.GIF");
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.GIF"));
    EXPECT_EQ(rig.Pixel(0, 0), 0u);

    // A file without its trailer: both images draw, the next call ends the program.
    std::string cut = "cut.gif";
    OpenGifDecoder(rig.Module, cut, decoder);
    DecodeGifImage(rig.Module, 0, 0, decoder);
    DecodeGifImage(rig.Module, 0, 0, decoder);
    // The second image covers rows 4 to 7, so a pixel in row 7 shows that it was drawn although
    // the trailer is missing.
    EXPECT_NE(rig.Pixel(0, 7), 0u);
    EXPECT_EQ(testing::ExitCodeOf([&] { DecodeGifImage(rig.Module, 0, 0, decoder); }), 1);
    // Mode 3 is the standard text mode, so the graphics mode has been left by the time the program
    // ends.
    EXPECT_EQ(rig.Machine().Vesa().GetMode().bx, 3);
    // CloseGifDecoder is not called on this path, so the failing call itself has to release the
    // file.
    EXPECT_FALSE(decoder.File);
}

} // namespace
} // namespace wenlo
