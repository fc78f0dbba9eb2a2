// The type registry: which class a stream-type id stands for, how to make an empty object of
// it, and how to load and store its fields. Streams read and write objects through it.
#pragma once

#include "kit/core/object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

namespace kit {

class TypeRegistry {
public:
    using Factory = std::function<std::unique_ptr<Object>()>;
    using LoadFunction = std::function<void(Object&, Stream&)>;
    using StoreFunction = std::function<void(const Object&, Stream&)>;

    struct Entry {
        std::uint16_t Id = 0;
        std::type_index Type = typeid(Object);
        Factory Make;
        LoadFunction Load;
        StoreFunction Store;
    };

    // Registers a class under id. The factory is called once here to learn the class of the
    // objects it makes. An empty load or store function means the object's own Load/Store.
    // Fails (false, nothing changed) for id 0, an id already registered, a factory that
    // makes nothing, or a class already registered under another id.
    bool RegisterType(std::uint16_t id, Factory factory, LoadFunction load = {},
                      StoreFunction store = {});

    // The same for a default-constructible class with its own Load and Store.
    template <class T> bool RegisterType(std::uint16_t id) {
        return RegisterType(id, [] { return std::unique_ptr<Object>(std::make_unique<T>()); });
    }

    const Entry* FindById(std::uint16_t id) const;
    const Entry* FindByType(std::type_index type) const;
    std::size_t Count() const { return byId_.size(); }

private:
    std::map<std::uint16_t, Entry> byId_;
    std::map<std::type_index, std::uint16_t> byType_;
};

// The registry streams use unless they are given another one. The program fills it once at
// start-up (its RegisterAllTypes); tests make registries of their own.
TypeRegistry& TheTypeRegistry();

} // namespace kit
