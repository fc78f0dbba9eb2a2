// Shared set-up of the dialog tests: a drive map over temporary directories with the kit's
// DOS layer on it, a headless application that may play a script, and a message-box hook
// that records what would have been shown.
#pragma once

#include "kit/dialogs/dialog.h"
#include "kit/dialogs/message_box.h"
#include "kit/dos/dos_layer.h"
#include "kit/views/application.h"
#include "kit/views/desktop.h"
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/testing/scoped_drive_map.h"
#include "platform/input/event_pump.h"
#include "platform/input/script.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

struct ShownMessage {
    std::uint16_t Id = 0;
    std::string Text; // formatted
};

class DialogFixture : public ::testing::Test {
protected:
    // C: holds Work with three files, two palettes and Deep\x.wkp; D: is labelled SRC; A: is
    // a diskette drive without a diskette.
    explicit DialogFixture(std::string map = "C:=%T/c;D:[label=SRC]=%T/d;A:[1440]=%T/a.img")
        : drives_(std::move(map)) {}

    void SetUp() override {
        ASSERT_TRUE(drives_.Ok()) << drives_.Error();
        drives_.MakeHostDir("c/Work/Deep");
        drives_.WriteHostFile("c/Work/a.txt", "a");
        drives_.WriteHostFile("c/Work/b.TXT", "b");
        drives_.WriteHostFile("c/Work/pal.wkp", "p");
        drives_.WriteHostFile("c/Work/other.wkp", "o");
        drives_.WriteHostFile("c/Work/Deep/x.wkp", "x");
        drives_.WriteHostFile("d/only.txt", "d");
        DriveFactory = nullptr;
        InitDosLayer();
        savedHook_ = MessageBoxHook();
        MessageBoxHook() = [this](MessageRef message, std::span<const FormatParam> params,
                                  std::uint16_t, std::uint16_t) {
            Messages.push_back({message.Id, FormatText(message.Resolve(), params)});
            return Cmd::Ok;
        };
    }
    void TearDown() override {
        ModalDialogHook() = nullptr;
        MessageBoxHook() = savedHook_;
        app_.reset();
        pump_.reset();
        DoneDosLayer();
        DriveFactory = nullptr;
    }

    // The application, playing the script (none: no input).
    Application& StartApp(const std::string& script = {}) {
        platform::InputOptions options;
        if (!script.empty()) options.script = platform::ParseScript(script, "test").script;
        pump_ = std::make_unique<platform::EventPump>(clock_, presenter_, options);
        app_ = std::make_unique<Application>(*pump_);
        app_->Init();
        return *app_;
    }

    platform::dos::ScopedDriveMap drives_;
    std::vector<ShownMessage> Messages;

private:
    MessageBoxFunction savedHook_;
    platform::Clock clock_{platform::TimeSource::Virtual};
    platform::HeadlessPresenter presenter_;
    std::unique_ptr<platform::EventPump> pump_;
    std::unique_ptr<Application> app_;
};

} // namespace kit::testing
