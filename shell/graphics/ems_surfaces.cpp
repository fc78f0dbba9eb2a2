// Expanded-memory surfaces: the size and slot tables, the surface as drawing target (its 64 KB
// windows in the EMS page frame), row copies between the target and EMS images, whole-surface
// copies and the growing of an image. Rows and pixels that straddle 16 KB pages are moved as
// bytes split at the page end, so a 3-byte pixel is never cut.
#include "shell/graphics/ems_surfaces.h"

#include "shell/graphics/image_blocks.h"
#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace wenlo {

namespace {

constexpr uint32_t PageBytes = platform::Ems::PageSize;
constexpr uint32_t PageMask = PageBytes - 1;
constexpr int64_t LastLogicalPage = 0xFFFE; // FFFFh would unmap

bool MoveOk(platform::EmsStatus status) {
    return status == platform::EmsStatus::Ok || status == platform::EmsStatus::MovedOverlap;
}

// Bytes of the handle's allocation; 0 for a handle the manager does not know.
uint64_t AllocationBytes(platform::Ems& ems, uint16_t handle) {
    const auto pages = ems.HandlePages(handle);
    return pages.Ok() ? uint64_t{pages.value} * PageBytes : 0;
}

// Reads image bytes through a conventional buffer that holds one whole EMS page at a time:
// each page is moved in once (function 57h) and serves every row that lies in it.
class PageFetcher {
public:
    PageFetcher(platform::Ems& ems, uint16_t handle, std::span<uint8_t> buffer)
        : ems_(ems), handle_(handle), buffer_(buffer.first(PageBytes)) {}

    // Copies up to `bytes` bytes from image offset `offset`; returns how many it could, which
    // is fewer when a page lies beyond the allocation.
    size_t Read(int64_t offset, uint8_t* out, size_t bytes) {
        size_t done = 0;
        while (done < bytes) {
            const int64_t at = offset + int64_t(done);
            if (at < 0 || (at >> 14) > LastLogicalPage) return done;
            if (!Fetch(at >> 14)) return done;
            const uint32_t within = uint32_t(at) & PageMask;
            const size_t chunk = std::min<size_t>(bytes - done, PageBytes - within);
            std::memcpy(out + done, buffer_.data() + within, chunk);
            done += chunk;
        }
        return done;
    }

private:
    bool Fetch(int64_t page) {
        if (page == page_) return pageOk_;
        platform::EmsMove move;
        move.length = PageBytes;
        move.source = {1, handle_, 0, static_cast<uint16_t>(page), {}};
        move.destination = {0, 0, 0, 0, buffer_};
        page_ = page;
        pageOk_ = MoveOk(ems_.MoveRegion(move));
        return pageOk_;
    }

    platform::Ems& ems_;
    uint16_t handle_;
    std::span<uint8_t> buffer_;
    int64_t page_ = -1;
    bool pageOk_ = false;
};

// Writes image bytes through physical page 0 of the page frame, mapping each page once. A page
// that cannot be mapped is not written: the frame would still show some other page.
class PageWriter {
public:
    PageWriter(GraphicsCore& core, uint16_t handle)
        : core_(core), ems_(core.Machine().Expanded()), handle_(handle) {}

    void Write(int64_t offset, const uint8_t* in, size_t bytes) {
        size_t done = 0;
        while (done < bytes) {
            const int64_t at = offset + int64_t(done);
            if (at < 0 || (at >> 14) > LastLogicalPage) return;
            if (!Map(at >> 14)) return;
            const uint32_t within = uint32_t(at) & PageMask;
            const size_t chunk = std::min<size_t>(bytes - done, PageBytes - within);
            std::memcpy(ems_.PhysicalPage(0).data() + within, in + done, chunk);
            done += chunk;
        }
    }
    // Someone else mapped physical page 0 meanwhile.
    void Forget() { page_ = -1; }

private:
    bool Map(int64_t page) {
        if (page == page_) return pageOk_;
        page_ = page;
        pageOk_ = ems_.Map(0, static_cast<uint16_t>(page), handle_) == platform::EmsStatus::Ok;
        // Physical page 0 no longer shows the surface target's window.
        core_.State().CachedSurfaceWindow = UnknownBank;
        core_.BeginDraw();
        return pageOk_;
    }

    GraphicsCore& core_;
    platform::Ems& ems_;
    uint16_t handle_;
    int64_t page_ = -1;
    bool pageOk_ = false;
};

// An image rectangle ordered and clamped to the image, with the target point moved by what was
// cut off on the left and top. Empty when nothing of it lies in the image.
struct ImageRect {
    int32_t X = 0, Y = 0;   // target point of the first pixel
    int32_t X1, Y1, X2, Y2; // inside the image
    bool Empty = false;
};

ImageRect ClampToImage(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t widthMinus1, int32_t heightMinus1) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 < 0) x -= x1, x1 = 0;
    if (y1 < 0) y -= y1, y1 = 0;
    x2 = std::min(x2, widthMinus1);
    y2 = std::min(y2, heightMinus1);
    ImageRect r{x, y, x1, y1, x2, y2};
    r.Empty = y1 > heightMinus1 || x1 > widthMinus1 || y2 < 0 || x2 < 0;
    return r;
}

} // namespace

// --- The surface as drawing target (members of the core, reached from WindowMemory) ---

void GraphicsCore::MapSurfaceWindow(uint16_t window) {
    if (int32_t{window} == state_.CachedSurfaceWindow) return;
    auto& ems = machine_.Expanded();
    for (uint8_t p = 0; p < 4; ++p) {
        const uint32_t logical = uint32_t{window} * 4 + p;
        if (logical <= LastLogicalPage)
            ems.Map(p, static_cast<uint16_t>(logical), state_.SurfaceHandle);
    }
    state_.CachedSurfaceWindow = window;
    heldWindow_ = NoWindow;
}

uint8_t* GraphicsCore::SurfaceWindowMemory(uint32_t window) {
    auto& ems = machine_.Expanded();
    const uint64_t used = uint64_t{state_.BytesPerScanLine()} * state_.YResolution();
    const uint64_t begin = uint64_t{window} << 16;
    const uint64_t backed = AllocationBytes(ems, state_.SurfaceHandle);
    // The bytes of this window the surface uses must all lie in mapped pages of its handle.
    const uint64_t need = used > begin ? std::min<uint64_t>(65536, used - begin) : 0;
    if (need != 0 && window <= 0xFFFF && backed >= begin + need) {
        MapSurfaceWindow(static_cast<uint16_t>(window));
        const auto run = ems.FrameRun(0);
        if (run.size() >= need) return run.data();
    }
    surfaceScratch_.assign(65536, 0);
    return surfaceScratch_.data();
}

// --- Tables ---

uint16_t EmsSurfaces::ImageWidthMinus1(uint16_t handle) const {
    return HandleInTable(handle) ? core_.State().Surfaces.WidthMinus1[handle] : 0;
}

uint16_t EmsSurfaces::ImageHeightMinus1(uint16_t handle) const {
    return HandleInTable(handle) ? core_.State().Surfaces.HeightMinus1[handle] : 0;
}

bool EmsSurfaces::RegisterImageSize(uint16_t handle, uint16_t widthMinus1, uint16_t heightMinus1) {
    if (!HandleInTable(handle)) return false;
    core_.State().Surfaces.WidthMinus1[handle] = widthMinus1;
    core_.State().Surfaces.HeightMinus1[handle] = heightMinus1;
    return true;
}

void EmsSurfaces::ResetSurfaceMapCache() {
    core_.State().CachedSurfaceWindow = UnknownBank;
    core_.BeginDraw();
}

// --- Virtual screens ---

void EmsSurfaces::SetEmsDrawTarget(uint16_t handle, int16_t width, int16_t height) {
    auto& ems = core_.Machine().Expanded();
    const auto frame = ems.PageFrame();
    if (!frame.Ok()) return;
    GraphicsState& state = core_.State();
    if (width <= 0 || height <= 0) return;
    const uint32_t rowBytes = uint32_t(width) * state.BytesPerPixel;
    if (rowBytes > 0xFFFF) return;
    // Every pixel of the surface must lie in its allocation, or drawing would reach pages the
    // handle does not have.
    if (uint64_t{rowBytes} * uint32_t(height) > AllocationBytes(ems, handle)) return;

    state.PageFrameSegment = frame.value;
    state.Target = DrawTarget::EmsSurface;
    state.SurfaceHandle = handle;
    state.CachedSurfaceWindow = UnknownBank;
    state.ActiveLineOffset = 0;
    state.SetModeWord(modeinfo::XResolution, static_cast<uint16_t>(width));
    state.SetModeWord(modeinfo::YResolution, static_cast<uint16_t>(height));
    state.SetModeWord(modeinfo::BytesPerScanLine, static_cast<uint16_t>(rowBytes));
    state.ClipRect.X2 = width;
    state.ClipRect.Y2 = height;
    core_.BeginDraw();
}

void EmsSurfaces::SelectVirtualScreen(int16_t slot) {
    if (slot < 0 || slot >= SurfaceTables::SlotCount) return;
    const uint16_t handle = core_.State().Surfaces.SlotHandle[size_t(slot)];
    if (!HandleInTable(handle)) return;
    const int32_t width = int32_t{ImageWidthMinus1(handle)} + 1;
    const int32_t height = int32_t{ImageHeightMinus1(handle)} + 1;
    if (width > 0x7FFF || height > 0x7FFF) return;
    SetEmsDrawTarget(handle, static_cast<int16_t>(width), static_cast<int16_t>(height));
}

void EmsSurfaces::CreateVirtualScreen(uint16_t handle, int16_t widthMinus1, int16_t heightMinus1,
                                      int16_t slot) {
    if (slot < 0 || slot >= SurfaceTables::SlotCount || !HandleInTable(handle)) return;
    core_.State().Surfaces.SlotHandle[size_t(slot)] = handle;
    RegisterImageSize(handle, static_cast<uint16_t>(widthMinus1),
                      static_cast<uint16_t>(heightMinus1));
    const int32_t width = int32_t{widthMinus1} + 1, height = int32_t{heightMinus1} + 1;
    if (width > 0x7FFF || height > 0x7FFF) return;
    SetEmsDrawTarget(handle, static_cast<int16_t>(width), static_cast<int16_t>(height));
}

// --- Copies between the target and EMS images ---

void EmsSurfaces::CopyEmsToScreen(std::span<uint8_t> buffer, int32_t start, int16_t x, int16_t y,
                                  uint16_t handle, int16_t sx1, int16_t sy1, int16_t sx2,
                                  int16_t sy2) {
    if (!HandleInTable(handle) || buffer.size() < RowBufferBytes) return;
    const int32_t widthMinus1 = ImageWidthMinus1(handle);
    const ImageRect r =
        ClampToImage(x, y, sx1, sy1, sx2, sy2, widthMinus1, ImageHeightMinus1(handle));
    if (r.Empty) return;

    const uint32_t size = core_.State().BytesPerPixel;
    const int64_t stride = (int64_t{widthMinus1} + 1) * size;
    const auto count = static_cast<uint32_t>(r.X2 - r.X1 + 1);
    int64_t offset = ((int64_t{r.Y1} * (widthMinus1 + 1) + r.X1) + start) * size;
    PageFetcher fetcher(core_.Machine().Expanded(), handle, buffer);
    std::vector<uint8_t> row(size_t{count} * size);
    const int32_t yRes = core_.State().YResolution();

    for (int32_t sy = r.Y1, dy = r.Y; sy <= r.Y2; ++sy, ++dy, offset += stride) {
        if (dy > yRes || dy > 0x7FFF) break;
        if (dy < 0) continue;
        // A row may run over one or more page ends; it is gathered whole, then drawn.
        const size_t pixels = fetcher.Read(offset, row.data(), row.size()) / size;
        if (pixels == 0 || r.X > 0x7FFF) continue;
        const int32_t right = std::min<int64_t>(int64_t{r.X} + int64_t(pixels) - 1, 0x7FFF);
        DrawRow(core_, static_cast<int16_t>(dy), static_cast<int16_t>(r.X),
                static_cast<int16_t>(right), std::span<const uint8_t>(row).first(pixels * size));
    }
}

void EmsSurfaces::CopyScreenToEms(int32_t start, int16_t x, int16_t y, uint16_t handle, int16_t ix1,
                                  int16_t iy1, int16_t ix2, int16_t iy2, uint16_t widthMinus1,
                                  uint16_t heightMinus1) {
    if (!RegisterImageSize(handle, widthMinus1, heightMinus1)) return;
    const ImageRect r = ClampToImage(x, y, ix1, iy1, ix2, iy2, widthMinus1, heightMinus1);
    if (r.Empty) return;

    GraphicsState& state = core_.State();
    const uint32_t size = state.BytesPerPixel;
    const int64_t stride = (int64_t{widthMinus1} + 1) * size;
    const int64_t count = r.X2 - r.X1 + 1;
    int64_t offset = ((int64_t{r.Y1} * (widthMinus1 + 1) + r.X1) + start) * size;
    const int64_t xRes = state.XResolution(), yRes = state.YResolution();
    // Only the pixels on the target are copied; the rest of the image row stays as it was.
    const int64_t first = std::max<int64_t>(0, -int64_t{r.X});
    const int64_t last = std::min<int64_t>(count - 1, xRes - 1 - r.X);
    const bool surfaceTarget = state.Target == DrawTarget::EmsSurface;
    PageWriter writer(core_, handle);
    std::vector<uint8_t> row(first <= last ? size_t(last - first + 1) * size : 0);

    for (int32_t iy = r.Y1, sy = r.Y; iy <= r.Y2; ++iy, ++sy, offset += stride) {
        if (sy >= yRes) break;
        if (sy < 0 || first > last) continue;
        ReadRow(core_, static_cast<int16_t>(sy), static_cast<int16_t>(r.X + first),
                static_cast<int16_t>(r.X + last), row);
        // Reading a surface target maps its window over physical page 0.
        if (surfaceTarget) writer.Forget();
        writer.Write(offset + first * size, row.data(), row.size());
    }
    state.CachedSurfaceWindow = UnknownBank;
    core_.BeginDraw();
}

void EmsSurfaces::CopyVirtualScreen(int16_t destinationSlot, int16_t sourceSlot) {
    const auto inRange = [](int16_t slot) { return slot >= 0 && slot < SurfaceTables::SlotCount; };
    if (!inRange(destinationSlot) || !inRange(sourceSlot)) return;
    ResetSurfaceMapCache();
    const SurfaceTables& tables = core_.State().Surfaces;
    const uint16_t source = tables.SlotHandle[size_t(sourceSlot)];
    const uint16_t destination = tables.SlotHandle[size_t(destinationSlot)];
    if (!HandleInTable(source) || !HandleInTable(destination)) return;
    const uint32_t size = core_.State().BytesPerPixel;
    const auto lastPage = [&](uint16_t handle) {
        return ((uint64_t{ImageWidthMinus1(handle)} + 1) *
                (uint64_t{ImageHeightMinus1(handle)} + 1) * size) >>
               14;
    };
    const uint64_t sourceLast = lastPage(source), destinationLast = lastPage(destination);
    auto& ems = core_.Machine().Expanded();
    if (!ems.PageFrame().Ok()) return;
    // Whole pages, the unused tail of the last one included; a page either handle does not
    // have ends the copy instead of copying what the frame happens to show.
    for (uint64_t k = 0; k <= sourceLast && k <= destinationLast && k <= LastLogicalPage; ++k) {
        if (ems.Map(0, static_cast<uint16_t>(k), source) != platform::EmsStatus::Ok) break;
        if (ems.Map(1, static_cast<uint16_t>(k), destination) != platform::EmsStatus::Ok) break;
        std::memmove(ems.PhysicalPage(1).data(), ems.PhysicalPage(0).data(), PageBytes);
    }
    ResetSurfaceMapCache();
}

// --- Growing an image in place ---

bool EmsSurfaces::GrowImage(uint16_t handle, uint16_t widthMinus1, uint16_t heightMinus1) {
    if (!HandleInTable(handle)) return false;
    const uint32_t oldW1 = ImageWidthMinus1(handle), oldH1 = ImageHeightMinus1(handle);
    const uint32_t newW1 = std::max<uint32_t>(oldW1, widthMinus1);
    const uint32_t newH1 = std::max<uint32_t>(oldH1, heightMinus1);
    if (newW1 == oldW1 && newH1 == oldH1) return true;
    auto& ems = core_.Machine().Expanded();
    const uint32_t size = core_.State().BytesPerPixel;
    if ((uint64_t{newW1} + 1) * (uint64_t{newH1} + 1) * size > AllocationBytes(ems, handle))
        return false;

    if (newW1 != oldW1) {
        // Rows move to the wider stride from the bottom up, so no row is overwritten before it
        // has moved; then the new columns of the old rows are cleared.
        const uint32_t oldStride = (oldW1 + 1) * size, newStride = (newW1 + 1) * size;
        const auto side = [&](uint64_t at) {
            return platform::EmsMoveSide{1,
                                         handle,
                                         static_cast<uint16_t>(at & PageMask),
                                         static_cast<uint16_t>(at >> 14),
                                         {}};
        };
        for (uint32_t r = oldH1; r >= 1; --r)
            ems.MoveRegion(
                {oldStride, side(uint64_t{r} * oldStride), side(uint64_t{r} * newStride)});
        std::vector<uint8_t> zeros(newStride - oldStride, 0);
        for (uint32_t r = 0; r <= oldH1; ++r)
            ems.MoveRegion({uint32_t(zeros.size()),
                            {0, 0, 0, 0, zeros},
                            side(uint64_t{r} * newStride + oldStride)});
    }
    return RegisterImageSize(handle, static_cast<uint16_t>(newW1), static_cast<uint16_t>(newH1));
}

} // namespace wenlo
