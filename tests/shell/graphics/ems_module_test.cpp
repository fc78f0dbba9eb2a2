// The expanded-memory module and the surfaces beneath it: allocation sizes, the failures that
// end the program with their texts, detection and counts, freeing images, files, captures into
// part of an image, frame strips, the bounded tables, virtual screens and the manager calls the
// copies make.
#include "ems_test_support.h"
#include "test_rig.h"

#include "shell/graphics/ems_module.h"
#include "shell/graphics/ems_surfaces.h"
#include "shell/graphics/graphics_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace wenlo {
namespace {

namespace fs = std::filesystem;
using testing::AllocationBytes;
using testing::EndingText;
using testing::FillRandom;
using testing::SameBytes;
using testing::SetAllocationBytes;

// A 640x480 machine of the given depth whose DOS start-up directory is a fresh directory.
class EmsModuleTest : public ::testing::Test {
protected:
    // Each test starts on a 16-bit machine; a test that needs another depth or manager setup calls
    // Start again, which discards this one along with its handles.
    void SetUp() override { Start(16); }
    void TearDown() override {
        // The machine goes before its directory, because that directory is the DOS start-up
        // directory it was built with.
        rig_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // May be called several times in one test. Each call builds a fresh machine and module, while
    // the directory and its files carry over. Handles and references taken from the earlier
    // machine are void afterwards.
    void Start(uint8_t bits, std::function<void(platform::MachineConfig&)> adjust = {}) {
        rig_.reset();
        // The process id and test name keep parallel runs apart. Parameterised test names contain
        // a slash, which would otherwise be read as a path separator, so it becomes an underscore.
        if (dir_.empty()) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '_');
            dir_ = fs::temp_directory_path() /
                   ("ems-module-" + std::to_string(::getpid()) + "-" + name);
            // A directory left by an aborted run under the same process id would bring old files
            // into the test.
            fs::remove_all(dir_);
            fs::create_directories(dir_);
        }
        platform::MachineConfig config;
        config.videoMemoryKb = 4096;
        config.dosOptions.startDirectory = dir_.string();
        // Runs after the defaults are set, so a test can override any of them, the start directory
        // included.
        if (adjust) adjust(config);
        rig_ = std::make_unique<testing::Rig>(config, testing::Rig::ModeFor(bits), bits);
        ems_ = std::make_unique<EmsModule>(rig_->Core);
    }
    platform::Machine& Machine() { return rig_->Machine; }
    GraphicsCore& Core() { return rig_->Core; }
    EmsModule& Ems() { return *ems_; }
    EmsSurfaces& Surfaces() { return ems_->Surfaces(); }
    // Takes the value without testing the result, so it is meaningful only for a handle known to
    // be allocated.
    uint16_t Pages(uint16_t handle) { return Machine().Expanded().HandlePages(handle).value; }
    // Reads in binary mode so that no byte is translated. A file that cannot be opened gives an
    // empty string, the same as an empty file.
    std::string Content(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void RandomScreen(uint32_t seed) {
        auto vram = Machine().Vesa().Vram();
        FillRandom(vram, seed);
    }

    fs::path dir_;
    std::unique_ptr<testing::Rig> rig_;
    std::unique_ptr<EmsModule> ems_;
};

TEST_F(EmsModuleTest, AllocationTakesOnePageMoreThanWholePagesAndRegisters2x2) {
    struct Row {
        int32_t Bytes;
        uint16_t Pages;
    };
    // The count is bytes / 16384 + 1 with the division rounded down: 16383 gives 0 + 1, 16384
    // gives 1 + 1, and 256000 gives 15 + 1. An exact multiple therefore gets a whole spare page,
    // and a request of 0 still gets one.
    for (const Row& row :
         {Row{0, 1}, Row{1, 1}, Row{16383, 1}, Row{16384, 2}, Row{256000, 16}, Row{32768, 3}}) {
        const uint16_t handle = Ems().EmsAllocate(row.Bytes);
        ASSERT_NE(handle, 0) << row.Bytes;
        EXPECT_EQ(Pages(handle), row.Pages) << row.Bytes;
        // Sizes are held minus one, so 1 and 1 stand for the 2x2 registration.
        EXPECT_EQ(Surfaces().ImageWidthMinus1(handle), 1);
        EXPECT_EQ(Surfaces().ImageHeightMinus1(handle), 1);
    }
    // A negative size yields handle 0 and does not end the program.
    EXPECT_EQ(Ems().EmsAllocate(-5), 0);
}

TEST_F(EmsModuleTest, ExhaustionEndsOnlyWhenMoreThanTheTotalIsAsked) {
    Start(16, [](platform::MachineConfig& c) {
        c.emsTotalPages = 64;
        c.emsHandles = 4; // three for the program
    });
    const uint16_t first = Ems().EmsAllocate(39 * 16384); // 40 pages
    // 40 of the 64 pages are now taken, which leaves 24. The next request needs 31: more than are
    // free, yet within the total.
    ASSERT_NE(first, 0);
    // More than are free, but not more than there are: handle 0, nothing registered.
    EXPECT_EQ(Ems().EmsAllocate(30 * 16384), 0);
    // 64 - 40 = 24 shows that the refused request took no pages.
    EXPECT_EQ(Ems().EmsFreePages(), 24);
    // Each request for 0 bytes uses up a page and a handle. These two take the second and third of
    // the program's handles, so the next one fails for want of a handle while 22 pages are still
    // free.
    ASSERT_NE(Ems().EmsAllocate(0), 0);
    ASSERT_NE(Ems().EmsAllocate(0), 0);
    EXPECT_EQ(Ems().EmsAllocate(0), 0) << "no handle left";

    // 64 * 16384 bytes need 65 pages, one more than the manager has in total, and that ends the
    // program where a mere shortage returns 0.
    EXPECT_EQ(EndingText(Machine(), [&] { Ems().EmsAllocate(64 * 16384); }),
              "Error:Out of expanded memory");
    // The largest request needs 131072 pages. Cut to 16 bits that count would be 0 and slip under
    // the limit, so it has to be compared at full width.
    EXPECT_EQ(EndingText(Machine(), [&] { Ems().EmsAllocate(0x7FFFFFFF); }),
              "Error:Out of expanded memory");
}

TEST_F(EmsModuleTest, ManagerFailuresEndWithCriticalError) {
    const uint16_t handle = Ems().EmsAllocate(20000); // 2 pages
    // The file must exist, or the load case below would stop at opening it and never reach the bad
    // position in the allocation.
    std::ofstream(dir_ / "DATA.EMS", std::ios::binary) << std::string(100, 'x');
    // The handle has logical pages 0 and 1, 32768 bytes, and the frame has physical pages 0 to 3.
    // Physical page 4 and logical page 2 are thus the first invalid ones, and 256 would turn into
    // valid page 0 if cut to a byte. The load starts at 40000, in page 2; the save starts inside
    // page 1 but runs to 35000.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"free of a handle never allocated", [&] { Ems().EmsFree(77); }},
        {"free of a freed handle",
         [&] {
             // A handle of its own, so that the first free succeeds and only the second one can
             // end the program, leaving the shared handle intact for the later rows.
             const uint16_t h = Ems().EmsAllocate(1);
             Ems().EmsFree(h);
             Ems().EmsFree(h);
         }},
        {"map into physical page 4", [&] { Ems().MapEmsPage(handle, 4, 0); }},
        {"map of physical page 256", [&] { Ems().MapEmsPage(handle, 256, 0); }},
        {"map of a page beyond the allocation", [&] { Ems().MapEmsPage(handle, 0, 2); }},
        {"map of a bad handle", [&] { Ems().MapEmsPage(77, 0, 0); }},
        {"save from a bad handle", [&] { Ems().SaveEmsToFile("OUT.EMS", 77, 0, 0, 10); }},
        {"load past the allocation",
         [&] { Ems().LoadEmsFromFile("DATA.EMS", handle, 0, 40000, 10); }},
        {"save running past the allocation",
         [&] { Ems().SaveEmsToFile("OUT.EMS", handle, 0, 30000, 5000); }},
    };
    // The calls run one after another on the same machine, so one ending must leave it usable for
    // the next.
    for (const auto& [what, call] : calls)
        EXPECT_EQ(EndingText(Machine(), call), "EMM:Critical Error") << what;
}

TEST_F(EmsModuleTest, WithoutManagerDetectionFailsAndQueriesEnd) {
    Start(16, [](platform::MachineConfig& c) { c.emsPresent = false; });
    EXPECT_EQ(Ems().EmsPresent(), 0);
    EXPECT_EQ(Ems().EmsAllocate(100), 0);
    // Room for four entries of four bytes, so the call cannot fail for lack of space.
    std::vector<uint8_t> array(16);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"page frame", [&] { Ems().EmsPageFrame(); }},
        {"total pages", [&] { Ems().EmsTotalPages(); }},
        {"free pages", [&] { Ems().EmsFreePages(); }},
        {"version", [&] { Ems().EmsVersion(); }},
        {"mappable count", [&] { Ems().EmsMappablePageCount(); }},
        {"mappable array", [&] { Ems().GetEmsMappableArray(array); }},
    };
    for (const auto& [what, call] : calls)
        EXPECT_EQ(EndingText(Machine(), call), "EMM:Critical Error") << what;
    // The copies do not test the manager's answer, and a surface needs a page frame.
    Ems().CopyEmsToEms(1, 2, 100);
    // No page frame means no surface is selected, so drawing stays on the screen.
    Surfaces().CreateVirtualScreen(1, 9, 9, 0);
    EXPECT_EQ(Core().State().Target, DrawTarget::Screen);
}

TEST_F(EmsModuleTest, DetectionCountsAndVersion) {
    // True is reported as -1, all bits set, and not as 1.
    EXPECT_EQ(Ems().EmsPresent(), -1);
    // Detection allocates a page to prove that the manager works. The one handle counted here is
    // the manager's own, so the probe has been given back.
    EXPECT_EQ(Machine().Expanded().HandleCount().value, 1) << "the probe page is released";
    EXPECT_EQ(Ems().EmsPageFrame(), 0xE000);
    EXPECT_EQ(Ems().EmsTotalPages(), 2048);
    // An exact five pages of data takes six, hence the 6 subtracted below.
    Ems().EmsAllocate(5 * 16384);
    EXPECT_EQ(Ems().EmsFreePages(), 2048 - 6);
    EXPECT_EQ(Ems().EmsMappablePageCount(), 4);
    std::vector<uint8_t> array(18, 0xEE);
    // Each entry is two little-endian words, segment then physical page number. Segments rise by
    // 0x400 because 16 KB is 0x400 paragraphs. The last two bytes keep their 0xEE, so nothing is
    // written past the fourth entry.
    Ems().GetEmsMappableArray(array);
    EXPECT_EQ(array, (std::vector<uint8_t>{0x00, 0xE0, 0, 0, 0x00, 0xE4, 1, 0, 0x00, 0xE8, 2, 0,
                                           0x00, 0xEC, 3, 0, 0xEE, 0xEE}));
    EXPECT_FLOAT_EQ(Ems().EmsVersion(), 4.0f);

    // The version is packed decimal: high digit 3 and low digit 2 read as 3.2.
    Start(16, [](platform::MachineConfig& c) { c.emsVersionBcd = 0x32; });
    EXPECT_FLOAT_EQ(Ems().EmsVersion(), 3.2f);

    // A manager whose pages are all taken is reported absent.
    Start(16, [](platform::MachineConfig& c) { c.emsTotalPages = 4; });
    // Goes straight to the manager, which grants exactly four pages. Detection then finds no page
    // left for its probe.
    ASSERT_TRUE(Machine().Expanded().Allocate(4).Ok());
    EXPECT_EQ(Ems().EmsPresent(), 0);
}

TEST_F(EmsModuleTest, FreeAllEmsImagesLeaves1x1AndForeignHandles) {
    const uint16_t fresh = Ems().EmsAllocate(100);                   // registered 2x2
    const uint16_t onePixel = Ems().EmsAllocate(100);                // made 1x1 below
    const uint16_t foreign = Machine().Expanded().Allocate(1).value; // never registered
    const uint16_t picture = Ems().EmsAllocate(100 * 50 * 2);
    // Both corners are the same pixel, so the image is registered as 1x1, stored as 0 and 0. That
    // is also what a handle without a registration shows, so the two look alike to
    // FreeAllEmsImages.
    Ems().GetEmsImage(5, 5, 5, 5, onePixel);
    Ems().CreateEmsImage(100, 50, picture);
    EXPECT_EQ(Surfaces().ImageWidthMinus1(picture), 99);
    EXPECT_EQ(Surfaces().ImageHeightMinus1(picture), 49);

    Ems().FreeAllEmsImages();
    auto& ems = Machine().Expanded();
    EXPECT_FALSE(ems.HandlePages(fresh).Ok());
    EXPECT_FALSE(ems.HandlePages(picture).Ok());
    EXPECT_TRUE(ems.HandlePages(onePixel).Ok());
    EXPECT_TRUE(ems.HandlePages(foreign).Ok());
}

TEST_F(EmsModuleTest, SaveAndLoadRoundTripAcrossPages) {
    const uint16_t source = Ems().EmsAllocate(60000); // 4 pages
    // AllocationBytes hands back a copy, so changes reach expanded memory only through
    // SetAllocationBytes.
    auto bytes = AllocationBytes(Machine(), source);
    FillRandom(bytes, 3);
    SetAllocationBytes(Machine(), source, bytes);

    // From the middle of page 0, over two page ends, to byte 100 of a new file.
    Ems().SaveEmsToFile("IMAGE.EMS", source, 100, 5000, 40000);
    const std::string file = Content("IMAGE.EMS");
    // The file is new and writing starts at offset 100, so it ends at 100 + 40000 and the skipped
    // bytes read as zeros.
    ASSERT_EQ(file.size(), 40100u);
    EXPECT_EQ(file.substr(0, 100), std::string(100, '\0'));
    EXPECT_EQ(file.substr(100), std::string(bytes.begin() + 5000, bytes.begin() + 45000));

    const uint16_t target = Ems().EmsAllocate(60000);
    // The expected contents start from what the target holds now, so the comparison also catches a
    // load that writes before 7000 or after 47000.
    auto expected = AllocationBytes(Machine(), target);
    std::copy(bytes.begin() + 5000, bytes.begin() + 45000, expected.begin() + 7000);
    // The lower-case name must find the file saved in upper case, since DOS names ignore case.
    Ems().LoadEmsFromFile("image.ems", target, 100, 7000, 40000);
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), target), expected));

    // A whole allocation, page-aligned, through the same file (kept up to the new end).
    const uint16_t copy = Ems().EmsAllocate(60000);
    // Rewrites the 40100-byte file from its start, and the longer transfer extends it to 65536
    // bytes.
    Ems().SaveEmsToFile("IMAGE.EMS", source, 0, 0, 4 * 16384);
    EXPECT_EQ(Content("IMAGE.EMS").size(), 4u * 16384);
    Ems().LoadEmsFromFile("IMAGE.EMS", copy, 0, 0, 4 * 16384);
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), copy), bytes));

    // A transfer that ends exactly at the allocation's last byte does not reach for the page
    // after it.
    const uint16_t twoPages = Ems().EmsAllocate(16384);
    ASSERT_EQ(Pages(twoPages), 2);
    // 100 + 32668 is exactly 32768, the end of the second page. Mapping a third page here would
    // end the program with a critical error.
    Ems().SaveEmsToFile("TAIL.EMS", twoPages, 0, 100, 2 * 16384 - 100);
    EXPECT_EQ(Content("TAIL.EMS").size(), 2u * 16384 - 100);
    Ems().LoadEmsFromFile("TAIL.EMS", twoPages, 0, 16384, 16384);
}

TEST_F(EmsModuleTest, SaveCutsTheFileAfterTheLastByteWritten) {
    const uint16_t handle = Ems().EmsAllocate(40000);
    std::ofstream(dir_ / "CUT.EMS", std::ios::binary) << std::string(1000, 'k');
    // A length of zero writes nothing but still cuts the file at the offset, so 300 of the 1000
    // bytes stay.
    Ems().SaveEmsToFile("CUT.EMS", handle, 300, 16384, 0);
    EXPECT_EQ(Content("CUT.EMS"), std::string(300, 'k'));
    // The write covers bytes 100 to 149 of a 300-byte file, and the old bytes from 150 on are
    // dropped. The zeros come from the allocation, which nothing has filled.
    Ems().SaveEmsToFile("CUT.EMS", handle, 100, 16384 + 7, 50);
    EXPECT_EQ(Content("CUT.EMS"), std::string(100, 'k') + std::string(50, '\0'));
}

TEST_F(EmsModuleTest, LoadOpensReadOnlyAndNeverCreates) {
    const uint16_t handle = Ems().EmsAllocate(40000);
    auto bytes = AllocationBytes(Machine(), handle);
    FillRandom(bytes, 8);
    SetAllocationBytes(Machine(), handle, bytes);
    Ems().LoadEmsFromFile("MISSING.EMS", handle, 0, 0, 1000);
    // Opening for a load must not leave an empty file behind, and the allocation stays as it was.
    EXPECT_FALSE(fs::exists(dir_ / "MISSING.EMS"));
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), handle), bytes));

    // A read-only file loads; a short file fills only what it holds.
    std::ofstream(dir_ / "RO.EMS", std::ios::binary) << "abcdef";
    // Without write permission, an open for reading and writing would normally be refused, so the
    // load has to ask for read access only.
    fs::permissions(dir_ / "RO.EMS", fs::perms::owner_read);
    // From offset 2 the file holds four bytes out of the 100 asked for. They land at 16380 to
    // 16383, the last bytes of page 0, and page 1 stays untouched.
    Ems().LoadEmsFromFile("RO.EMS", handle, 2, 16380, 100);
    for (int i = 0; i < 4; ++i)
        bytes[16380 + i] = uint8_t("cdef"[i]);
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), handle), bytes));
    EXPECT_EQ(Content("RO.EMS"), "abcdef");
    fs::permissions(dir_ / "RO.EMS", fs::perms::owner_all);
}

TEST_F(EmsModuleTest, FullScreenCopyMovesAndMapsOncePerPage) {
    RandomScreen(21);
    const auto vram = Machine().Vesa().Vram();
    // A copy is needed because Vram shows live memory, which the clear below wipes.
    const std::vector<uint8_t> screen(vram.begin(), vram.begin() + 640 * 480 * 2);
    const uint16_t handle = Ems().EmsAllocate(640 * 480 * 2);
    // 614400 bytes are 37.5 pages, rounded up to 38.
    constexpr uint64_t PagesOfImage = (640 * 480 * 2 + 16383) / 16384; // 38

    Machine().ResetCounters();
    // A capture writes through the page frame: one mapping for each page and no move calls.
    Ems().GetEmsImage(0, 0, 639, 479, handle);
    EXPECT_EQ(Machine().Counters().emsMaps, PagesOfImage);
    EXPECT_EQ(Machine().Counters().emsMoves, 0u);

    // Wiping the screen ensures that the pixels compared at the end came from the image.
    Core().ClearScreen(0);
    Machine().ResetCounters();
    // A draw goes the other way, fetching each page with one move call and leaving the page
    // frame's mapping alone.
    Ems().PutEmsImage(0, 0, handle);
    EXPECT_EQ(Machine().Counters().emsMoves, PagesOfImage);
    EXPECT_EQ(Machine().Counters().emsMaps, 0u);
    const auto after = Machine().Vesa().Vram();
    EXPECT_TRUE(SameBytes({after.begin(), after.begin() + 640 * 480 * 2}, screen));
}

TEST_F(EmsModuleTest, ImageLargerThanItsAllocationStopsAtTheAllocationsEnd) {
    RandomScreen(12);
    const auto vram = Machine().Vesa().Vram();
    const std::vector<uint8_t> screen(vram.begin(), vram.begin() + 640 * 480 * 2);
    const uint16_t small = Ems().EmsAllocate(100); // one page: rows 0-11 and 512 pixels of row 12
    // A neighbour allocation that would show stray writes if the capture ran on past the small
    // one.
    const uint16_t other = Ems().EmsAllocate(100);
    const auto otherBefore = AllocationBytes(Machine(), other);
    // Asks for 38 pages of pixels with one page to hold them. The copy is cut short and the
    // program does not end.
    Ems().GetEmsImage(0, 0, 639, 479, small);
    // Pages the handle does not have are not written through whatever the frame still shows.
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), small),
                          std::vector<uint8_t>(screen.begin(), screen.begin() + 16384)));
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), other), otherBefore));

    Core().ClearScreen(0);
    Ems().PutEmsImage(0, 0, small);
    // A 16-bit pixel is stored low byte first, so it is rebuilt here from two bytes of the saved
    // screen.
    EXPECT_EQ(rig_->Pixel(639, 11),
              uint32_t(screen[(11 * 640 + 639) * 2] | screen[(11 * 640 + 639) * 2 + 1] << 8));
    EXPECT_EQ(rig_->Pixel(511, 12),
              uint32_t(screen[(12 * 640 + 511) * 2] | screen[(12 * 640 + 511) * 2 + 1] << 8))
        << "the last whole pixel of the page";
    EXPECT_EQ(rig_->Pixel(512, 12), 0u) << "the pixel after the allocation's end";
    EXPECT_EQ(rig_->Pixel(0, 13), 0u);
}

TEST_F(EmsModuleTest, CaptureIntoPartOfAnImageKeepsWhatItHolds) {
    RandomScreen(4);
    // 28000 bytes get two pages, 32768 bytes, which is the limit that the oversized capture
    // further down runs into.
    const uint16_t handle = Ems().EmsAllocate(140 * 100 * 2);
    // What the image should end up holding, by screen origin of each pixel.
    constexpr int W = 140, H = 100;
    // -1 marks an image pixel that no capture has written; other entries are y * 640 + x of the
    // screen pixel it came from.
    std::vector<int64_t> origin(W * H, -1);
    // Mirrors a capture in the table. Later calls overwrite earlier ones, as later captures
    // overwrite the image.
    const auto place = [&](int ix, int iy, int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                origin[(iy + j) * W + ix + i] = int64_t(y + j) * 640 + x + i;
    };
    Ems().GetEmsImage(0, 0, 99, 49, handle);
    place(0, 0, 0, 0, 100, 50);
    Ems().GetEmsImageAt(0, 50, handle, 200, 200, 299, 249); // grows downwards
    place(0, 50, 200, 200, 100, 50);
    // The corners set only the size, 40x20; the copy starts at the first one, (339, 319), and runs
    // right and down. The image widens from 100 to 140 pixels, so its existing rows have to be
    // moved apart to the new row length without losing their pixels.
    Ems().GetEmsImageAt(100, 0, handle, 339, 319, 300, 300); // grows to the right
    place(100, 0, 339, 319, 40, 20);
    Ems().GetEmsImageAt(10, 10, handle, 400, 400, 409, 409); // inside: the size stays
    place(10, 10, 400, 400, 10, 10);
    ASSERT_EQ(Surfaces().ImageWidthMinus1(handle), W - 1);
    ASSERT_EQ(Surfaces().ImageHeightMinus1(handle), H - 1);

    // Too big for the allocation: refused, nothing changes.
    const auto before = AllocationBytes(Machine(), handle);
    // The image would become 310x100 at two bytes a pixel, 62000 bytes, against the 32768 it has.
    Ems().GetEmsImageAt(300, 0, handle, 0, 0, 9, 9);
    EXPECT_EQ(Surfaces().ImageWidthMinus1(handle), W - 1);
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), handle), before));

    // Keeps the screen as pixels, because drawing the image covers part of it.
    std::vector<uint32_t> screen(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            screen[y * 640 + x] = rig_->Pixel(x, y);
    Core().ClearScreen(0);
    Ems().PutEmsImage(0, 0, handle);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int64_t from = origin[y * W + x];
            // Mismatches are counted so that a broken layout gives one failure and not thousands.
            if (from >= 0 && rig_->Pixel(x, y) != screen[size_t(from)]) ++wrong;
            // Checks the table itself: columns 100 to 139 of the first 20 rows must all have been
            // recorded as captured.
            if (from < 0 && x >= 100 && y < 20) ADD_FAILURE() << "grown part not captured";
        }
    EXPECT_EQ(wrong, 0);
    // The columns added to the old rows are cleared.
    EXPECT_EQ(rig_->Pixel(120, 30), 0u);
}

class FrameTest : public EmsModuleTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(FrameTest, FramesOfAStripRoundTrip) {
    // SetUp has already built a 16-bit machine; this replaces it with one of the depth under test.
    Start(GetParam());
    RandomScreen(6);
    // At three bytes a pixel a frame is 37 * 23 * 3 = 2553 bytes, so frame 6 runs from 15318 to
    // 17870 and crosses the page end at 16384.
    constexpr int W = 37, H = 23, Frames = 12; // 3-byte frames start mid-page
    const uint32_t size = Core().State().BytesPerPixel;
    const uint16_t handle = Ems().EmsAllocate(int32_t(W * H * Frames * size));
    // Registers the size of a single frame, although the allocation holds twelve. Frame f then
    // starts f frame sizes into it.
    Ems().CreateEmsImage(W, H, handle);
    std::vector<std::vector<uint32_t>> expected(Frames);
    for (int f = 0; f < Frames; ++f) {
        // Steps of 45 pixels are wider than a frame, and the varying rows make each frame hold
        // different pixels.
        const int x = 20 + 45 * f, y = 10 + 30 * (f % 5);
        Ems().GetEmsFrame(int16_t(x), int16_t(y), handle, int16_t(f));
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                expected[f].push_back(rig_->Pixel(x + i, y + j));
    }
    EXPECT_EQ(Surfaces().ImageWidthMinus1(handle), W - 1) << "frames keep the registered size";
    Core().ClearScreen(0);
    // Drawing in reverse order shows that a frame is found by its number and not by following the
    // last one.
    for (int f = Frames - 1; f >= 0; --f) {
        // f / 12 is 0 for the twelve frames, so they sit in one row at y = 300, 50 pixels apart
        // and without overlap.
        const int x = 5 + 50 * (f % 12), y = 300 + (f / 12) * 30;
        Ems().PutEmsFrame(int16_t(x), int16_t(y), handle, int16_t(f));
        std::vector<uint32_t> drawn;
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                drawn.push_back(rig_->Pixel(x + i, y + j));
        EXPECT_EQ(drawn, expected[f]) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, FrameTest, ::testing::Values(16, 24, 32));

TEST_F(EmsModuleTest, TablesRefuseHandlesAndSlotsBeyondThem) {
    auto& ems = Machine().Expanded();
    uint16_t high = 0;
    // Single pages are taken until the manager hands out number 130, which lies beyond the table
    // of image sizes.
    while (high < 130)
        high = ems.Allocate(1).value;
    ASSERT_EQ(high, 130);
    const auto before = AllocationBytes(Machine(), high);
    // With no table entry for the handle, neither a size is registered nor a pixel copied.
    Surfaces().CopyScreenToEms(0, 0, 0, high, 0, 0, 9, 9, 9, 9);
    EXPECT_EQ(Surfaces().ImageWidthMinus1(high), 0);
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), high), before));
    EXPECT_NE(Ems().EmsAllocate(100), 0) << "handle 131 is still given out";

    // These calls go outside the tables by handle, by slot number on both sides, or by either end
    // of a copy. Each must return without selecting a surface or writing a slot.
    Surfaces().CreateVirtualScreen(high, 9, 9, 0);
    Surfaces().CreateVirtualScreen(5, 9, 9, 255);
    Surfaces().CreateVirtualScreen(5, 9, 9, -1);
    Surfaces().SelectVirtualScreen(255);
    Surfaces().SelectVirtualScreen(-3);
    Surfaces().CopyVirtualScreen(255, 0);
    Surfaces().CopyVirtualScreen(0, 400);
    EXPECT_EQ(Core().State().Target, DrawTarget::Screen);
    // A default-constructed table is the reference, so a write to any slot shows up here.
    EXPECT_EQ(Core().State().Surfaces.SlotHandle, SurfaceTables{}.SlotHandle);

    // A registered size is kept even when nothing of the rectangle lies in the image.
    Ems().EmsFree(7);
    // The manager reuses the number just freed, which gives a handle low enough for the tables.
    const uint16_t handle = Ems().EmsAllocate(100);
    ASSERT_EQ(handle, 7);
    // The rectangle starts at (50, 50), outside the 10x5 image, so no pixel is copied and only the
    // size is recorded.
    Surfaces().CopyScreenToEms(0, 0, 0, handle, 50, 50, 60, 60, 9, 4);
    EXPECT_EQ(Surfaces().ImageWidthMinus1(handle), 9);
    EXPECT_EQ(Surfaces().ImageHeightMinus1(handle), 4);
}

TEST_F(EmsModuleTest, SurfaceMustFitItsAllocation) {
    Start(8);
    const uint16_t small = Ems().EmsAllocate(100); // one page
    // 320 * 200 bytes exceed the 16384 available. A refused surface leaves both the target and the
    // screen's geometry alone.
    Surfaces().CreateVirtualScreen(small, 319, 199, 0);
    EXPECT_EQ(Core().State().Target, DrawTarget::Screen);
    EXPECT_EQ(Core().ScreenWidth(), 640);
    Surfaces().CreateVirtualScreen(small, 127, 127, 0); // exactly 16 KB
    EXPECT_EQ(Core().State().Target, DrawTarget::EmsSurface);
    EXPECT_EQ(Core().ScreenWidth(), 128);
}

TEST_F(EmsModuleTest, VirtualScreensCopyWholePagesAndRemapAfterReset) {
    Start(8);
    // At one byte a pixel, the first gets four pages for its 64000 bytes. The second gets seven,
    // so three of them lie beyond a 320x200 surface.
    const uint16_t a = Ems().EmsAllocate(320 * 200), b = Ems().EmsAllocate(100000);
    auto bBytes = AllocationBytes(Machine(), b);
    FillRandom(bBytes, 2);
    SetAllocationBytes(Machine(), b, bBytes);
    Surfaces().CreateVirtualScreen(b, 319, 199, 2);
    // Creating a surface also selects it, so the drawing below goes to this one and not to slot 2.
    Surfaces().CreateVirtualScreen(a, 319, 199, 1);
    Core().ClearScreen(7);
    Core().FillCircle(160, 100, 90, 200);
    Core().DrawString(0, 190, "virtual", 15, -1);

    // The target's window is mapped once, then kept, until the cache is reset.
    Machine().ResetCounters();
    Core().PutPixel(3, 3, 9);
    Core().PutPixel(5, 5, 9);
    EXPECT_EQ(Machine().Counters().emsMaps, 0u) << "window 0 is mapped already";
    Surfaces().ResetSurfaceMapCache();
    Core().PutPixel(7, 7, 9);
    // After the reset the mapping is no longer trusted, so one pixel maps all four physical pages
    // of the window.
    EXPECT_EQ(Machine().Counters().emsMaps, 4u);

    Machine().ResetCounters();
    // The source slot comes first. 64000 bytes round up to four pages.
    Surfaces().CopyVirtualScreen(2, 1);
    EXPECT_EQ(Machine().Counters().emsMaps, 8u) << "4 pages, each mapped on both sides";
    const auto aBytes = AllocationBytes(Machine(), a);
    auto expected = AllocationBytes(Machine(), b);
    // Compares 65536 bytes, 1536 more than the surface uses, because the copy works in whole
    // pages.
    EXPECT_TRUE(std::equal(aBytes.begin(), aBytes.begin() + 4 * 16384, expected.begin()));
    EXPECT_TRUE(std::equal(bBytes.begin() + 4 * 16384, bBytes.end(), expected.begin() + 4 * 16384))
        << "pages past the surface are left";

    // Drawing on the selected surface after the copy maps its window again.
    Surfaces().SelectVirtualScreen(2);
    // The copy left other pages in the frame. If the old mapping were taken as current, this pixel
    // would land in the wrong page.
    Core().PutPixel(0, 0, 1);
    EXPECT_EQ(AllocationBytes(Machine(), b)[0], 1);
    // Choosing a screen page is the way back from a surface to the screen.
    Core().SetActivePage(0);
    EXPECT_EQ(Core().State().Target, DrawTarget::Screen);
}

TEST_F(EmsModuleTest, CaptureFromASurfaceTargetAndFreedTargets) {
    const uint16_t surface = Ems().EmsAllocate(200 * 150 * 2);
    const uint16_t copy = Ems().EmsAllocate(200 * 150 * 2);
    Surfaces().CreateVirtualScreen(surface, 199, 149, 0);
    Core().ClearScreen(Core().MakeColour(10, 200, 30));
    Core().FillCircle(100, 75, 70, Core().MakeColour(250, 0, 0));
    Core().DrawLine(0, 0, 199, 149, Core().MakeColour(255, 255, 255), -1);
    // A capture reads the surface target; both share the page frame.
    Ems().GetEmsImage(0, 0, 199, 149, copy);
    // Only the 60000 image bytes are compared, as the rest of the last page belongs to neither
    // picture.
    const auto a = AllocationBytes(Machine(), surface), b = AllocationBytes(Machine(), copy);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 200 * 150 * 2, b.begin()));

    // Drawing on a surface whose handle was freed reaches no memory.
    const uint16_t other = Ems().EmsAllocate(200 * 150 * 2);
    const auto otherBefore = AllocationBytes(Machine(), other);
    // The surface stays selected as the drawing target although its handle is gone, so the clear
    // below works on a target without memory.
    Ems().EmsFree(surface);
    Core().ClearScreen(Core().MakeColour(1, 2, 3));
    EXPECT_TRUE(SameBytes(AllocationBytes(Machine(), other), otherBefore));
}

TEST_F(EmsModuleTest, PartBelowTheScreenHeightOfATallImageIsDrawn) {
    Start(8);
    const uint16_t handle = Ems().EmsAllocate(10 * 600);
    std::vector<uint8_t> bytes = AllocationBytes(Machine(), handle);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 10; ++x)
            bytes[y * 10 + x] = uint8_t(y + x);
    SetAllocationBytes(Machine(), handle, bytes);
    // 600 rows are more than the 480 of the screen, and registration accepts them because only the
    // allocation limits the size.
    ASSERT_TRUE(Surfaces().RegisterImageSize(handle, 9, 599));
    // Source rows 500 to 519 land on screen rows 0 to 19. Clipping must apply to the destination;
    // testing source rows against the screen height would drop the whole part.
    Ems().PutEmsImagePart(0, 0, handle, 0, 500, 9, 519);
    // Pixels are the low byte of row + column: 500 becomes 244, and 519 + 9 = 528 becomes 16.
    EXPECT_EQ(rig_->Pixel(0, 0), uint8_t(500));
    EXPECT_EQ(rig_->Pixel(9, 19), uint8_t(519 + 9));
    // Row 20 is the first one below the 20 rows drawn.
    EXPECT_EQ(rig_->Pixel(0, 20), 0u);
}

} // namespace
} // namespace wenlo
