// Opening the viewer windows on the desktop.
#include "filemanager/viewers/open_viewers.h"

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "filemanager/app/program_seams.h"
#include "filemanager/viewers/hex_viewer.h"
#include "filemanager/viewers/image_viewer.h"
#include "filemanager/viewers/text_viewer.h"
#include "filemanager/viewers/viewer_common.h"
#include "kit/core/string_list.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"

#include <algorithm>
#include <memory>

namespace norp {

namespace {

// A window with room for the viewer's columns and rows of the fixed font.
kit::Rect ViewerBounds(const kit::Application& app) {
    const kit::Font& font = app.ResolveFont(ViewerFontRef());
    const int border = kit::FrameBorderWidths[kit::DefaultFrameStyle];
    const int width = ViewerColumns * font.CharWidth('0') + 2 * border + kit::ScrollBarSize + 4;
    const int height =
        ViewerRows * font.Height() + kit::TitleBarHeight + 2 * border + kit::ScrollBarSize + 2;
    // A fixed font wider than the screen was made for would put the first columns off the
    // screen: the window is never larger than the desktop.
    kit::Point limit{width, height};
    if (const kit::Desktop* desktop = app.GetDesktop()) limit = desktop->Size;
    return kit::Rect::FromSize(0, 0, std::min(width, limit.X), std::min(height, limit.Y));
}

kit::View* AddCentred(kit::Application& app, std::unique_ptr<kit::Window> window) {
    window->Options |= kit::OptionCentred;
    return app.AddWindowToDesktop(std::move(window));
}

} // namespace

kit::View* OpenTextViewer(std::string_view dosPath) {
    kit::Application* app = kit::TheApplication();
    if (app == nullptr) return nullptr;
    return AddCentred(*app, std::make_unique<TextViewerWindow>(ViewerBounds(*app), dosPath));
}

kit::View* OpenHexViewer(std::string_view dosPath, std::int64_t knownSize) {
    kit::Application* app = kit::TheApplication();
    if (app == nullptr) return nullptr;
    return AddCentred(*app,
                      std::make_unique<HexViewerWindow>(ViewerBounds(*app), dosPath, knownSize));
}

kit::View* OpenImageViewer(std::string_view dosPath) {
    kit::Application* app = kit::TheApplication();
    if (app == nullptr || app->GetDesktop() == nullptr) return nullptr;
    auto window = std::make_unique<ImageViewerWindow>(dosPath);
    // A picture that could not be read. A failed read of the file is reported as the hex
    // viewer and copy report it; the picture's own faults get the kit's message for their
    // status (157, 158), and a status without a text of its own the invalid-picture one.
    if (window->ImageView != nullptr && !window->Validate(0)) {
        const int status = window->ImageView->ImageStatus();
        const kit::Stream* stream = window->ImageStream.get();
        const bool readFailed =
            stream != nullptr && stream->Status == kit::StreamError && stream->ErrorInfo != 0;
        const std::int16_t readError =
            readFailed ? static_cast<std::int16_t>(stream->ErrorInfo) : std::int16_t{0};
        window.reset();
        if (readFailed) {
            ReportFileError(readError, FileOp::Read, dosPath, FileButtons::Ok);
            return nullptr;
        }
        std::uint16_t id = static_cast<std::uint16_t>(kit::BitmapMessageId(status));
        if (kit::TheStringList().Get(id).empty())
            id = static_cast<std::uint16_t>(kit::BitmapMessageId(kit::BitmapInvalid));
        ShowMessage(MessageText::ById(id), {}, MessageOption::Error | MessageOption::Ok);
        return nullptr;
    }
    kit::View* view = app->AddWindowToDesktop(std::move(window));
    if (view == nullptr) return nullptr;
    // The window asked for more than any picture needs; now that it has its picture and its
    // owner, it takes the picture's size (plus frame and bars) and is centred again.
    view->Relocate(view->Bounds());
    const kit::Point desk = app->GetDesktop()->Size;
    view->MoveTo((desk.X - view->Size.X) / 2, (desk.Y - view->Size.Y) / 2);
    return view;
}

void InstallViewerSeams(ProgramSeams& seams) {
    seams.ViewAsText = [](const std::string& path) { OpenTextViewer(path); };
    seams.ViewAsHex = [](const std::string& path, std::int64_t size) { OpenHexViewer(path, size); };
    seams.ViewAsImage = [](const std::string& path) { OpenImageViewer(path); };
}

} // namespace norp
