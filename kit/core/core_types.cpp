// Registration of the core's stream types.
#include "kit/core/core_types.h"

#include "kit/core/collection.h"
#include "kit/core/string_collection.h"
#include "kit/core/string_list.h"
#include "kit/core/type_ids.h"
#include "kit/core/type_registry.h"

namespace kit {

// Registers the core classes under their type ids; each call stands before "&& ok", so a failed
// registration does not stop the later ones from being tried.
bool RegisterCoreTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType<Collection>(TypeId::Collection);
    ok = registry.RegisterType<StringCollection>(TypeId::StringCollection) && ok;
    ok = registry.RegisterType<StringList>(TypeId::StringList) && ok;
    return ok;
}

} // namespace kit
