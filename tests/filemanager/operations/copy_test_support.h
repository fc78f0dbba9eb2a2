// Test support for the file operations: temporary drives with the model's drive records, a
// scripted file-error hook, a progress record that logs its phases and can cancel, and host
// file helpers.
#pragma once

#include "filemanager/fsmodel/directory_node.h"
#include "filemanager/fsmodel/progress_record.h"
#include "filemanager/operations/file_operation.h"
#include "kit/views/event.h"
#include "tests/filemanager/fsmodel/fsmodel_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norp::testing {

class CopyTestBase : public ::testing::Test {
public:
    explicit CopyTestBase(std::string_view map = "C:=%T/c;D:=%T/d") : drives(map) {}
    void SetUp() override;
    void TearDown() override;

    // The node of a directory ("SRC/SUB") below a drive's root, read level by level.
    DirectoryNode* Node(char drive, std::string_view path);
    // Every file of a node's directory, tagged (names in order).
    std::unique_ptr<FileItemList> Files(DirectoryNode& dir);
    std::string Content(std::string_view relative) const;
    std::uint8_t Attributes(const std::string& dosPath) const;
    std::uint32_t Time(const std::string& dosPath) const;
    // Names (host) of a host directory's entries, sorted.
    std::vector<std::string> HostNames(std::string_view relative) const;
    // Entries ending in .TMP in a host directory.
    int TempFiles(std::string_view relative) const;
    void Fault(platform::dos::FaultOp op, std::string pattern, platform::dos::Err error,
               std::uint64_t after = 0, unsigned times = 1);
    // Every busy count of the nodes read and of the drives is back to 0.
    void ExpectIdle();

    ModelDrives drives;
    ScriptedFileErrors errors;
    NoticeRecorder notices;
    std::unique_ptr<DirectoryNode> roots[26];
    ProgressRecord progress;
    std::vector<std::uint8_t> phases;           // progress calls in order
    std::function<bool(std::uint8_t)> cancelAt; // answers a call; nil: never cancel
};

std::string Pattern(std::size_t size, char seed);

// Scripted drag input: each step is a mouse event (or an idle round) with the shift byte
// held at that time; the last step is the release.
struct Step {
    std::uint16_t what;
    kit::Point where;
    std::uint8_t shift = 0;
};

class ScriptedDrag : public DragInput {
public:
    ScriptedDrag(std::vector<Step> steps, std::uint8_t startShift, kit::Point start)
        : steps_(std::move(steps)), shift_(startShift), where_(start) {}
    bool Next(kit::Event& e) override {
        const Step s = steps_[next_++];
        shift_ = s.shift;
        e = {};
        e.What = s.what;
        if (s.what != kit::EvNothing) {
            e.Where = s.where;
            where_ = s.where;
        }
        return next_ < steps_.size();
    }
    std::uint8_t ShiftState() override { return shift_; }
    kit::Point MousePosition() override { return where_; }
    void Idle() override { ++idles; }
    void ShowCursor(std::optional<std::uint8_t> state) override {
        cursors.push_back(state ? CursorDragBase + *state : 0);
    }
    std::vector<int> cursors;
    int idles = 0;

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::uint8_t shift_;
    kit::Point where_;
};

} // namespace norp::testing
