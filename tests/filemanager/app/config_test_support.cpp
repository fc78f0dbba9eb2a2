// Fakes for the configuration file's parts.
#include "config_test_support.h"

#include "kit/core/collection.h"

namespace norp::testing {

namespace {
void RegisterWindows(kit::TypeRegistry& registry) {
    registry.RegisterType<FakeWindow>(TreeWindowStreamType);
    registry.RegisterType<ForeignWindow>(ForeignWindowType);
}
} // namespace

const kit::TypeRegistry& WindowRegistry() {
    // Built on the first call; later calls return the same object, so the reference stays valid
    // between tests.
    static const kit::TypeRegistry registry = [] {
        kit::TypeRegistry r;
        RegisterWindows(r);
        return r;
    }();
    return registry;
}

void RegisterWindowsGlobally() {
    // The static initializer runs once, so repeated calls do not register the two types again.
    static const bool done = [] {
        RegisterWindows(kit::TheTypeRegistry());
        return true;
    }();
    (void)done;
}

std::vector<const kit::Object*> FakeDesktop::SaveableWindows() {
    std::vector<const kit::Object*> windows;
    // Open keeps ownership; the pointers last only as long as its windows.
    for (const auto& w : Open)
        windows.push_back(w.get());
    return windows;
}

bool FakeDesktop::RestoreWindow(std::unique_ptr<kit::Object> window) {
    auto* fake = dynamic_cast<FakeWindow*>(window.get());
    // ForeignWindow derives from FakeWindow and so passes the cast; with RejectValue left at 0, a
    // window holding 0 is refused.
    if (fake == nullptr || fake->Value == RejectValue) return false;
    Restored.push_back(fake->Value);
    return true;
}

void KeptAssociationList::Store(kit::Stream& stream) const {
    const std::uint16_t count = static_cast<std::uint16_t>(items_.size());
    stream.WriteU16(count);
    // Load refuses a count above the limit, so the limit written is never below the count: 5 items
    // under a limit of 3 would write 5.
    stream.WriteU16(std::max(limit_, count));
    stream.WriteU16(delta_);
    for (const Item& item : items_) {
        stream.WriteU16(AssociationStreamType);
        stream.WriteFixedString(item.Extension, 255);
        stream.WriteString(item.Command);
        stream.WriteU8(item.Flags);
    }
}

// Reads into locals and assigns the members last, so a failed load leaves the previous list, limit
// and delta untouched.
bool KeptAssociationList::Load(kit::Stream& stream) {
    const std::uint16_t count = stream.ReadU16();
    const std::uint16_t limit = stream.ReadU16();
    const std::uint16_t delta = stream.ReadU16();
    if (!stream.Ok()) return false;
    if (count > limit || limit > kit::MaxCollectionSize) {
        stream.Error(kit::StreamDataError, count);
        return false;
    }
    std::vector<Item> items;
    items.reserve(count);
    for (int i = 0; i < count && stream.Ok(); ++i) {
        const std::uint16_t type = stream.ReadU16();
        // A failed read leaves here, before its value could be reported as a wrong type.
        if (!stream.Ok()) break;
        if (type != AssociationStreamType) {
            stream.Error(kit::StreamGetError, type);
            break;
        }
        Item item;
        item.Extension = stream.ReadFixedString(255);
        item.Command = stream.ReadString();
        // Only bits 0 and 1 are kept: 0x07 is stored as 0x03.
        item.Flags = stream.ReadU8() & 0x03;
        items.push_back(std::move(item));
    }
    if (!stream.Ok()) return false;
    items_ = std::move(items);
    limit_ = limit;
    delta_ = delta;
    return true;
}

} // namespace norp::testing
