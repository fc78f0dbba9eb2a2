// Fuzzes the tree window's stored form as the configuration file holds it: any bytes read as
// a saved window over a small temporary drive (a stored tree of any shape, links, settings),
// then its validity check and its stored form written again. Nothing may crash, loop without
// end or read out of bounds; a refused window is simply not kept.
#include "filemanager/app/stream_types.h"
#include "filemanager/fsmodel/dos_drive.h"
#include "filemanager/program_types.h"
#include "filemanager/windows/tree_window.h"
#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"
#include "kit/dos/drive.h"
#include "platform/dos/testing/scoped_drive_map.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

struct Drives {
    platform::dos::ScopedDriveMap map{"C:=%T/c"};
    Drives() {
        for (const char* d : {"c/a/x", "c/a/y", "c/b", "c/only"})
            map.MakeHostDir(d);
        kit::DriveFactory = norp::NewDosDrive;
        kit::InitDosLayer();
        norp::RegisterAllTypes(kit::TheTypeRegistry());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Drives drives;
    kit::MemoryStream in(std::span<const std::uint8_t>(data, size));
    std::unique_ptr<norp::TreeWindow> window = in.ReadObjectAs<norp::TreeWindow>();
    if (window && in.Ok()) {
        window->Validate(0);
        kit::MemoryStream out;
        out.WriteObject(window.get());
    }
    return 0;
}
