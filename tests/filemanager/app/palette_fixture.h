// Set-up shared by the palette and screen-dump tests: a drive map over temporary directories
// with the kit's DOS layer on it, a headless application, and scripted message boxes.
#pragma once

#include "app_test_support.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace norp::testing {

// Gives a test a running application over a temporary C: drive. SetUp builds from the bottom up:
// drive map, DOS layer, event pump, then the application on that pump; TearDown takes them down in
// reverse. Tests write and read files by host path through the same map that the application sees
// as C:, and what it tells the user is collected in boxes.
class AppOnDrives : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here leaves the pump and the application null, which the resets in TearDown
        // accept.
        ASSERT_TRUE(drives.Ok()) << drives.Error();
        drives.MakeHostDir("c/prog");
        kit::DriveFactory = nullptr;
        kit::InitDosLayer();
        pump_ = std::make_unique<platform::EventPump>(clock_, presenter_, platform::InputOptions{});
        app_ = std::make_unique<kit::Application>(*pump_);
        app_->Init();
    }
    void TearDown() override {
        app_.reset();
        pump_.reset();
        kit::DoneDosLayer();
        kit::DriveFactory = nullptr;
    }

    kit::Application& App() { return *app_; }
    bool WriteFile(const std::string& relative, std::string_view bytes) {
        return drives.WriteHostFile(relative, bytes);
    }
    std::vector<std::uint8_t> ReadFile(const std::string& relative) const {
        // A file that cannot be opened gives an empty vector, so check the size before indexing.
        std::ifstream in(drives.Host(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    platform::dos::ScopedDriveMap drives{"C:=%T/c"};
    ScriptedMessageBoxes boxes;

private:
    platform::Clock clock_{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter_;
    std::unique_ptr<platform::EventPump> pump_;
    std::unique_ptr<kit::Application> app_;
};

} // namespace norp::testing
