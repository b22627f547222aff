/*
 * Adds the interface's component types to the global class registry in one chained call.
 */
#include "engine/ui/ui_classes.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"

namespace bb {

// Only types named in this chain are registered here, so a new component needs both its include
// above and an add() call below.
void registerUiClasses() {
  ClassRegistry::global()
      .add<RectTransform>()
      .add<UiCanvas>()
      .add<UiCanvasGroup>()
      .add<UiImage>()
      .add<UiText>()
      .add<UiButton>()
      .add<UiSlider>()
      .add<UiInputField>()
      .add<UiDropdown>()
      .add<UiScrollView>()
      .add<UiColorPicker>()
      .add<UiJoystick>();
}

}  // namespace bb
