// JPEG pictures through libjpeg: the same indices and palette as djpeg's quantised output for
// the kinds of file cjpeg makes; damaged, truncated, foreign and oversized files.
#include "filemanager/viewers/jpeg_errors.h"
#include "filemanager/viewers/jpeg_image.h"
#include "jpeg_fixtures.h"
#include "kit/core/memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norp {
namespace {

using testing::Bytes;

// Checks the JPEG reader against djpeg's output, then against files it must refuse or can show
// only in part. Each test passes its bytes through Decode, which runs OpenJpegStream over a memory
// stream and returns the bitmap together with the message lines seen meanwhile; the expectations
// then read the bitmap's status, pixels, palette and stored size. The lines arrive through the
// global JpegMessageObserver, so one Decode has to finish before the next begins.
struct Decoded {
    std::unique_ptr<kit::Bitmap> Bitmap;
    std::vector<std::string> Messages;
};

Decoded Decode(const Bytes& bytes, kit::MemoryBudget* budget = nullptr) {
    Decoded out;
    // The observer captures the local result by reference and copies each line, since a
    // string_view does not own its text.
    JpegMessageObserver = [&out](std::string_view line) { out.Messages.emplace_back(line); };
    kit::MemoryStream stream(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    out.Bitmap = OpenJpegStream(stream, 0x18, 0x8E, budget);
    // Cleared before returning: a later decode would otherwise write through a reference to a
    // local that is gone.
    JpegMessageObserver = nullptr;
    return out;
}

// Looks for a part of a line, so callers can give a fragment such as "Premature end" instead of
// the full wording.
bool HasMessage(const Decoded& d, std::string_view text) {
    for (const std::string& m : d.Messages)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

// One row of the parameterised test: Options goes to cjpeg, while Grey selects the source picture
// and also turns on the R == G == B check of the palette.
struct Kind {
    const char* Name;
    bool Grey;
    const char* Options;
};

// GoogleTest finds this by argument-dependent lookup and prints the kind's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.Name;
}

class JpegMatchesDjpeg : public ::testing::TestWithParam<Kind> {};

TEST_P(JpegMatchesDjpeg, SameIndicesAndPalette) {
    const Kind kind = GetParam();
    testing::ScratchDir dir;
    // A width that is not a multiple of 4, so the rows are padded.
    const Bytes jpeg = testing::MakeJpeg(dir, 83, 61, kind.Grey, kind.Options);
    ASSERT_FALSE(jpeg.empty()) << "cjpeg " << kind.Options;
    // The reference picture is made from the same JPEG bytes, so differences can come only from
    // the decoding and quantising, not from the compression.
    const testing::IndexedPicture want = testing::DjpegQuantised(dir, jpeg);
    ASSERT_EQ(want.Width, 83);

    const Decoded got = Decode(jpeg);
    ASSERT_NE(got.Bitmap, nullptr);
    ASSERT_EQ(got.Bitmap->Status, kit::BitmapOk);
    ASSERT_EQ(got.Bitmap->Width(), 83);
    ASSERT_EQ(got.Bitmap->Height(), 61);
    // 83 bytes rounded up to the next multiple of 4. The reference rows have no padding, hence y *
    // 83 + x below: pixel (2, 1) is at index 85.
    EXPECT_EQ(got.Bitmap->Stride(), 84u);
    // Counted rather than expected one by one, so a wrong decode gives one failure with a total
    // instead of up to 5063.
    int mismatches = 0;
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 83; ++x)
            mismatches += got.Bitmap->Pixel(x, y) != want.Pixels[y * 83 + x];
        // The padding byte is left as allocated.
        EXPECT_EQ(got.Bitmap->Row(y)[83], 0);
    }
    EXPECT_EQ(mismatches, 0);

    const kit::BitmapPalette* palette = got.Bitmap->Palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Count(), 256);
    // djpeg writes all 256 entries, those past the colours it used as zeros.
    ASSERT_EQ(want.Palette.size(), 3u * 256);
    EXPECT_EQ(palette->Entries()[0].Flags, JpegPaletteFlags);
    for (int i = 0; i < 256; ++i) {
        const kit::ColorEntry& e = palette->Entries()[i];
        EXPECT_EQ(e.R, want.Palette[3 * i]) << i;
        EXPECT_EQ(e.G, want.Palette[3 * i + 1]) << i;
        EXPECT_EQ(e.B, want.Palette[3 * i + 2]) << i;
        if (kind.Grey) {
            EXPECT_TRUE(e.R == e.G && e.G == e.B) << i;
        }
        // Entries past the requested colours must equal a default entry in full, flags included,
        // and not only be black.
        if (i >= JpegDesiredColors) {
            EXPECT_EQ(e, kit::ColorEntry{}) << i;
        }
    }
    EXPECT_EQ(got.Bitmap->StoredSize(), static_cast<std::int64_t>(jpeg.size()));
    // Swapping out is allowed for JPEG pictures.
    EXPECT_EQ(got.Bitmap->Options[0], 0x18 + kit::BitmapMaySwap);
}

// The last argument turns each kind's name into the test's suffix, so the names must be unique and
// contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JpegMatchesDjpeg,
    ::testing::Values(Kind{"Baseline", false, ""}, Kind{"Progressive", false, "-progressive"},
                      Kind{"Grey", true, "-grayscale"}, Kind{"RestartMarkers", false, "-restart 1"},
                      Kind{"Arithmetic", false, "-arithmetic"},
                      Kind{"GreyProgressive", true, "-grayscale -progressive"}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.Name); });

// GoogleTest builds a new fixture for each test, so each has its own scratch directory.
class JpegFixture : public ::testing::Test {
protected:
    Bytes Baseline(int w = 40, int h = 30) { return testing::MakeJpeg(dir_, w, h, false, ""); }
    testing::ScratchDir dir_;
};

TEST_F(JpegFixture, TruncatedFileShowsWhatArrivedWithTheWarning) {
    const Bytes whole = Baseline(64, 64);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    // Half of the file still holds the header, so the full width is known and the status stays
    // BitmapOk; only the message tells that data is missing.
    const Decoded got = Decode(cut);
    ASSERT_EQ(got.Bitmap->Status, kit::BitmapOk);
    EXPECT_EQ(got.Bitmap->Width(), 64);
    EXPECT_TRUE(HasMessage(got, "Premature end of JPEG file"));
}

TEST_F(JpegFixture, FailuresEndWithAMessageAndStatus) {
    const Bytes good = Baseline();
    // Corrupt data right after the start of image.
    Bytes corrupt = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x00, 0x00};
    // Passes the signature check but ends before any header, so the failure comes from the decoder
    // and brings a message.
    Bytes onlySignature = {0xFF, 0xD8};
    // A header that declares a huge picture: refused by the pixel budget, not by memory.
    Bytes huge = good;
    // Finds the baseline frame header, FF C0. Its length is at i + 2, the precision at i + 4, the
    // height at i + 5 and the width at i + 7; the bound keeps the writes inside the data.
    for (std::size_t i = 2; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // 60000 x 60000: within the library's limits, past the pixel budget.
            huge[i + 5] = huge[i + 7] = 0xEA;
            // High byte 0xEA with low byte 0x60 is 0xEA60, or 60000, for both height and width.
            huge[i + 6] = huge[i + 8] = 0x60;
            break;
        }
    const Bytes cmyk = testing::MakeCmykJpeg(16, 16);
    struct Case {
        const char* Name;
        const Bytes* Data;
        int Status;
        const char* Message;
    } cases[] = {
        {"corrupt", &corrupt, kit::BitmapInvalid, "Bogus marker length"},
        {"only the signature", &onlySignature, kit::BitmapInvalid, "Premature end"},
        {"huge", &huge, kit::BitmapNoMemory, "too large"},
        {"cmyk", &cmyk, kit::BitmapInvalid, "CMYK"},
    };
    for (const Case& c : cases) {
        // A new budget for each case, declared before the result so that it outlives the bitmap
        // decoded with it.
        kit::MemoryBudget budget;
        const Decoded got = Decode(*c.Data, &budget);
        EXPECT_EQ(got.Bitmap->Status, c.Status) << c.Name;
        EXPECT_FALSE(got.Bitmap->HasPixels()) << c.Name;
        // Checked while the failed bitmap still exists: the decode itself must give the memory
        // back, not the bitmap's destructor.
        EXPECT_EQ(budget.Used(), 0u) << c.Name;
        EXPECT_TRUE(HasMessage(got, c.Message)) << c.Name << ": " << got.Messages.size();
        EXPECT_FALSE(JpegErrorDeviceOpen());
    }
}

TEST_F(JpegFixture, ForeignFileFailsTheSignatureWithoutDecoding) {
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    const Decoded got = Decode(gif);
    EXPECT_EQ(got.Bitmap->Status, kit::BitmapInvalid);
    // No message at all shows that the signature was rejected before the decoder had anything to
    // report.
    EXPECT_TRUE(got.Messages.empty());
}

TEST_F(JpegFixture, MemoryBudgetRefusesThePixels) {
    // The picture needs at least 40 * 30 = 1200 bytes of pixels, so 100 cannot hold it.
    kit::MemoryBudget budget(100);
    const Decoded got = Decode(Baseline(), &budget);
    EXPECT_EQ(got.Bitmap->Status, kit::BitmapNoMemory);
    EXPECT_TRUE(HasMessage(got, "Not enough memory"));
}

TEST_F(JpegFixture, ByteCountLeavesOutWhatFollowsThePicture) {
    Bytes bytes = Baseline();
    const std::size_t size = bytes.size();
    // The trailing bytes may be read into a buffer along with the picture, but the stored size
    // must still end where the JPEG data ends.
    bytes.insert(bytes.end(), 6000, 0x55);
    const Decoded got = Decode(bytes);
    ASSERT_EQ(got.Bitmap->Status, kit::BitmapOk);
    EXPECT_EQ(got.Bitmap->StoredSize(), static_cast<std::int64_t>(size));
}

TEST_F(JpegFixture, RedecodeIntoThePictureKeepsItsPalette) {
    const Bytes bytes = Baseline();
    Decoded first = Decode(bytes);
    ASSERT_EQ(first.Bitmap->Status, kit::BitmapOk);
    kit::Bitmap& picture = *first.Bitmap;
    // A copy, because the decode below runs on this same picture and the old entries are compared
    // with it at the end.
    const std::vector<kit::ColorEntry> palette(picture.Palette()->Entries().begin(),
                                               picture.Palette()->Entries().end());
    // Colours are kept instead of indices, since the second decode may pick another index for the
    // same colour.
    std::vector<kit::ColorEntry> before;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            before.push_back(palette[picture.Pixel(x, y)]);
    // The second decode maps to the palette the picture holds: the same colours come out
    // (dithering against the repeated empty entries may move a few by a step).
    kit::MemoryStream again(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    ASSERT_EQ(picture.LoadFrom(again), kit::BitmapOk);
    ASSERT_EQ(picture.Width(), 40);
    int far = 0;
    for (int y = 0, i = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x, ++i) {
            const kit::ColorEntry& c = palette[picture.Pixel(x, y)];
            const int d = std::abs(c.R - before[i].R) + std::abs(c.G - before[i].G) +
                          std::abs(c.B - before[i].B);
            // The limit is on the sum of the three channel differences: 32 in each gives 96 and
            // passes, 97 counts as far.
            far += d > 96;
        }
    EXPECT_EQ(far, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(picture.Palette()->Entries()[i].SameRgb(palette[i])) << i;
}

TEST_F(JpegFixture, JpegFilesAreNeverWritten) {
    const Decoded got = Decode(Baseline());
    kit::MemoryStream out;
    EXPECT_EQ(got.Bitmap->SaveTo(out), kit::BitmapInvalid);
    // The refusal must come before any output, so the stream stays empty.
    EXPECT_EQ(out.GetSize(), 0);
}

} // namespace
} // namespace norp
