// Fuzzes the configuration reader: any bytes as a configuration file, read as at start-up
// (the fixed part, then the saved windows, the trash position and the history block). A
// damaged file must only ever keep defaults and report itself.
#include "filemanager/app/associations.h"
#include "filemanager/app/config_file.h"
#include "kit/core/history.h"
#include "kit/core/memory_stream.h"
#include "kit/core/type_registry.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

class Host : public norp::ConfigHost {
public:
    std::uint16_t VideoMode() override { return 0x12; }
    norp::MouseSensitivity Mouse() override { return {}; }
    std::int16_t MouseAccelerationProfile() override { return -1; }
    void SetMouse(const norp::MouseSensitivity&) override {}
    void SelectMouseAccelerationProfile(std::int16_t) override {}
    void SetCountryDateFormat(std::uint16_t) override {}
    norp::StoredSystemColors SystemColors() override { return {}; }
    void SetSystemColors(const norp::StoredSystemColors&) override {}
    std::string ColorScheme() override { return {}; }
    void SetColorScheme(std::string_view) override {}
};

// Stands for a saved window: a length-prefixed text as its stored form.
class Window : public kit::Object {
public:
    std::string Title;
    void Load(kit::Stream& s) override { Title = s.ReadString(); }
    void Store(kit::Stream& s) const override { s.WriteString(Title); }
};

class Desktop : public norp::DesktopPart {
public:
    std::vector<const kit::Object*> SaveableWindows() override { return {}; }
    norp::TrashPosition TrashIconPosition() override { return {}; }
    bool RestoreWindow(std::unique_ptr<kit::Object> window) override { return window != nullptr; }
    void MoveTrashIcon(const norp::TrashPosition&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kit::TypeRegistry types = [] {
        kit::TypeRegistry r;
        r.RegisterType<Window>(norp::TreeWindowStreamType);
        return r;
    }();
    kit::InitHistory();
    kit::MemoryStream in(std::span<const std::uint8_t>(data, size));
    in.SetTypeRegistry(&types);
    norp::ProgramSettings settings;
    Host host;
    // The program's association list, as it reads and writes it.
    norp::InitAssociations();
    norp::AssociationConfigPart associations;
    Desktop desktop;
    norp::ReadConfig(in, settings, host, associations);
    norp::ReadDesktopPart(in, desktop);

    // What was taken must write back.
    kit::MemoryStream out;
    norp::WriteConfig(out, settings, host, associations);
    if (!out.Ok()) __builtin_trap();
    norp::DoneAssociations();
    kit::DoneHistory();
    return 0;
}
