// The registration of the kit's classes and of the application layer's own.
#include "filemanager/app/stream_types.h"

#include "filemanager/app/associations.h"
#include "filemanager/app/hint_status_bar.h"
#include "filemanager/app/kit_subclasses.h"
#include "filemanager/app/palette_dialog.h"
#include "filemanager/app/picture_view.h"
#include "kit/controls/control_types.h"
#include "kit/core/core_types.h"
#include "kit/core/type_registry.h"
#include "kit/dialogs/dialog_types.h"
#include "kit/gfx/gfx_types.h"
#include "kit/menus/menu_types.h"
#include "kit/views/view_types.h"

namespace norp {

bool RegisterFileOpTypes(kit::TypeRegistry& registry) {
    return registry.RegisterType<HintStatusBar>(StreamType::HintStatusBar) &&
           registry.RegisterType<PropertiesDialog>(StreamType::PropertiesDialog) &&
           registry.RegisterType<CapabilityCheckBoxes>(StreamType::CapabilityCheckBoxes);
}

bool RegisterKitTypes(kit::TypeRegistry& registry) {
    // The kit's groups, in the kit's order.
    if (!kit::RegisterCoreTypes(registry)) return false;
    if (!kit::RegisterBitmapBundleType(registry)) return false;
    if (!kit::RegisterViewTypes(registry)) return false;
    if (!kit::RegisterMenuTypes(registry)) return false;
    if (!kit::RegisterControlTypes(registry)) return false;
    if (!kit::RegisterDialogTypes(registry)) return false;
    // Should the kit's dialog group leave its dialog class (10) out, it is registered here.
    if (registry.FindById(kit::TypeId::Dialog) == nullptr &&
        !registry.RegisterType<kit::Dialog>(kit::TypeId::Dialog))
        return false;
    if (!kit::RegisterFileDialogTypes(registry)) return false;
    if (!kit::RegisterMouseDialogTypes(registry)) return false;
    if (!kit::RegisterVideoModeDialogTypes(registry)) return false;
    if (!kit::RegisterGraphicsTypes(registry)) return false;
    if (!kit::RegisterDateTimeValidatorTypes(registry)) return false;
    // The picture view the splash and the about boxes show their bitmaps with.
    return RegisterPictureViewType(registry);
}

bool RegisterAppTypes(kit::TypeRegistry& registry) {
    return registry.RegisterType<PaletteDialog>(StreamType::PaletteDialog) &&
           RegisterFileOpTypes(registry) && RegisterAssociationTypes(registry);
}

} // namespace norp
