// ProgressRecord: what a running file operation shares with the model: the callback that
// shows progress and answers whether the user cancelled, the two text lines, and the "All"
// answers given so far.
#pragma once

#include "platform/dos/file_services.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace norp {

// Phases passed to the progress callback.
constexpr std::uint8_t ProgressStart = 1;  // before reading a file: FromText, ToText
constexpr std::uint8_t ProgressCopy = 2;   // before writing a file: FromText, ToText
constexpr std::uint8_t ProgressDelete = 3; // before deleting an entry: FromText
constexpr std::uint8_t ProgressFormat = 4; // a formatter stage

struct ProgressRecord {
    // (phase, owner) -> true when the user cancelled.
    std::function<bool(std::uint8_t phase, void* owner)> Callback;
    void* Owner = nullptr;
    std::string FromText; // the file being read, copied or deleted
    std::string ToText;   // the target
    std::string Caption1;
    std::string Caption2;
    bool ReplaceAll = false;
    bool ReplaceProtectedAll = false;
    bool DeleteProtectedAll = false;
    bool DeleteSubdirsAll = false;
    std::int32_t Current = 0;
    std::int32_t Total = 0;
    std::uint8_t FormatStage = 0;
    // The files this operation made: they are never replaced without asking, even after All
    // (two sources whose names differ only in case would otherwise overwrite each other).
    std::unordered_set<platform::dos::HostId, platform::dos::HostIdHash> CreatedFiles;
    // Made files whose identity is read only when a question needs it, by their paths.
    std::vector<std::string> CreatedPaths;
};

// Calls the record's callback with its owner; true = cancelled. No callback: false.
bool CallProgress(std::uint8_t phase, ProgressRecord& record);

} // namespace norp
