// RegisterAllTypes: every class the resource file and the configuration file hold, made known
// to the streams. Each folder registers its own classes; this runs them in the program's order.
#pragma once

namespace kit {
class TypeRegistry;
}

namespace norp {

// The kit's groups in the kit's order, then the program's: the tree window group, the
// application layer's classes, the path validator and the search group. False when any
// registration failed (an id registered twice); the registry then holds what went in before.
bool RegisterAllTypes(kit::TypeRegistry& registry);

} // namespace norp
