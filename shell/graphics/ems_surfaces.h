// EmsSurfaces: images kept in expanded memory. Registered image sizes per EMS handle, virtual
// screens that become the drawing target, row-by-row copies between the target and EMS images
// across 16 KB pages, whole-surface copies, and triangles textured from an EMS image.
#pragma once

#include "shell/graphics/graphics_core.h"

#include <cstdint>
#include <span>

namespace wenlo {

// The operations work on the library's one state record (its tables and caches), so any
// number of these may be made over one GraphicsCore; they hold nothing of their own.
class EmsSurfaces {
public:
    // The conventional-memory buffer CopyEmsToScreen fetches one whole EMS page into.
    static constexpr uint32_t RowBufferBytes = 16384;

    explicit EmsSurfaces(GraphicsCore& core) : core_(core) {}

    // Registered width - 1 and height - 1 of the image held by a handle; 0 for handles never
    // registered and for handles beyond the table.
    uint16_t ImageWidthMinus1(uint16_t handle) const;
    uint16_t ImageHeightMinus1(uint16_t handle) const;
    // True when the handle has a place in the size table.
    static bool HandleInTable(uint16_t handle) { return handle < SurfaceTables::HandleCount; }

    // Forgets every cached EMS mapping, so the next use maps its pages again.
    void ResetSurfaceMapCache();

    // The EMS image becomes the drawing target of every primitive. Nothing changes when the
    // EMS driver gives no page frame, or when the handle's allocation cannot hold width x
    // height pixels (or the size is not 1..32767 with a row of at most 65535 bytes).
    void SetEmsDrawTarget(uint16_t handle, int16_t width, int16_t height);
    // SetEmsDrawTarget with the slot's handle and that handle's registered size.
    void SelectVirtualScreen(int16_t slot);
    // Slot := handle, registered size := (widthMinus1, heightMinus1), then the surface becomes
    // the target. Slots beyond 0-254 and handles beyond 0-127 are refused.
    void CreateVirtualScreen(uint16_t handle, int16_t widthMinus1, int16_t heightMinus1,
                             int16_t slot);

    // Draws the image rectangle (sx1, sy1)-(sx2, sy2) of the handle's image (registered size)
    // with its top-left at (x, y), through DrawRow (clip rectangle, TransparentColour and
    // AlphaLevel of the target). `start` pixels are added to the image offset (frame strips).
    // Each EMS page is moved into `buffer` (at least RowBufferBytes long) once.
    void CopyEmsToScreen(std::span<uint8_t> buffer, int32_t start, int16_t x, int16_t y,
                         uint16_t handle, int16_t sx1, int16_t sy1, int16_t sx2, int16_t sy2);
    // Registers (widthMinus1, heightMinus1) for the handle, then copies the target's pixels at
    // (x, y) into the image rectangle (ix1, iy1)-(ix2, iy2). Pixels off the target leave the
    // image unchanged; each EMS page is mapped into physical page 0 once.
    void CopyScreenToEms(int32_t start, int16_t x, int16_t y, uint16_t handle, int16_t ix1,
                         int16_t iy1, int16_t ix2, int16_t iy2, uint16_t widthMinus1,
                         uint16_t heightMinus1);
    // Copies the source virtual screen's pages over the destination's.
    void CopyVirtualScreen(int16_t destinationSlot, int16_t sourceSlot);

    // Fills the triangle with texels of the handle's image, vertex k showing texel (tuk, tvk);
    // an affine mapper in 16.16 fixed point, drawn into the target within the clip rectangle.
    void DrawTexturedTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                              int16_t y3, int16_t tu1, int16_t tv1, int16_t tu2, int16_t tv2,
                              int16_t tu3, int16_t tv3, uint16_t handle);

    // Sets a registered size outright (false for handles beyond the table).
    bool RegisterImageSize(uint16_t handle, uint16_t widthMinus1, uint16_t heightMinus1);
    // Grows the handle's image to at least (widthMinus1, heightMinus1), moving its rows apart
    // when the width grows so that every pixel keeps its place. False, with nothing changed,
    // when the grown image would not fit in the handle's allocation.
    bool GrowImage(uint16_t handle, uint16_t widthMinus1, uint16_t heightMinus1);

private:
    GraphicsCore& core_;
};

} // namespace wenlo
