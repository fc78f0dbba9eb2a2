/*
 * Runs the five registration calls as one && chain, so their written order is the registration
 * order and the first false skips the rest.
 */
#include "filemanager/program_types.h"

#include "filemanager/app/stream_types.h"
#include "filemanager/fsmodel/path_validator.h"
#include "filemanager/windows/search_window.h"
#include "filemanager/windows/tree_window.h"

namespace norp {

bool RegisterAllTypes(kit::TypeRegistry& registry) {
    return RegisterKitTypes(registry) && RegisterTreeTypes(registry) &&
           RegisterAppTypes(registry) && RegisterPathValidatorType(registry) &&
           RegisterSearchTypes(registry);
}

} // namespace norp
