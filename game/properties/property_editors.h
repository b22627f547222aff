#pragma once
// The property editors: panels the properties panel opens from its select panel, each changing
// one property of every selected object through the properties controls. Every change is applied
// at once and stays when the editor closes.
//
// Seven share one design (PercentPropertiesController): a number field, a slider and a restore
// button, values in percent. They differ in their limits, in what they show when opened and in
// what they call (PercentProperty). Those with a guard show the only selected object's value when
// opened (100 for several) without applying it; health and spin speed have none, so opening them
// applies 100 when the slider stood elsewhere. Colour, material and rotation are their own.
#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "game/body/body_material.h"

#include <glm/vec2.hpp>

#include <string>

namespace bb {
class UiColorPicker;
class UiButton;
class UiDropdown;
class UiInputField;
class UiJoystick;
class UiSlider;
}  // namespace bb

namespace bb::game {

class PropertiesControl;

enum class PercentProperty { Size = 0, Gravity, Health, FireRate, SpinSpeed, BulletSpeed, BulletSize };

struct PercentPropertyInfo {
  const char* title;  // what the player reads over the editor
  int minSize;
  int maxSize;
  bool guarded;     // shows the selected value when opened, applying nothing
  bool skipsEmpty;  // applies nothing to an empty selection
};
const PercentPropertyInfo& percentPropertyInfo(PercentProperty p);

class PercentPropertiesController : public Component {
  BB_COMPONENT(PercentPropertiesController)
 public:
  PercentProperty property = PercentProperty::Size;
  Ref<UiInputField> scaleInput;
  Ref<UiButton> reset;
  Ref<UiSlider> valueSlider;
  bool byScript = false;
  float currentValue = 100;
  int maxSize = 500;
  int minSize = 50;

  static void declare(Fields& f);
  // The limits of the property's kind (the scene may set others afterwards).
  void useDefaultsOf(PercentProperty p);

  void onEnable() override;  // the set-up, each time the panel opens

  void valueChanged(const std::string& text);  // the number field, when an edit ends
  void onSliderChanged(float value);
  void resetClick();
  void applyClicked();

  // The value the editor opens at for the one selected object.
  float valueOf(PropertiesControl& c) const;
  void applyTo(PropertiesControl& c, float value) const;

 private:
  void showText(float value);
  // Handlers are added on the first opening, before its set-up runs.
  void subscribe();
  bool subscribed_ = false;
};

// The colour editor: a colour picker (Dear ImGui's) with preset swatches. Picker changes in the
// first second after opening are ignored, so that a finger still on the screen from the opening
// tap does not recolour anything.
class ColorPropertiesController : public Component {
  BB_COMPONENT(ColorPropertiesController)
 public:
  Color currentColor = Color::white();
  bool byScript = false;
  Ref<UiColorPicker> picker;
  static constexpr float kGuardSeconds = 1;

  static void declare(Fields& f);
  void onEnable() override;

  void changeColor(Color target);
  void apply();
  void resetColor();
  void cancel();  // back to the select panel; the colour stays

 private:
  void subscribe();
  bool subscribed_ = false;
};

// A preset swatch: its own button colour, given to the picker, which reports it back.
class SetColorButton : public Component {
  BB_COMPONENT(SetColorButton)
 public:
  Ref<UiColorPicker> colorPicker;
  Color color = Color::white();

  static void declare(Fields& f);
  void onStart() override;
  void click();
};

// The material editor: a drop-down of the three materials, in BodyMaterial's order.
class BodyMaterialPropertiesController : public Component {
  BB_COMPONENT(BodyMaterialPropertiesController)
 public:
  Ref<UiDropdown> materialSelector;
  BodyMaterial bodyMaterial = BodyMaterial::Human;

  static void declare(Fields& f);
  void onEnable() override;

  void onValueChanged(int value);
  void resetClicked();

 private:
  void subscribe();
  bool subscribed_ = false;
};

// The rotation editor: the stick's direction, pushed past half way, is the absolute rotation of
// every selected object (up 0, left 90, down 180, right 270).
class RotatePropertiesController : public Component {
  BB_COMPONENT(RotatePropertiesController)
 public:
  Ref<UiJoystick> rotateJoystick;
  static constexpr float kPushed = 0.5f;

  static void declare(Fields& f);
  void update() override;

  // The rotation about z that turns `from` onto `to`, in degrees, 0 <= angle < 360.
  static float calculateAngle(glm::vec2 from, glm::vec2 to);
};

}  // namespace bb::game
