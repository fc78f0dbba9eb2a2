// The resource file the build wrote beside the program (build/bin/NORP.WKR), read into memory
// for the tests that check what the builder stores, with the program's stream types
// registered. An empty resource file when it is missing, so the caller's count check fails.
#pragma once

#include "filemanager/program_types.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace norp::testing {

// Registers every stream type of the program once; false when a registration failed.
inline bool ProgramTypesRegistered() {
    static const bool registered = RegisterAllTypes(kit::TheTypeRegistry());
    return registered;
}

inline std::unique_ptr<kit::ResourceFile> OpenBuiltResources() {
    ProgramTypesRegistered();
    std::ifstream in(std::string(BINARY_ROOT) + "/bin/NORP.WKR", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto stream = std::make_unique<kit::MemoryStream>(4096);
    stream->Write(bytes.data(), bytes.size());
    stream->Seek(0);
    return std::make_unique<kit::ResourceFile>(std::move(stream));
}

} // namespace norp::testing
