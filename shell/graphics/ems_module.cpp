// The expanded-memory module: manager calls with their status tests, file transfers through
// the page frame, and images in expanded memory drawn through the surfaces' row copies and
// textured triangles.
#include "shell/graphics/ems_module.h"

#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace wenlo {

namespace {

// Expanded memory is reached through core_.Machine().Expanded(). Failures passed to Check or Fatal
// end the program, while a refused block move or a file that cannot be opened is passed over
// quietly. The image methods only work out rectangles, frame offsets and triangle corners;
// surfaces_ moves the pixels and keeps the registered size per handle, which sets the row length.
// The page frame is shared with a surface used as drawing target, so EmsFree, MapEmsPage and
// Transfer reset the surface map cache, which makes the next drawing map its window again.
constexpr int32_t PageBytes = platform::Ems::PageSize;

// Image sizes reach 65535 while rectangle corners are signed 16-bit, so large values stop at the
// limit: 40000 gives 32767, where a plain cast would give -25536.
int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Nearest integer, halves away from zero, kept inside 16 bits.
int16_t Round16(float value) {
    // A NaN is the one value unequal to itself. It would pass through std::clamp unchanged and
    // leave std::lround without a defined result.
    if (!(value == value)) return 0; // NaN
    return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0f, 32767.0f)));
}

struct Point {
    float X, Y;
};

// The four corners of a rectangle of half sizes (hw, hh) around the origin, turned by a:
// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
std::array<Point, 4> TurnedCorners(float hw, float hh, float a) {
    // With y growing downwards, a positive angle turns clockwise on the screen: at 90 degrees the
    // corner (-hw, -hh) goes to (hh, -hw), the top right. Index i keeps naming the same corner of
    // the unturned rectangle, which the triangle calls rely on.
    const float c = std::cos(a), s = std::sin(a);
    const std::array<Point, 4> corners{{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
    std::array<Point, 4> turned{};
    for (size_t i = 0; i < 4; ++i)
        turned[i] = {corners[i].X * c - corners[i].Y * s, corners[i].X * s + corners[i].Y * c};
    return turned;
}

} // namespace

// Callers put no return after this call and rely on it never coming back; anything that must be
// closed has to be closed before it.
void EmsModule::Fatal(std::string_view text) {
    platform::Machine& machine = core_.Machine();
    machine.Bios().WriteText(text);
    machine.Dos().EndProgram(FatalExitCode);
}

// Only Ok passes. A block move may also succeed with MovedOverlap, so its status does not belong
// here.
void EmsModule::Check(platform::EmsStatus status) {
    if (status != platform::EmsStatus::Ok) Fatal(CriticalErrorText);
}

// --- Manager calls ---

int16_t EmsModule::EmsPresent() {
    platform::Machine& machine = core_.Machine();
    const platform::FarPtr vector = machine.Dos().GetInterruptVector(0x67);
    std::array<uint8_t, 8> name{};
    // The manager's device header holds its name at offset 0Ah of the segment the INT 67h vector
    // points into; the vector's own offset plays no part.
    machine.ReadFar({vector.segment, 0x0A}, name);
    if (std::memcmp(name.data(), "EMMXXXX0", name.size()) != 0) return 0;
    // The name alone is not enough: one page is allocated and given back at once, so an installed
    // manager with no free page also counts as absent.
    const auto probe = machine.Expanded().Allocate(1);
    if (!probe.Ok()) return 0;
    machine.Expanded().Free(probe.value);
    return -1;
}

uint16_t EmsModule::EmsAllocate(int32_t bytes) {
    // A negative size would become more than 131072 pages in the unsigned division and end the
    // program. Zero is valid: 0 and 16383 bytes both give 1 page, 16384 gives 2.
    if (bytes < 0) return 0;
    // Integer division and one page more, so an exact multiple of 16 KB gets a spare page.
    const uint32_t pages = uint32_t(bytes) / PageBytes + 1;
    // More pages than a 16-bit count can ask for is more than any manager has.
    if (pages > 0xFFFF) Fatal(OutOfMemoryText);
    const auto allocated = core_.Machine().Expanded().Allocate(static_cast<uint16_t>(pages));
    if (allocated.Ok()) {
        // Capturing (0, 0)-(1, 1) registers the 2x2 size and puts screen pixels at the start of
        // the new allocation. A size other than 1x1 is also what lets FreeAllEmsImages find the
        // handle later.
        GetEmsImage(0, 0, 1, 1, allocated.value);
        return allocated.value;
    }
    // Asking for more than the machine has in total ends the program; a mere shortage of free
    // pages or handles gives 0, which the caller must test for.
    if (allocated.status == platform::EmsStatus::MoreThanTotal) Fatal(OutOfMemoryText);
    return 0;
}

// The size table is not touched here, so the freed handle number keeps its registered size until
// another size is registered for it.
void EmsModule::EmsFree(uint16_t handle) {
    const platform::EmsStatus status = core_.Machine().Expanded().Free(handle);
    // The freed pages no longer show in the page frame.
    surfaces_.ResetSurfaceMapCache();
    Check(status);
}

void EmsModule::FreeAllEmsImages() {
    // The list is taken once before anything is freed, so the releases below cannot shift the
    // entries still to be visited.
    std::array<platform::HandlePages, 256> table{};
    const auto listed = core_.Machine().Expanded().AllHandlePages(table);
    const size_t count = std::min<size_t>(listed.value, table.size());
    // Entry 0 is the system's handle.
    for (size_t i = 1; i < count; ++i) {
        const uint16_t handle = table[i].handle;
        if (handle == 0) continue;
        // One dimension is enough, so a 1x5 image is freed too. Handles outside the size table
        // read as 0 and 0 and are left allocated.
        if (surfaces_.ImageWidthMinus1(handle) != 0 || surfaces_.ImageHeightMinus1(handle) != 0)
            EmsFree(handle);
    }
}

void EmsModule::MapEmsPage(uint16_t handle, int16_t physicalPage, int16_t logicalPage) {
    // A physical page outside 0-255 must not wrap onto a valid one.
    const uint8_t physical = physicalPage < 0 || physicalPage > 255 ? 0xFF : uint8_t(physicalPage);
    // A logicalPage of -1 becomes FFFFh, which asks the manager to unmap the physical page rather
    // than to map one.
    const platform::EmsStatus status =
        core_.Machine().Expanded().Map(physical, static_cast<uint16_t>(logicalPage), handle);
    surfaces_.ResetSurfaceMapCache();
    Check(status);
}

uint16_t EmsModule::EmsPageFrame() {
    const auto frame = core_.Machine().Expanded().PageFrame();
    Check(frame.status);
    return frame.value;
}

int16_t EmsModule::EmsTotalPages() {
    const auto counts = core_.Machine().Expanded().PageCounts();
    Check(counts.status);
    return static_cast<int16_t>(counts.value.total);
}

int16_t EmsModule::EmsFreePages() {
    const auto counts = core_.Machine().Expanded().PageCounts();
    Check(counts.status);
    return static_cast<int16_t>(counts.value.free);
}

int16_t EmsModule::EmsMappablePageCount() {
    const auto count = core_.Machine().Expanded().MappableCount();
    Check(count.status);
    return static_cast<int16_t>(count.value);
}

void EmsModule::GetEmsMappableArray(std::span<uint8_t> out) {
    const auto pages = core_.Machine().Expanded().MappableArray();
    Check(pages.status);
    // An entry is written only if all 4 of its bytes fit: a span of 10 bytes receives 2 entries
    // and its last 2 bytes stay as they were.
    for (size_t i = 0; i < pages.value.size() && 4 * (i + 1) <= out.size(); ++i) {
        const platform::MappablePage& page = pages.value[i];
        out[4 * i] = static_cast<uint8_t>(page.segment);
        out[4 * i + 1] = static_cast<uint8_t>(page.segment >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(page.physical);
        out[4 * i + 3] = static_cast<uint8_t>(page.physical >> 8);
    }
}

float EmsModule::EmsVersion() {
    const auto version = core_.Machine().Expanded().Version();
    Check(version.status);
    // The text "<high nibble>.<low nibble>" in hexadecimal, read as a decimal number: a digit
    // A-F ends the number there.
    const int high = version.value >> 4, low = version.value & 15;
    // A0h therefore gives 0, 4Ah gives 4, and 32h gives 32 / 10 = 3.2.
    if (high > 9) return 0.0f;
    if (low > 9) return float(high);
    return float(high * 10 + low) / 10.0f;
}

void EmsModule::CopyEmsToEms(uint16_t sourceHandle, uint16_t destinationHandle, int32_t length) {
    platform::EmsMove move;
    move.length = static_cast<uint32_t>(length);
    // The leading 1 marks expanded memory, followed by handle, offset within the page and logical
    // page; both sides start at the first byte of page 0.
    move.source = {1, sourceHandle, 0, 0, {}};
    move.destination = {1, destinationHandle, 0, 0, {}};
    core_.Machine().Expanded().MoveRegion(move);
}

void EmsModule::CopyEmsToMemory(uint16_t handle, std::span<uint8_t> destination, int32_t length) {
    platform::EmsMove move;
    move.length = static_cast<uint32_t>(length);
    move.source = {1, handle, 0, 0, {}};
    // The leading 0 marks conventional memory, so the span gives the place and the handle, offset
    // and page stay 0.
    move.destination = {0, 0, 0, 0, destination};
    core_.Machine().Expanded().MoveRegion(move);
}

// --- Files ---

void EmsModule::SaveEmsToFile(std::string_view file, uint16_t handle, int32_t filePosition,
                              int32_t emsOffset, int32_t length) {
    Transfer(true, file, handle, filePosition, emsOffset, length);
}

void EmsModule::LoadEmsFromFile(std::string_view file, uint16_t handle, int32_t filePosition,
                                int32_t emsOffset, int32_t length) {
    Transfer(false, file, handle, filePosition, emsOffset, length);
}

void EmsModule::Transfer(bool save, std::string_view file, uint16_t handle, int32_t filePosition,
                         int32_t emsOffset, int32_t length) {
    // Called for its check alone: without a page frame the program ends here, before a save could
    // create the file.
    EmsPageFrame();
    platform::Machine& machine = core_.Machine();
    platform::DosServices& dos = machine.Dos();
    platform::Ems& ems = machine.Expanded();
    // Saving creates a missing file and keeps what it holds; loading never creates one.
    const auto opened = save ? dos.OpenOrCreate(file) : dos.Open(file, platform::Access::Read);
    if (!opened.Ok()) return;
    const platform::FileHandle fileHandle = opened.value;
    // The file is already open, so this way out has to close it. A save that stops here leaves a
    // newly created file behind, empty.
    if (filePosition < 0 || !dos.Seek(fileHandle, filePosition, platform::Origin::Start).Ok()) {
        dos.Close(fileHandle);
        return;
    }

    int64_t mapped = -1;
    // Brings one logical page to physical page 0, where move expects its bytes, and skips the
    // manager call when that page is already there. The limit is FFFEh because FFFFh would unmap.
    const auto map = [&](int64_t page) {
        if (page == mapped) return;
        const platform::EmsStatus status = page < 0 || page > 0xFFFE
                                               ? platform::EmsStatus::BadLogicalPage
                                               : ems.Map(0, static_cast<uint16_t>(page), handle);
        surfaces_.ResetSurfaceMapCache();
        if (status != platform::EmsStatus::Ok) {
            // Fatal does not return, so the Close at the end of the transfer would not be reached.
            dos.Close(fileHandle);
            Fatal(CriticalErrorText);
        }
        mapped = page;
    };
    // DOS reads and writes straight between the file and physical page 0.
    const auto move = [&](uint32_t within, uint32_t bytes) {
        // The caller keeps within + bytes at or below 16384, so the piece lies inside the single
        // mapped page.
        const auto place = ems.PhysicalPage(0).subspan(within, bytes);
        if (save)
            dos.Write(fileHandle, place);
        else
            dos.Read(fileHandle, place);
    };

    map(emsOffset < 0 ? -1 : emsOffset / PageBytes);
    // With a length of 0 or less both copying steps are skipped, but the closing 0-byte transfer
    // still runs, so a save then cuts the file at filePosition.
    int64_t done = 0;
    const uint32_t within = uint32_t(emsOffset) & (PageBytes - 1);
    // A start inside a page is brought to the page end first, so that later pieces begin at offset
    // 0. With emsOffset 20000 and length 40000, page 1 gives 12768 bytes from offset 3616, page 2
    // gives 16384 and page 3 the last 10848.
    if (within != 0 && length > 0) {
        const int64_t rest = PageBytes - within;
        done = std::min<int64_t>(rest, length);
        move(within, static_cast<uint32_t>(done));
    }
    // The next page is mapped only while bytes remain, so a transfer that ends on the last
    // page of the allocation never asks for the page after it.
    while (done < length) {
        // The sum is taken in 64 bits because offset plus progress can exceed the 32-bit range.
        map((int64_t{emsOffset} + done) / PageBytes);
        const int64_t chunk = std::min<int64_t>(length - done, PageBytes);
        move(0, static_cast<uint32_t>(chunk));
        done += chunk;
    }
    // A transfer of 0 bytes at the end: a save cuts the file off there.
    move(0, 0);
    surfaces_.ResetSurfaceMapCache();
    dos.Close(fileHandle);
}

// --- Images ---

void EmsModule::CreateEmsImage(int16_t width, int16_t height, uint16_t handle) {
    // A width of 64 gives corner 63 and so 64 columns. A width of 0 gives |-1| = 1, which captures
    // 2 columns, not none.
    GetEmsImage(0, 0, Clamp16(std::abs(int32_t{width} - 1)), Clamp16(std::abs(int32_t{height} - 1)),
                handle);
}

void EmsModule::GetEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle) {
    // Only the distance counts, not the direction: (10, 10)-(5, 5) captures (10, 10)-(15, 15). The
    // largest distance, 65535, just fits in 16 unsigned bits.
    const auto w1 = static_cast<uint16_t>(std::abs(int32_t{x1} - x2));
    const auto h1 = static_cast<uint16_t>(std::abs(int32_t{y1} - y2));
    // The copied rectangle is clamped but the registered size is not: with w1 = 40000 rows are
    // 40001 pixels long and the first 32768 of each are captured.
    surfaces_.CopyScreenToEms(0, x1, y1, handle, 0, 0, Clamp16(w1), Clamp16(h1), w1, h1);
}

void EmsModule::GetEmsImageAt(int16_t imageX, int16_t imageY, uint16_t handle, int16_t x1,
                              int16_t y1, int16_t x2, int16_t y2) {
    const int32_t right = imageX + std::abs(int32_t{x1} - x2);
    const int32_t bottom = imageY + std::abs(int32_t{y1} - y2);
    // Tested before the casts to 16 bits, which would wrap. A negative imageX passes while right
    // is still 0 or more; the copy then drops the columns left of the image.
    if (right < 0 || bottom < 0 || right > 0xFFFF || bottom > 0xFFFF) return;
    // Registering just this rectangle's corner would change the image's row length and
    // scramble what it holds; the image grows instead.
    if (!surfaces_.GrowImage(handle, static_cast<uint16_t>(right), static_cast<uint16_t>(bottom)))
        return;
    surfaces_.CopyScreenToEms(0, x1, y1, handle, imageX, imageY, Clamp16(right), Clamp16(bottom),
                              surfaces_.ImageWidthMinus1(handle),
                              surfaces_.ImageHeightMinus1(handle));
}

void EmsModule::PutEmsImage(int16_t x, int16_t y, uint16_t handle) {
    // CopyEmsToScreen draws nothing when the buffer is smaller than RowBufferBytes.
    std::vector<uint8_t> buffer(EmsSurfaces::RowBufferBytes);
    surfaces_.CopyEmsToScreen(buffer, 0, x, y, handle, 0, 0,
                              Clamp16(surfaces_.ImageWidthMinus1(handle)),
                              Clamp16(surfaces_.ImageHeightMinus1(handle)));
}

void EmsModule::PutEmsImagePart(int16_t x, int16_t y, uint16_t handle, int16_t sx1, int16_t sy1,
                                int16_t sx2, int16_t sy2) {
    std::vector<uint8_t> buffer(EmsSurfaces::RowBufferBytes);
    // The corners may come in either order and are cut to the image. What is cut off at the left
    // or top moves the target point: sx1 = -3 starts drawing at x + 3.
    surfaces_.CopyEmsToScreen(buffer, 0, x, y, handle, sx1, sy1, sx2, sy2);
}

// Counted in pixels, not bytes; the row copies multiply by the pixel size. Frame 3 of a 32x32
// strip starts at 3 * 32 * 32 = 3072. 64 bits hold the product even for the largest sizes.
int64_t EmsModule::FrameStart(uint16_t handle, int16_t frame) const {
    return int64_t{frame} * (int64_t{surfaces_.ImageWidthMinus1(handle)} + 1) *
           (int64_t{surfaces_.ImageHeightMinus1(handle)} + 1);
}

void EmsModule::GetEmsFrame(int16_t x, int16_t y, uint16_t handle, int16_t frame) {
    const int64_t start = FrameStart(handle, frame);
    // Rejects negative frames and starts that the 32-bit parameter of the copy cannot hold.
    if (start < 0 || start > std::numeric_limits<int32_t>::max()) return;
    // The frame size is the one already registered, so it must be set before the first capture;
    // straight after EmsAllocate each frame would be 2x2.
    const uint16_t w1 = surfaces_.ImageWidthMinus1(handle),
                   h1 = surfaces_.ImageHeightMinus1(handle);
    surfaces_.CopyScreenToEms(static_cast<int32_t>(start), x, y, handle, 0, 0, Clamp16(w1),
                              Clamp16(h1), w1, h1);
}

// Frames are found through the registered size, so registering another size after the capture
// makes the same frame number point at different pixels.
void EmsModule::PutEmsFrame(int16_t x, int16_t y, uint16_t handle, int16_t frame) {
    const int64_t start = FrameStart(handle, frame);
    if (start < 0 || start > std::numeric_limits<int32_t>::max()) return;
    std::vector<uint8_t> buffer(EmsSurfaces::RowBufferBytes);
    surfaces_.CopyEmsToScreen(buffer, static_cast<int32_t>(start), x, y, handle, 0, 0,
                              Clamp16(surfaces_.ImageWidthMinus1(handle)),
                              Clamp16(surfaces_.ImageHeightMinus1(handle)));
}

void EmsModule::RotateEmsImage(int16_t x, int16_t y, int16_t angle, float scale, uint16_t handle) {
    const int32_t w = int32_t{surfaces_.ImageWidthMinus1(handle)} + 1;
    const int32_t h = int32_t{surfaces_.ImageHeightMinus1(handle)} + 1;
    // The minus sign makes positive angles counter-clockwise, since y grows downwards. A 64x32
    // image at angle 90, scale 1 and centre (100, 100) has its top-left corner drawn at (84, 132).
    const float a = -float(angle) * 3.1415927f / 180.0f;
    const auto turned = TurnedCorners(float(w) / 2.0f, float(h) / 2.0f, a);
    std::array<int16_t, 4> sx{}, sy{};
    for (size_t i = 0; i < 4; ++i) {
        sx[i] = Round16(turned[i].X * scale + float(x));
        sy[i] = Round16(turned[i].Y * scale + float(y));
    }
    const int16_t tw = Clamp16(w), th = Clamp16(h);
    // The rectangle is split along the diagonal from corner 0 to corner 2. Both triangles pair
    // each screen corner with its own texture corner, in the same order; breaking a pair would
    // distort the image.
    surfaces_.DrawTexturedTriangle(sx[0], sy[0], sx[3], sy[3], sx[2], sy[2], 0, 0, 0, th, tw, th,
                                   handle);
    surfaces_.DrawTexturedTriangle(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], 0, 0, tw, 0, tw, th,
                                   handle);
}

void EmsModule::ZoomRotateEmsImage(int16_t x, int16_t y, int16_t angle, float scale,
                                   uint16_t handle) {
    // Written as a negated test so that NaN is turned away along with zero, negative and tiny
    // scales; k then stays below about 100.
    if (!(scale > 0.01f)) return;
    const float k = 1.0f / scale;
    const int32_t w1 = surfaces_.ImageWidthMinus1(handle), h1 = surfaces_.ImageHeightMinus1(handle);
    const float hw = float(w1) / 2.0f, hh = float(h1) / 2.0f;
    // No minus sign here: the screen rectangle stays put and the sampled area turns instead.
    // Turning that area clockwise makes the picture appear turned counter-clockwise, as in
    // RotateEmsImage.
    const float a = float(angle) * 3.141593f / 180.0f;
    const auto turned = TurnedCorners(hw, hh, a);
    std::array<int16_t, 4> tu{}, tv{};
    for (size_t i = 0; i < 4; ++i) {
        // Multiplying by 1 / scale shrinks the sampled area as the zoom grows. With w1 = 64 and
        // angle 0, scale 2 samples columns 16 to 48, while scale 0.5 asks for -32 to 96, beyond
        // the image.
        tu[i] = Round16(turned[i].X * k + hw);
        tv[i] = Round16(turned[i].Y * k + hh);
    }
    // Near the right or bottom limit the corner stops at 32767; wrapping would turn the rectangle
    // over to negative coordinates.
    const int16_t left = x, top = y, right = Clamp16(int32_t{x} + w1),
                  bottom = Clamp16(int32_t{y} + h1);
    surfaces_.DrawTexturedTriangle(left, top, left, bottom, right, bottom, tu[0], tv[0], tu[3],
                                   tv[3], tu[2], tv[2], handle);
    surfaces_.DrawTexturedTriangle(left, top, right, top, right, bottom, tu[0], tv[0], tu[1], tv[1],
                                   tu[2], tv[2], handle);
}

} // namespace wenlo
