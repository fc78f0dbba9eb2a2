// Shared set-up of the viewer tests: C: over a temporary directory, the program's message
// boxes and file-error reports recorded instead of shown.
#pragma once

#include "filemanager/app/file_error.h"
#include "filemanager/app/message_box.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norp::testing {

// Gives viewer tests a C: drive in a temporary directory and records the program's message boxes
// and file errors. SetUp puts recording functions into two global hooks and keeps the previous
// ones, which TearDown puts back. A test writes files, runs a viewer, then reads Messages and
// FileReports, which grow until the test clears them.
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
    // C: is the "c" directory, the same one Write puts its files in.
    ViewerFixture() : drives_("C:=%T/c") {}

    void SetUp() override {
        ASSERT_TRUE(drives_.Ok()) << drives_.Error();
        savedBox_ = MessageBoxInRectHook;
        MessageBoxInRectHook =
            [this](const MessageText& message, std::span<const kit::FormatParam> params,
                   std::uint16_t options, std::uint16_t, const MessageBounds&) -> std::uint16_t {
            // Formatted at once, because params is only a view of the caller's values.
            Messages.push_back({message.Id, kit::FormatText(message.Format(), params), options});
            // Answering Ok lets the calling code go on without a user.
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
        // The hooks capture this, so they must not outlive the fixture.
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

} // namespace norp::testing
