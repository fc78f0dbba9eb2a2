// The type registry: stream-type ids, factories, loaders and storers.
#include "kit/core/type_registry.h"

namespace kit {

// Ties each stream-type id to one class with its factory, loader and storer, and finds that entry
// by id or by class. The entries live in byId_, while byType_ holds just the id for a class, so a
// lookup by class goes through both maps.
bool TypeRegistry::RegisterType(std::uint16_t id, Factory factory, LoadFunction load,
                                StoreFunction store) {
    if (id == 0 || !factory || byId_.count(id) != 0) return false;
    std::unique_ptr<Object> sample = factory();
    if (!sample) return false;
    const Object& ref = *sample;
    // Through a reference, typeid gives the class of the object the factory made, not Object.
    std::type_index type(typeid(ref));
    if (byType_.count(type) != 0) return false;
    Entry entry;
    entry.Id = id;
    entry.Type = type;
    entry.Make = std::move(factory);
    entry.Load = load ? std::move(load) : LoadFunction([](Object& o, Stream& s) { o.Load(s); });
    entry.Store =
        store ? std::move(store) : StoreFunction([](const Object& o, Stream& s) { o.Store(s); });
    // Both maps change only after the checks have passed, which keeps them in step.
    byId_.emplace(id, std::move(entry));
    byType_.emplace(type, id);
    return true;
}

const TypeRegistry::Entry* TypeRegistry::FindById(std::uint16_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

const TypeRegistry::Entry* TypeRegistry::FindByType(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : FindById(it->second);
}

TypeRegistry& TheTypeRegistry() {
    static TypeRegistry registry;
    return registry;
}

} // namespace kit
