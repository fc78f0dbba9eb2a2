// The viewer windows on a headless desktop: the picture window's size, scroll bars, zoom and
// refit, failed pictures, the "JPEG Errors" window, and what the text and hex windows draw.
// Screenshots of each window go to the test's output folder (VIEWER_SHOTS names it).
#include "filemanager/app/program_seams.h"
#include "filemanager/viewers/hex_viewer.h"
#include "filemanager/viewers/image_viewer.h"
#include "filemanager/viewers/jpeg_errors.h"
#include "filemanager/viewers/open_viewers.h"
#include "filemanager/viewers/text_viewer.h"
#include "jpeg_fixtures.h"
#include "kit/controls/terminal_window.h"
#include "kit/dos/dos_layer.h"
#include "kit/gfx/bmp_file.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/input/event_pump.h"
#include "platform/input/host_event.h"
#include "viewer_fixture.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace norp {
namespace {

// Opens picture, text and hex windows on a headless desktop and checks their sizes, scroll bars,
// titles, drawn pixels and failure reports. A test writes its input to the temporary drive, opens
// it by its C: path, and then reads the window's fields or takes a snapshot of the screen.
// Pictures are generated with known colour bands, so pixels can be compared exactly. Failures are
// checked through the recorded messages and file reports, along with the number of windows on the
// desktop, which must not change.
class ViewerWindows : public testing::ViewerAppFixture {
protected:
    kit::Desktop& Desk() { return *app_->GetDesktop(); }

    // Turns the wheel over a view's local point and dispatches what comes.
    void Turn(const kit::View& over, kit::Point local, int notches) {
        // The pointer is moved over the view first, so that the wheel turn arrives with the mouse
        // there. Four rounds are enough for the two injected events.
        const kit::Point p = over.MakeGlobal(local);
        pump_->Inject(platform::HostEvent::MoveTo(p.X, p.Y));
        pump_->Inject(platform::HostEvent::WheelTurn(notches));
        for (int i = 0; i < 4; ++i) {
            kit::Event e;
            app_->GetEvent(e);
            if (e.What != kit::EvNothing) app_->HandleEvent(e);
        }
    }

    // A picture file of the size: a BMP with a gradient.
    void WritePicture(const std::string& name, int width, int height) {
        // Red rises by 4 per entry while green falls by 4, so no two entries are alike: entry 1 is
        // (4, 251, 128) and entry 2 is (8, 247, 128).
        std::vector<kit::ColorEntry> palette(64);
        for (int i = 0; i < 64; ++i)
            palette[i] = {static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(255 - i * 4),
                          128, 0};
        auto bmp = kit::NewBmpWriter(width, height, palette);
        // The index grows by one every 8 pixels to the right or down and wraps at 64. Pixel (9, 0)
        // gets 1 and pixel (0, 17) gets 2.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bmp->Row(y)[x] = static_cast<std::uint8_t>((x / 8 + y / 8) % 64);
        // The contents go through a string built from both ends of the byte range, so zero bytes
        // in the picture are kept.
        const std::vector<std::uint8_t> bytes = kit::EncodeBmp(*bmp);
        Write(name, std::string(bytes.begin(), bytes.end()));
    }

    // The screen as an RGB picture, after drawing what is pending.
    platform::RgbImage Screen() {
        // Flushing draws into the application's screen, and presenting hands that to the
        // presenter, whose snapshot would otherwise be out of date.
        app_->FlushDrawing();
        app_->Gfx.Present();
        return presenter_.Snapshot();
    }
    void Shot(const std::string& name) {
        app_->FlushDrawing();
        app_->Gfx.Present();
        // Without the variable no picture is written, but the drawing is still carried out.
        if (const char* dir = std::getenv("VIEWER_SHOTS"))
            presenter_.WriteBmp(std::string(dir) + "/" + name + ".bmp");
    }
};

TEST_F(ViewerWindows, SmallPictureWindowFitsThePictureAndCannotGrow) {
    WritePicture("small.bmp", 120, 80);
    auto* window = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\SMALL.BMP"));
    ASSERT_NE(window, nullptr);
    const kit::Rect in = window->InteriorBounds(0);
    EXPECT_EQ(in.Width(), 120);
    EXPECT_EQ(in.Height(), 80);
    EXPECT_EQ(window->ImageView->Bounds(), in);
    // Growing is clamped to the picture plus frame.
    const kit::Point size = window->Size;
    // Asks for 100 pixels more each way. The window must keep its old size, because its interior
    // already equals the picture.
    window->Relocate(kit::Rect::FromSize(0, 0, size.X + 100, size.Y + 100));
    EXPECT_EQ(window->Size, size);
    EXPECT_EQ(window->ViewType, ImageViewerViewType);
    EXPECT_TRUE(window->Options & kit::OptionTileable);

    // The picture's first pixels are on the screen at the view's top-left.
    const platform::RgbImage screen = Screen();
    const kit::Rect onScreen = window->ImageView->ScreenRect();
    const kit::BitmapPalette& palette = *window->ImageView->GetBitmap()->Palette();
    // The three points lie in different bands, with indices 0, 1 and 2, so a picture drawn shifted
    // or in a single colour would fail.
    for (const kit::Point p : {kit::Point{0, 0}, kit::Point{9, 0}, kit::Point{0, 17}}) {
        const kit::ColorEntry c =
            palette.Entries()[window->ImageView->GetBitmap()->Pixel(p.X, p.Y)];
        const std::uint32_t rgb = screen.At(onScreen.Left + p.X, onScreen.Top + p.Y);
        // A snapshot pixel holds red in bits 16 to 23, green in bits 8 to 15 and blue in the
        // lowest eight. The expected colour comes from the bitmap's own palette.
        EXPECT_EQ((rgb >> 16) & 255, c.R) << p.X << "," << p.Y;
        EXPECT_EQ((rgb >> 8) & 255, c.G) << p.X << "," << p.Y;
        EXPECT_EQ(rgb & 255, c.B) << p.X << "," << p.Y;
    }
    Shot("image_small");
}

TEST_F(ViewerWindows, LargePictureScrollsAndZoomReturnsToTheUsersPlace) {
    WritePicture("big.bmp", 1500, 1200);
    auto* window = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\BIG.BMP"));
    ASSERT_NE(window, nullptr);
    kit::Point min, max;
    window->SizeRange(min, max);
    EXPECT_EQ(max, Desk().Size); // the desktop limits a picture larger than it
    EXPECT_EQ(window->Size, Desk().Size);

    // Gives the window a place, a size and a scroll position of its own, all different from the
    // zoomed state, so that the return can be told apart from a default.
    window->Relocate(kit::Rect::FromSize(20, 30, 300, 200));
    window->ImageView->ScrollImageTo(400, 500);
    const kit::Point offset = window->ImageView->Offset();
    EXPECT_EQ(offset, (kit::Point{-400, -500}));
    // The first zoom fills the desktop, and the second must bring back both the rectangle and the
    // picture's offset.
    window->Zoom();
    EXPECT_EQ(window->Bounds(), kit::Rect::FromSize(0, 0, max.X, max.Y));
    window->Zoom();
    EXPECT_EQ(window->Bounds(), kit::Rect::FromSize(20, 30, 300, 200));
    EXPECT_EQ(window->ImageView->Offset(), offset);
    Shot("image_big_scrolled");

    // A smaller screen: the message the kit sends after a mode change refits the window.
    window->Zoom();
    Desk().BoundsChanged(kit::Rect::FromSize(Desk().Origin.X, Desk().Origin.Y, 500, 300));
    // The refit is asked for by message after the desktop has its new bounds, since the window is
    // to be fitted to those.
    kit::SendViewMessage(window, kit::EvMessage, CmdRefitImage, nullptr);
    EXPECT_LE(window->Size.X, 500);
    EXPECT_LE(window->Size.Y, 300);
}

TEST_F(ViewerWindows, WheelScrollsThePictureByEightPixelsAndTheTextByLines) {
    WritePicture("tall.bmp", 200, 2000);
    auto* picture = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\TALL.BMP"));
    ASSERT_NE(picture, nullptr);
    // Two notches at 8 pixels each move the picture by 16, which shows as a Y offset of -16.
    Turn(*picture->ImageView, {10, 10}, -2); // towards the user: down
    EXPECT_EQ(picture->ImageView->Offset(), (kit::Point{0, -16}));

    std::string content;
    for (int i = 0; i < 60; ++i)
        content += "line\n";
    Write("many.txt", content);
    auto* text = static_cast<TextViewerWindow*>(OpenTextViewer("C:\\MANY.TXT"));
    ASSERT_NE(text, nullptr);
    // For text a notch is worth the bar's wheel step in lines, so the expected value is read from
    // the bar.
    Turn(*text->Viewer, {10, 10}, -1);
    EXPECT_EQ(text->Viewer->Delta.Y, text->VScrollBar->WheelStep);
}

TEST_F(ViewerWindows, SeamsOpenTheViewers) {
    ProgramSeams seams;
    // Fills the table with the viewers' functions. The calls below go through the table, as a
    // caller that doesn't know the viewers would make them.
    InstallViewerSeams(seams);
    Write("a.txt", "text");
    WritePicture("a.bmp", 30, 20);
    // Counted before the first viewer opens, because the desktop may already hold views of its
    // own.
    const int before = Desk().Count();
    seams.ViewAsText("C:\\A.TXT");
    // The window just opened is the desktop's first view, so its type tells which viewer the call
    // chose.
    EXPECT_NE(dynamic_cast<TextViewerWindow*>(Desk().First()), nullptr);
    seams.ViewAsHex("C:\\A.TXT", 4);
    EXPECT_NE(dynamic_cast<HexViewerWindow*>(Desk().First()), nullptr);
    seams.ViewAsImage("C:\\A.BMP");
    EXPECT_NE(dynamic_cast<ImageViewerWindow*>(Desk().First()), nullptr);
    // Three calls add three windows: a later viewer doesn't replace an earlier one, even for the
    // same file.
    EXPECT_EQ(Desk().Count(), before + 3);
}

TEST_F(ViewerWindows, TitlesShowHostNamesInCodePage437) {
    ProgramSeams seams;
    InstallViewerSeams(seams);
    // The name is given in UTF-8, where the two bytes C3 84 are a capital A with umlaut. Code page
    // 437 has that letter as the single byte 8E, which the titles must show.
    Write("\xC3\x84rger.txt", "text");
    WritePicture("\xE6\x97\xA5.bmp", 30, 20);
    seams.ViewAsText("C:\\\xC3\x84rger.txt");
    // The type is asserted before the title is read, so the plain cast in the next step is known
    // to be valid.
    ASSERT_NE(dynamic_cast<TextViewerWindow*>(Desk().First()), nullptr);
    EXPECT_EQ(static_cast<kit::Window*>(Desk().First())->GetTitle(), "C:\\\x8Erger.txt");
    seams.ViewAsHex("C:\\\xC3\x84rger.txt", 4);
    ASSERT_NE(dynamic_cast<HexViewerWindow*>(Desk().First()), nullptr);
    EXPECT_EQ(static_cast<kit::Window*>(Desk().First())->GetTitle(), "C:\\\x8Erger.txt");
    seams.ViewAsImage("C:\\\xE6\x97\xA5.bmp");
    ASSERT_NE(dynamic_cast<ImageViewerWindow*>(Desk().First()), nullptr);
    // This character doesn't exist in code page 437. Its three UTF-8 bytes become one question
    // mark, not three.
    EXPECT_EQ(static_cast<kit::Window*>(Desk().First())->GetTitle(), "C:\\?.bmp");
    Shot("host-name-titles");
}

TEST_F(ViewerWindows, ExtensionChoosesTheReader) {
    // None of these files exists, so the choice rests on the name alone. Upper, lower and mixed
    // case are accepted, with or without a path.
    EXPECT_NE(dynamic_cast<JpegImageView*>(MakeImageViewFor("C:\\A\\X.JPEG").get()), nullptr);
    EXPECT_NE(dynamic_cast<JpegImageView*>(MakeImageViewFor("x.jpg").get()), nullptr);
    EXPECT_NE(dynamic_cast<kit::PcxView*>(MakeImageViewFor("C:\\PIC.Pcx").get()), nullptr);
    // An extension that is neither JPEG nor PCX must give neither of those two readers.
    auto gif = MakeImageViewFor("C:\\X.GIF");
    EXPECT_EQ(dynamic_cast<JpegImageView*>(gif.get()), nullptr);
    EXPECT_EQ(dynamic_cast<kit::PcxView*>(gif.get()), nullptr);
}

TEST_F(ViewerWindows, FailedPicturesGiveTheKitsMessageAndNoWindow) {
    // The GIF name leads to a reader that can't use these bytes, while the second file reaches the
    // JPEG reader and fails there. Both must end in the same message.
    Write("x.gif", "GIF89a not a bitmap");
    Write("bad.jpg", "not a jpeg at all");
    const int before = Desk().Count();
    EXPECT_EQ(OpenImageViewer("C:\\X.GIF"), nullptr);
    EXPECT_EQ(OpenImageViewer("C:\\BAD.JPG"), nullptr);
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Id, 158);
    EXPECT_EQ(Messages[1].Id, 158);
    // A JPEG the library gives up on: the fatal box, then the kit's message.
    Write("broken.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x03\x00\x00", 8));
    EXPECT_EQ(OpenImageViewer("C:\\BROKEN.JPG"), nullptr);
    // This one failure adds two messages, so the count goes from 2 to 4, and their order matters:
    // the decoder's text comes first.
    ASSERT_EQ(Messages.size(), 4u);
    EXPECT_EQ(Messages[2].Text, "A Fatal Error occured while decompressing ");
    EXPECT_EQ(Messages[3].Id, 158);
    // A missing file: the open failure is reported, nothing more.
    EXPECT_EQ(OpenImageViewer("C:\\NONE.BMP"), nullptr);
    EXPECT_EQ(Messages.size(), 4u);
    // A single report over the whole test also shows that the damaged files before it were not
    // reported as file errors.
    EXPECT_EQ(FileReports.size(), 1u);
    EXPECT_EQ(Desk().Count(), before);
}

// A picture whose read fails part way (a damaged diskette's chain, a failing disk) is reported
// as a read error of the file, as the hex viewer reports it, and opens no window.
TEST_F(ViewerWindows, APictureWhoseReadFailsIsReportedAsAReadError) {
    for (const char* name : {"P.BMP", "P.PCX", "P.JPG"}) {
        SCOPED_TRACE(name);
        // The file holds BMP data under each of the three names. The extension still picks the
        // reader, and the read error has to be what gets reported.
        WritePicture(name, 64, 64);
        // Drops the rule of the previous name, so that only the current file has a failing read.
        drives_.Faults().ClearRules();
        platform::dos::FaultRule rule;
        rule.op = platform::dos::FaultOp::Read;
        rule.pattern = std::string("C:\\") + name;
        rule.error = 31;
        rule.after = 40;
        drives_.Faults().AddRule(rule);
        // Both records are emptied per name, since the checks below expect exactly one file report
        // for each.
        Messages.clear();
        FileReports.clear();
        const int before = Desk().Count();
        EXPECT_EQ(OpenImageViewer(std::string("C:\\") + name), nullptr);
        ASSERT_EQ(FileReports.size(), 1u);
        // The injected error number must come through unchanged, together with the read operation
        // and the full C: path.
        EXPECT_EQ(FileReports[0].Code, 31);
        EXPECT_EQ(FileReports[0].Op, FileOp::Read);
        EXPECT_EQ(FileReports[0].Name, std::string("C:\\") + name);
        // Message boxes are allowed besides the report, but none may come up without text.
        for (const testing::Shown& shown : Messages)
            EXPECT_FALSE(shown.Text.empty()) << shown.Id;
        EXPECT_EQ(Desk().Count(), before);
    }
    // The rule for the last name is still in force after the loop and is removed before tear-down.
    drives_.Faults().ClearRules();
}

TEST_F(ViewerWindows, JpegDecodeShowsItsMessagesWindowWhileItRuns) {
    testing::ScratchDir dir;
    const testing::Bytes jpeg = testing::MakeJpeg(dir, 200, 150, false, "-progressive");
    ASSERT_FALSE(jpeg.empty());
    // Keeps the first two thirds of a valid progressive JPEG. The header survives, so the size is
    // known, but the data ends early and the decoder has something to warn about.
    const testing::Bytes cut(jpeg.begin(),
                             jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
    Write("cut.jpg", std::string(cut.begin(), cut.end()));
    std::vector<std::string> seen;
    // What the window was while the decode ran (it is gone afterwards).
    std::string title;
    std::uint16_t flags = 0;
    std::size_t linesShown = 0;
    // The observer runs during the decode, the one time the messages window can be examined. It
    // copies the title, flags and line count into locals, because the window itself can't be used
    // later.
    JpegMessageObserver = [&](std::string_view line) {
        seen.emplace_back(line);
        // The window is looked up afresh for each line and skipped if there is none, so the locals
        // keep the last state seen.
        if (kit::TerminalWindow* window = JpegErrorWindow()) {
            title = window->GetTitle();
            flags = window->Flags;
            linesShown = window->Terminal->Lines().size();
        }
    };
    auto* window = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\CUT.JPG"));
    // The observer refers to locals of this test and has to be removed before they go. It is done
    // ahead of the assertion, which may leave the test early.
    JpegMessageObserver = nullptr;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(title, JpegErrorTitle);
    // While the decode runs, the window must offer no way to close it.
    EXPECT_FALSE(flags & kit::WindowClose);
    EXPECT_GT(linesShown, 0u);
    EXPECT_EQ(JpegErrorWindow(), nullptr); // closed when the decode ended
    bool warned = false;
    for (const std::string& line : seen)
        warned = warned || line == "Premature end of JPEG file";
    EXPECT_TRUE(warned);
    // A warning isn't a failure: the picture opens at its full size although part of its data was
    // cut off.
    EXPECT_EQ(window->ImageView->ImageSize(), (kit::Point{200, 150}));
    Shot("image_jpeg");
}

TEST_F(ViewerWindows, TextWindowDrawsItsLines) {
    Write("readme.txt", "First line\r\n\tTabbed\r\nThird\r\n");
    auto* window = static_cast<TextViewerWindow*>(OpenTextViewer("C:\\README.TXT"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Flags, TextViewerFlags);
    TextViewer& viewer = *window->Viewer;
    // Each line break ends a line, and the last one doesn't start a fourth.
    ASSERT_EQ(viewer.Lines().size(), 3u);
    // The second row starts with blanks: its first glyph pixels come only after the tab.
    const platform::RgbImage screen = Screen();
    const kit::Rect r = viewer.ScreenRect();
    const int h = viewer.GetFont().Height();
    const int cw = viewer.GetFont().CharWidth('0');
    // Tells whether a text row has ink between two pixel positions counted from the view's left
    // edge. The background is sampled in the same row, close to the right edge, so the lines
    // tested must be short enough to leave that spot empty.
    auto inked = [&](int row, int fromX, int toX) {
        const std::uint32_t face = screen.At(r.Left + r.Width() - 2, r.Top + row * h + 1);
        for (int y = r.Top + row * h; y < r.Top + (row + 1) * h; ++y)
            for (int x = r.Left + fromX; x < r.Left + toX; ++x)
                if (screen.At(x, y) != face) return true;
        return false;
    };
    EXPECT_TRUE(inked(0, 0, cw));          // "F"
    EXPECT_FALSE(inked(1, 0, 8 * cw));     // the tab's blanks
    // A tab at the start of a line advances to column 8, so the "T" falls in the ninth cell, from
    // 8 * cw to 9 * cw.
    EXPECT_TRUE(inked(1, 8 * cw, 9 * cw)); // "T"
    // The text fills rows 0 to 2, so row 4 must be plain background across the whole width.
    EXPECT_FALSE(inked(4, 0, r.Width()));  // below the text
    Shot("text_viewer");
}

TEST_F(ViewerWindows, TextBarsCountCharactersAndLines) {
    std::string content;
    // Each line is over 100 characters long, to give the horizontal bar a range as well.
    for (int i = 0; i < 40; ++i)
        content += "line " + std::to_string(i) + std::string(100, '-') + "\n";
    Write("long.txt", content);
    auto* window = static_cast<TextViewerWindow*>(OpenTextViewer("C:\\LONG.TXT"));
    ASSERT_NE(window, nullptr);
    TextViewer& viewer = *window->Viewer;
    ASSERT_NE(window->HScrollBar, nullptr);
    ASSERT_NE(window->VScrollBar, nullptr);
    EXPECT_EQ(viewer.HScrollBar, window->HScrollBar);
    const int cw = viewer.GetFont().CharWidth('0');
    const int lh = viewer.GetFont().Height();
    // One pixel is taken off each dimension before dividing, and partly visible cells don't count.
    // A view 320 pixels wide with 8-pixel characters has 319 / 8 = 39 columns.
    const int columns = (viewer.Size.X - 1) / cw, rows = (viewer.Size.Y - 1) / lh;
    EXPECT_EQ(window->HScrollBar->Max, viewer.Limit.X - columns);
    // The maximum is the highest first line that still fills the view: with 20 rows it would be 41
    // - 20 = 21.
    EXPECT_EQ(window->VScrollBar->Max, 41 - rows); // 40 lines and one more
    // A page is one row less than the view shows, so one line stays visible as a point of
    // reference.
    EXPECT_EQ(window->VScrollBar->PageStep, rows - 1);
    // Moving the bar scrolls the text: line 10 is drawn in the top row.
    window->VScrollBar->SetValue(10);
    EXPECT_EQ(viewer.Delta.Y, 10);
    // The bars are independent: this one changes the column and is checked on X alone.
    window->HScrollBar->SetValue(5);
    EXPECT_EQ(viewer.Delta.X, 5);
    Shot("text_viewer_scrolled");
}

TEST_F(ViewerWindows, PictureWiderThanTheInteriorGetsOnlyTheHorizontalBar) {
    // Wider than the largest interior by a pixel, and low enough to leave room for the bar.
    kit::Window probe(kit::Rect::FromSize(0, 0, Desk().Size.X, Desk().Size.Y), "", 0, 0);
    const kit::Rect largest = probe.InteriorBounds(0);
    WritePicture("wide.bmp", largest.Width() + 1, 100);
    auto* window = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\WIDE.BMP"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.X, Desk().Size.X);
    // One pixel too many in width calls for the horizontal bar. The bar takes some height, but 100
    // rows still fit, so it must not bring up the vertical one.
    EXPECT_TRUE(window->HScrollBar->Visible());
    EXPECT_FALSE(window->VScrollBar->Visible());
    // The range equals the excess of one pixel, and the bar's end shifts the picture by just that.
    EXPECT_EQ(window->HScrollBar->Max, 1);
    window->HScrollBar->SetValue(1);
    EXPECT_EQ(window->ImageView->Offset(), (kit::Point{-1, 0}));
    Shot("image_wide");

    // A picture that fits exactly shows no bars at all.
    WritePicture("fit.bmp", 200, 150);
    auto* fit = static_cast<ImageViewerWindow*>(OpenImageViewer("C:\\FIT.BMP"));
    ASSERT_NE(fit, nullptr);
    EXPECT_FALSE(fit->HScrollBar->Visible());
    EXPECT_FALSE(fit->VScrollBar->Visible());
}

TEST_F(ViewerWindows, HexWindowIsNeverWiderThanARow) {
    std::string bytes;
    // The values run from 0 to 255 and then start again, so each byte value appears in the dump.
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<char>(i));
    Write("data.bin", bytes);
    auto* window = static_cast<HexViewerWindow*>(OpenHexViewer("C:\\DATA.BIN"));
    ASSERT_NE(window, nullptr);
    // At 16 bytes a row, 300 bytes fill 18 rows and leave 12 bytes for a nineteenth.
    EXPECT_EQ(window->Viewer->RowCount(), 19);
    kit::Point min, max;
    window->SizeRange(min, max);
    const int cw = window->Viewer->GetFont().CharWidth('0');
    // The limit follows from the font: 72 character cells less one pixel, plus the scroll bar,
    // both frame borders and 4 pixels. With 8-pixel characters the cells come to 575.
    EXPECT_EQ(max.X, kit::ScrollBarSize + 72 * cw - 1 + 2 * kit::FrameBorderWidths[0] + 4);
    // Asks for far more width than a row needs, and the window must stop at its limit.
    window->Relocate(kit::Rect::FromSize(0, 0, 2000, 300));
    EXPECT_EQ(window->Size.X, max.X);
    EXPECT_EQ(window->ColorTable(), kit::WindowColorTable(1));
    Shot("hex_viewer");
}

} // namespace
} // namespace norp
