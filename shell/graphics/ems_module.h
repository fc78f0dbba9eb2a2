// EmsModule: the shell's access to expanded memory. Detection, allocation in 16 KB pages,
// release, page mapping, counts and version, block moves, saving and loading an allocation to
// and from a file, and images in expanded memory: screen areas captured and drawn back, strips
// of frames, rotated and zoomed drawing. Manager failures that cannot be survived print their
// text on the current screen and end the program.
#pragma once

#include "platform/ems/ems.h"
#include "shell/graphics/ems_surfaces.h"
#include "shell/graphics/graphics_core.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace wenlo {

class EmsModule {
public:
    static constexpr std::string_view CriticalErrorText = "EMM:Critical Error";
    static constexpr std::string_view OutOfMemoryText = "Error:Out of expanded memory";
    // The exit code of a program ended by an expanded-memory failure.
    static constexpr uint8_t FatalExitCode = 1;

    explicit EmsModule(GraphicsCore& core) : core_(core), surfaces_(core) {}

    EmsSurfaces& Surfaces() { return surfaces_; }

    // -1 when a manager is installed and one page can be allocated, else 0.
    int16_t EmsPresent();
    // A handle of bytes / 16384 + 1 pages, its registered size 2x2; 0 when the manager has
    // not enough free pages or handles. Ends the program when it has not that many in all.
    uint16_t EmsAllocate(int32_t bytes);
    void EmsFree(uint16_t handle);
    // Frees every allocation whose registered size is other than 1x1.
    void FreeAllEmsImages();
    // Logical page of the handle into physical page 0-3 of the page frame.
    void MapEmsPage(uint16_t handle, int16_t physicalPage, int16_t logicalPage);
    uint16_t EmsPageFrame();
    int16_t EmsTotalPages();
    int16_t EmsFreePages();
    int16_t EmsMappablePageCount();
    // The mappable physical address array: per entry 16-bit segment, 16-bit physical page,
    // little-endian; as many whole entries as `out` holds.
    void GetEmsMappableArray(std::span<uint8_t> out);
    // The version as a number: 40h gives 4, 32h gives 3.2.
    float EmsVersion();

    // Moves length bytes from the start of one allocation to the start of another, or into
    // conventional memory; a move the manager refuses moves nothing.
    void CopyEmsToEms(uint16_t sourceHandle, uint16_t destinationHandle, int32_t length);
    void CopyEmsToMemory(uint16_t handle, std::span<uint8_t> destination, int32_t length);
    // Writes length bytes of the allocation from emsOffset into the file at byte filePosition
    // (the file is created when missing, and cut off after the last byte written).
    void SaveEmsToFile(std::string_view file, uint16_t handle, int32_t filePosition,
                       int32_t emsOffset, int32_t length);
    // Reads length bytes of the file from filePosition into the allocation at emsOffset. The
    // file is opened read-only: a missing file is not created and nothing is read.
    void LoadEmsFromFile(std::string_view file, uint16_t handle, int32_t filePosition,
                         int32_t emsOffset, int32_t length);

    // Captures the screen rectangle (0, 0)-(|width - 1|, |height - 1|).
    void CreateEmsImage(int16_t width, int16_t height, uint16_t handle);
    // Captures the screen rectangle of size |x1 - x2| + 1 by |y1 - y2| + 1 whose top-left is
    // (x1, y1) and registers that size.
    void GetEmsImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle);
    // Captures a screen rectangle into the handle's image at (imageX, imageY). The image grows
    // to hold it, every pixel already there keeping its place; nothing happens when the grown
    // image would not fit in the allocation.
    void GetEmsImageAt(int16_t imageX, int16_t imageY, uint16_t handle, int16_t x1, int16_t y1,
                       int16_t x2, int16_t y2);
    // Draws the whole registered image with its top-left at (x, y).
    void PutEmsImage(int16_t x, int16_t y, uint16_t handle);
    void PutEmsImagePart(int16_t x, int16_t y, uint16_t handle, int16_t sx1, int16_t sy1,
                         int16_t sx2, int16_t sy2);
    // Frame f of a strip of images of the registered size, stored one after another.
    void GetEmsFrame(int16_t x, int16_t y, uint16_t handle, int16_t frame);
    void PutEmsFrame(int16_t x, int16_t y, uint16_t handle, int16_t frame);
    // The image turned by angle degrees (counter-clockwise on the screen) and scaled, centred
    // on (x, y).
    void RotateEmsImage(int16_t x, int16_t y, int16_t angle, float scale, uint16_t handle);
    // The image's own rectangle at (x, y) filled with a rotated view zoomed by scale.
    void ZoomRotateEmsImage(int16_t x, int16_t y, int16_t angle, float scale, uint16_t handle);

private:
    [[noreturn]] void Fatal(std::string_view text);
    void Check(platform::EmsStatus status);
    int64_t FrameStart(uint16_t handle, int16_t frame) const;
    void Transfer(bool save, std::string_view file, uint16_t handle, int32_t filePosition,
                  int32_t emsOffset, int32_t length);

    GraphicsCore& core_;
    EmsSurfaces surfaces_;
};

} // namespace wenlo
