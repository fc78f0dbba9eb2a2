// Capturing the screen into a BMP file.
#include "filemanager/app/screen_dump.h"

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/program_seams.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/bmp_file.h"
#include "kit/gfx/cp437_text.h"
#include "kit/views/application.h"

#include <algorithm>
#include <cstring>

namespace norp {

CaptureResult SaveScreenAsBitmap(kit::Application& app, std::string_view fileName, kit::Rect rect) {
    std::string path;
    kit::NormalizePath(fileName, kit::PathLongAll, path);
    kit::ClearDosError();
    if (path.empty()) path = std::string(fileName);

    // What is marked for drawing is drawn first, so the picture is what the user sees.
    app.FlushDrawing();
    const std::vector<kit::ColorEntry> palette = app.Gfx.Palettes().CaptureEntries();
    const kit::Rect screen = app.Gfx.ScreenClip();
    rect = rect.Empty() ? screen : rect.Intersect(screen);
    if (rect.Empty()) return CaptureResult::NoMemory;
    std::unique_ptr<kit::BmpBitmap> image = kit::NewBmpWriter(rect.Width(), rect.Height(), palette);
    if (!image) return CaptureResult::NoMemory;

    // The mouse pointer is drawn over the presented frame only, never into the screen's
    // pixels, so the copy holds none.
    const kit::Screen& pixels = app.Gfx.TheScreen();
    for (int y = 0; y < rect.Height(); ++y)
        std::memcpy(image->Row(y),
                    pixels.Pixels() + static_cast<std::size_t>(rect.Top + y) * pixels.Stride() +
                        rect.Left,
                    static_cast<std::size_t>(rect.Width()));

    const std::uint16_t answer =
        ShowMessage(MessageText::Of("Save captured image to %s?"), {kit::Utf8ToCp437(path)},
                    MessageOption::Confirmation | MessageOption::Yes | MessageOption::No);
    if (answer != EndCommand::Yes) return CaptureResult::Declined;
    const int status = kit::SaveBitmapFile(*image, path);
    if (status == 0) return CaptureResult::Written;
    ReportFileError(status > 0 ? static_cast<std::int16_t>(status) : FileErrorCode::Unknown,
                    FileOp::Write, path, FileButtons::Ok);
    return CaptureResult::WriteFailed;
}

void DumpScreen() {
    if (kit::Application* app = kit::TheApplication())
        SaveScreenAsBitmap(*app, kit::ProgramDirectory() + std::string(ScreenDumpName));
}

void InstallScreenDumpSeams(ProgramSeams& seams) {
    seams.DumpScreen = DumpScreen;
}

} // namespace norp
