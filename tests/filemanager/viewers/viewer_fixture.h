// Shared set-up of the viewer tests: C: over a temporary directory, the program's message
// boxes and file-error reports recorded instead of shown.
#pragma once

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace norp::testing {

// Gives viewer tests a private drive C: and turns message boxes and file-error reports into
// records a test can count and read. Set-up puts two recording functions into the global hooks,
// and each answers Ok at once so that no test waits for a user; tear-down puts the saved hooks
// back. The second fixture builds on the first and adds the DOS layer, an event pump and a running
// application, which it takes down in the opposite order. Tests write files to the drive, open
// viewers, and then look at the records or the screen.
struct Shown {
    std::uint16_t Id = 0;
    std::string Text; // formatted
    std::uint16_t Options = 0;
};

struct FileReport {
    std::int16_t Code;
    std::uint16_t Op;
    std::string Name;
};

class ViewerFixture : public ::testing::Test {
protected:
    ViewerFixture() : drives_("C:=%T/c") {}

    void SetUp() override {
        ASSERT_TRUE(drives_.Ok()) << drives_.Error();
        savedBox_ = MessageBoxInRectHook;
        // The recorder captures this fixture, so it must not stay in the hook after the test. It
        // stores the text with its parameters filled in, which lets tests compare what a user
        // would read.
        MessageBoxInRectHook =
            [this](const MessageText& message, std::span<const kit::FormatParam> params,
                   std::uint16_t options, std::uint16_t, const MessageBounds&) -> std::uint16_t {
            Messages.push_back({message.Id, kit::FormatText(message.Format(), params), options});
            return EndCommand::Ok;
        };
        savedFileError_ = FileErrorHook;
        FileErrorHook = [this](std::int16_t code, std::uint16_t op, std::string_view name,
                               std::uint16_t) -> std::uint8_t {
            FileReports.push_back({code, op, std::string(name)});
            return FileAnswer::Ok;
        };
    }
    void TearDown() override {
        MessageBoxInRectHook = savedBox_;
        FileErrorHook = savedFileError_;
    }

    void Write(const std::string& name, const std::string& content) {
        ASSERT_TRUE(drives_.WriteHostFile("c/" + name, content));
    }

    platform::dos::ScopedDriveMap drives_;
    std::vector<Shown> Messages;
    std::vector<FileReport> FileReports;

private:
    MessageBoxBuilder savedBox_;
    FileErrorFunction savedFileError_;
};

// The viewer set-up with a running application on a headless screen in virtual time.
class ViewerAppFixture : public ViewerFixture {
protected:
    void SetUp() override {
        // The drive and the recording hooks come first, so whatever the DOS layer and the
        // application do from here on already meets them.
        ViewerFixture::SetUp();
        kit::InitDosLayer();
        pump_ = std::make_unique<platform::EventPump>(clock_, presenter_);
        app_ = std::make_unique<kit::Application>(*pump_);
        // Set before Init, so that the application starts in this mode.
        app_->Gfx.VideoMode = 0x101; // 640 x 480 in 256 colours: pictures keep their colours
        app_->Init();
    }
    void TearDown() override {
        // The application works on the pump, so it goes first, and the DOS layer ends after both.
        app_.reset();
        pump_.reset();
        kit::DoneDosLayer();
        ViewerFixture::TearDown();
    }

    platform::Clock clock_{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter_;
    std::unique_ptr<platform::EventPump> pump_;
    std::unique_ptr<kit::Application> app_;
};

} // namespace norp::testing
