// Fuzzes the resource reader: any bytes as a resource file, every entry read back, with the
// core's stream types registered. A damaged file must only ever give an error status.
#include "kit/core/core_types.h"
#include "kit/core/history.h"
#include "kit/core/memory_stream.h"
#include "kit/core/resource_file.h"
#include "kit/core/type_registry.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kit::TypeRegistry types = [] {
        kit::TypeRegistry r;
        kit::RegisterCoreTypes(r);
        return r;
    }();
    std::span<const std::uint8_t> bytes(data, size);

    auto stream = std::make_unique<kit::MemoryStream>(bytes);
    stream->SetTypeRegistry(&types);
    kit::ResourceFile file(std::move(stream));
    for (int i = 0; i < file.Count(); ++i) {
        file.GetStream().ClearError();
        file.ReadResource(file.KeyAt(i));
    }

    // The same bytes as one stored object, and as a history block.
    kit::MemoryStream objects(bytes);
    objects.SetTypeRegistry(&types);
    while (objects.Ok() && objects.Remaining() > 0)
        objects.ReadObject();
    kit::MemoryStream history(bytes);
    kit::ReadHistoryList(history);
    return 0;
}
