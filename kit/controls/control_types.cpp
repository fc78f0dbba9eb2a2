// Registration of the controls' and validators' stream types.
#include "kit/controls/control_types.h"

#include "kit/controls/button.h"
#include "kit/controls/cluster.h"
#include "kit/controls/input_line.h"
#include "kit/controls/list_viewer.h"
#include "kit/controls/scroll_bar.h"
#include "kit/controls/static_text.h"
#include "kit/controls/validator.h"
#include "kit/core/type_registry.h"

namespace kit {

// Enters the controls and validators in a type registry under their stream ids, so that stored
// views can be read back as objects. Each registration call stands to the left of &&, so it runs
// even after an earlier one failed, and the result is true only if all succeeded. Date and time
// validators form a separate group with a function of their own.
bool RegisterControlTypes(TypeRegistry& registry) {
    bool ok = true;
    ok = registry.RegisterType<StaticText>(TypeId::StaticText) && ok;
    ok = registry.RegisterType<Label>(TypeId::Label) && ok;
    ok = registry.RegisterType<FormattedText>(TypeId::FormattedText) && ok;
    ok = registry.RegisterType<Button>(TypeId::Button) && ok;
    ok = registry.RegisterType<BitmapButton>(TypeId::BitmapButton) && ok;
    ok = registry.RegisterType<InputLine>(TypeId::InputLine) && ok;
    ok = registry.RegisterType<HistoryButton>(TypeId::HistoryButton) && ok;
    ok = registry.RegisterType<CheckBoxes>(TypeId::CheckBoxes) && ok;
    ok = registry.RegisterType<RadioButtons>(TypeId::RadioButtons) && ok;
    ok = registry.RegisterType<ListViewer>(TypeId::ListViewer) && ok;
    ok = registry.RegisterType<ListBox>(TypeId::ListBox) && ok;
    ok = registry.RegisterType<Scroller>(TypeId::Scroller) && ok;
    ok = registry.RegisterType<BoxFrame>(TypeId::BoxFrame) && ok;
    ok = registry.RegisterType<PictureValidator>(TypeId::PictureValidator) && ok;
    ok = registry.RegisterType<FilterValidator>(TypeId::FilterValidator) && ok;
    return ok;
}

// The second call also stands before && ok, so a failed date validator does not keep the time
// validator from being registered.
bool RegisterDateTimeValidatorTypes(TypeRegistry& registry) {
    bool ok = registry.RegisterType<DateValidator>(TypeId::DateValidator);
    return registry.RegisterType<TimeValidator>(TypeId::TimeValidator) && ok;
}

} // namespace kit
