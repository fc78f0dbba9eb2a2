// Registration of the core's stream types: Collection (100), StringCollection and StringList.
#pragma once

namespace kit {

class TypeRegistry;

// The first of the kit's groups: collections and string collections, and the string list.
// False when one of the ids was registered already.
bool RegisterCoreTypes(TypeRegistry& registry);

} // namespace kit
