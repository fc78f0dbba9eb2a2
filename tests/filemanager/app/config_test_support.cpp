// Fakes for the configuration file's parts.
#include "config_test_support.h"

namespace norp::testing {

namespace {
// Both registries below are filled here, so they agree on which id stands for which class.
void RegisterWindows(kit::TypeRegistry& registry) {
    registry.RegisterType<FakeWindow>(TreeWindowStreamType);
    registry.RegisterType<ForeignWindow>(ForeignWindowType);
}
} // namespace

const kit::TypeRegistry& WindowRegistry() {
    static const kit::TypeRegistry registry = [] {
        kit::TypeRegistry r;
        RegisterWindows(r);
        return r;
    }();
    return registry;
}

void RegisterWindowsGlobally() {
    // The static's initializer runs once per process, so repeated calls do not register the same
    // ids again.
    static const bool done = [] {
        RegisterWindows(kit::TheTypeRegistry());
        return true;
    }();
    (void)done;
}

std::vector<const kit::Object*> FakeDesktop::SaveableWindows() {
    std::vector<const kit::Object*> windows;
    for (const auto& w : Open)
        windows.push_back(w.get());
    return windows;
}

bool FakeDesktop::RestoreWindow(std::unique_ptr<kit::Object> window) {
    auto* fake = dynamic_cast<FakeWindow*>(window.get());
    // ForeignWindow passes the cast because it derives from FakeWindow. RejectValue starts at 0,
    // so a window holding 0 is refused unless a test changes it.
    if (fake == nullptr || fake->Value == RejectValue) return false;
    Restored.push_back(fake->Value);
    return true;
}

} // namespace norp::testing
