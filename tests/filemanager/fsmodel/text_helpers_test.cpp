// The shared text helpers and the directory-changed broadcast.
#include "filemanager/fsmodel/text_helpers.h"

#include "filemanager/fsmodel/change_notify.h"
#include "kit/controls/validator.h"

#include <gtest/gtest.h>

namespace norp {
namespace {

TEST(TextHelpers, Thousands) {
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(1000), "1,000");
    EXPECT_EQ(FormatThousands(4294967295u), "4,294,967,295");
    EXPECT_EQ(FormatThousands(3ull << 30), "3,221,225,472") << "64-bit sizes";
}

// The four places stand for a, r, s and h in that order, and a clear bit leaves \x7F in its place,
// so 0x21 (0x20 and 0x01) gives "ar" and two fillers. An extension counts with its dot and in
// either case: XJPEG ends in JPEG but does not match, nor does a bare name JPEG.
TEST(TextHelpers, AttributeLettersExtensionsAndBlanks) {
    EXPECT_EQ(AttributeLetters(0x21), "ar\x7F\x7F");
    EXPECT_EQ(AttributeLetters(0), "\x7F\x7F\x7F\x7F");
    EXPECT_EQ(AttributeLetters(0x27), "arsh");
    EXPECT_TRUE(HasExtension("PHOTO.JPEG", "JPEG"));
    EXPECT_TRUE(HasExtension("photo.jpeg", "JPEG"));
    EXPECT_FALSE(HasExtension("PHOTO.XJPEG", "JPEG"));
    EXPECT_FALSE(HasExtension("JPEG", "JPEG"));
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("   "), "");
}

TEST(TextHelpers, DatesFollowTheCountryOrder) {
    // DOS packing: the high word holds years since 1980 (here 70), month and day; the low word
    // holds hour, minute and half-seconds, so 10 means 20 seconds.
    const std::uint32_t packed =
        std::uint32_t((2050 - 1980) << 9 | 6 << 5 | 9) << 16 | (13 << 11 | 5 << 5 | 10);
    kit::DateTimeFormat& country = kit::ValidatorCountry();
    // The country record is shared by reference, so its order is put back before the test ends.
    const int saved = country.DateOrder;
    country.DateOrder = 0;
    EXPECT_EQ(FileDateText(packed), "06-09-2050");
    country.DateOrder = 1;
    EXPECT_EQ(FileDateText(packed), "09-06-2050");
    country.DateOrder = 2;
    EXPECT_EQ(FileDateText(packed), "2050-06-09");
    country.DateOrder = saved;
    EXPECT_NE(FileTimeText(packed).find("13"), std::string::npos);
}

// A null path means every directory and is recorded as "(all)". The counter in the notifier must
// stay at 0.
TEST(TextHelpers, DirChangedGoesToTheDesktopNotThroughTheModelsHook) {
    std::vector<std::string> seen;
    int viaHook = 0;
    SetChangeNotifier(nullptr, [&](kit::View*, std::uint16_t, std::uint16_t, void*) { ++viaHook; });
    DirChangedProc = [&](kit::View*, const std::string* path) {
        seen.push_back(path != nullptr ? *path : "(all)");
    };
    BroadcastDirChanged(nullptr);
    const std::string path = "C:\\WORK";
    BroadcastPathChanged(&path);
    EXPECT_EQ(seen, (std::vector<std::string>{"(all)", "C:\\WORK"}));
    EXPECT_EQ(viaHook, 0);
    // Both callbacks capture locals by reference and would dangle if left installed.
    DirChangedProc = nullptr;
    SetChangeNotifier(nullptr, nullptr);
}

} // namespace
} // namespace norp
