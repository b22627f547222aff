/*
 * Carries what the player sets in an editor panel over to the selected objects. Opening a panel
 * runs onEnable, which attaches the widget handlers once and then brings the widgets to a starting
 * value; after that a widget's event ends in a setter call on each control that the properties
 * panel reports as selected. The selection is fetched afresh for each change, so no control is
 * held between events. Setting a widget from code can raise the same event as the player's finger,
 * so the byScript flags cover the stretches in which a change must not reach the objects. The
 * rotation editor polls its stick instead.
 */
#include "game/properties/property_editors.h"

#include "engine/core/log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_input_field.h"
#include "engine/ui/ui_joystick.h"
#include "engine/ui/ui_slider.h"
#include "game/properties/properties_control.h"
#include "game/properties/properties_panel_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bb::game {

namespace {

std::vector<PropertiesControl*> selectionOf(Engine& e) {
  // A scene without a properties panel gives an empty list, so the editors' loops simply do
  // nothing there.
  PropertiesPanelController* panel = PropertiesPanelController::existing(e);
  return panel ? panel->selection() : std::vector<PropertiesControl*>{};
}

}  // namespace

const PercentPropertyInfo& percentPropertyInfo(PercentProperty p) {
  // The rows stand in the order of PercentProperty, whose value is the index: FireRate is 3 and
  // finds the fourth row. A new kind needs its row at the same place and a higher upper bound in
  // the clamp below.
  static const PercentPropertyInfo table[] = {
      {"Size", 50, 500, true, false},      {"Gravity", 0, 200, true, false},     {"Health", 50, 500, false, false},
      {"Fire rate", 0, 200, true, false},  {"Spin speed", 0, 200, false, false}, {"Bullet speed", 0, 200, true, true},
      {"Bullet size", 0, 200, true, true},
  };
  return table[std::clamp(static_cast<int>(p), 0, 6)];
}

// ---------------------------------------------------------------- percent editors

void PercentPropertiesController::declare(Fields& f) {
  f.field("property", &PercentPropertiesController::property)
      .field("scaleInput", &PercentPropertiesController::scaleInput)
      .field("reset", &PercentPropertiesController::reset)
      .field("valueSlider", &PercentPropertiesController::valueSlider)
      .field("currentValue", &PercentPropertiesController::currentValue)
      .field("maxSize", &PercentPropertiesController::maxSize)
      .field("minSize", &PercentPropertiesController::minSize);
}

// onEnable and the handlers read these copied limits, not the table, so limits set after this call
// hold. The guard is still looked up by property.
void PercentPropertiesController::useDefaultsOf(PercentProperty p) {
  property = p;
  minSize = percentPropertyInfo(p).minSize;
  maxSize = percentPropertyInfo(p).maxSize;
}

void PercentPropertiesController::subscribe() {
  // onEnable comes here at every opening; without the flag a second handler would be added and one
  // slider move would be applied twice. The flag is set even when a widget reference is empty, so
  // the references must be filled in before the first opening.
  if (subscribed_) return;
  subscribed_ = true;
  Ref<PercentPropertiesController> self(this);
  if (reset)
    reset->onClick.add([self] {
      if (self) self->resetClick();
    });
  if (valueSlider)
    valueSlider->onValueChanged.add([self](float v) {
      if (self) self->onSliderChanged(v);
    });
  if (scaleInput)
    scaleInput->onEndEdit.add([self](const std::string& t) {
      if (self) self->valueChanged(t);
    });
}

void PercentPropertiesController::onEnable() {
  subscribe();
  const bool guarded = percentPropertyInfo(property).guarded;
  // Raised before the slider is touched: an event from setValue then still updates the text
  // through onSliderChanged, but applyClicked turns back.
  if (guarded) byScript = true;
  showText(currentValue);
  if (valueSlider) {
    valueSlider->minValue = static_cast<float>(minSize);
    valueSlider->maxValue = static_cast<float>(maxSize);
    valueSlider->wholeNumbers = true;
  }
  if (guarded) {
    std::vector<PropertiesControl*> selected = selectionOf(engine());
    // None or several selected open at 100. Only the display is clamped: an object of size 30
    // reads 50 under limits of 50 to 500, and keeps its size until the player changes something.
    currentValue = selected.size() == 1 ? valueOf(*selected.front()) : 100;
    showText(std::clamp(currentValue, static_cast<float>(minSize), static_cast<float>(maxSize)));
    if (valueSlider) valueSlider->setValue(currentValue);
    byScript = false;
  } else if (valueSlider) {
    valueSlider->setValue(100);
  }
}

void PercentPropertiesController::showText(float value) {
  // Rounds to the nearest whole number: a factor read back as 149.99 percent shows 150, where the
  // cast alone would show 149.
  if (scaleInput) scaleInput->text = fmt::format("{}", static_cast<int>(std::lround(value)));
}

void PercentPropertiesController::onSliderChanged(float value) {
  currentValue = value;
  showText(std::clamp(value, static_cast<float>(minSize), static_cast<float>(maxSize)));
  applyClicked();
}

void PercentPropertiesController::valueChanged(const std::string& text) {
  int typed = 0;
  const char* end = text.data() + text.size();
  // The whole text must be one integer. "120" passes; "120%", "12.5", "+120", an empty text or a
  // number too large for int return below and change nothing.
  auto [ptr, ec] = std::from_chars(text.data(), end, typed);
  if (ec != std::errc() || ptr != end) return;
  // With limits of 50 to 500, a typed 900 becomes 500 and the field is rewritten to show it.
  currentValue = static_cast<float>(std::clamp(typed, minSize, maxSize));
  showText(currentValue);
  if (valueSlider) valueSlider->setValue(currentValue);
  // The slider's event may already have applied the value. This call covers a missing slider or
  // one that already stood there, so a setter can run twice with the same value.
  applyClicked();
}

void PercentPropertiesController::resetClick() {
  // Every range in the table includes 100, so it goes in without a clamp.
  currentValue = 100;
  if (valueSlider) valueSlider->setValue(100);
  showText(100);
  applyClicked();
}

void PercentPropertiesController::applyClicked() {
  // Slider, field and restore button all end here, so this one check holds back all three.
  if (byScript) return;
  std::vector<PropertiesControl*> selected = selectionOf(engine());
  if (selected.empty() && percentPropertyInfo(property).skipsEmpty) return;
  for (PropertiesControl* c : selected) applyTo(*c, currentValue);
}

// The counterpart of applyTo for reading: fire rate, bullet speed and bullet size come back as
// factors, 1.5 becoming 150, while applyTo hands over percent throughout. Health and spin speed
// have no reading and give 100; their rows are unguarded, so onEnable never asks for them.
float PercentPropertiesController::valueOf(PropertiesControl& c) const {
  switch (property) {
    case PercentProperty::Size:
      return c.size();
    case PercentProperty::Gravity:
      return c.gravity();
    case PercentProperty::FireRate:
      return c.bulletFireRate() * 100;
    case PercentProperty::BulletSpeed:
      return c.bulletSpeed() * 100;
    case PercentProperty::BulletSize:
      return c.bulletSize() * 100;
    case PercentProperty::Health:
    case PercentProperty::SpinSpeed:
      break;
  }
  return 100;
}

void PercentPropertiesController::applyTo(PropertiesControl& c, float value) const {
  switch (property) {
    case PercentProperty::Size:
      c.setSize(static_cast<int>(value));
      break;
    case PercentProperty::Gravity:
      c.setGravity(value);
      break;
    case PercentProperty::Health:
      c.setHealth(value);
      break;
    case PercentProperty::FireRate:
      c.setShootDuration(value);
      break;
    case PercentProperty::SpinSpeed:
      c.setSpinSpeed(value);
      break;
    case PercentProperty::BulletSpeed:
      c.setBulletSpeed(value);
      break;
    case PercentProperty::BulletSize:
      c.setBulletSize(value);
      break;
  }
}

// ---------------------------------------------------------------- colour

void ColorPropertiesController::declare(Fields& f) {
  f.field("currentColor", &ColorPropertiesController::currentColor).field("picker", &ColorPropertiesController::picker);
}

void ColorPropertiesController::subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  Ref<ColorPropertiesController> self(this);
  if (picker)
    picker->onColorChanged.add([self](Color c) {
      if (self) self->changeColor(c);
    });
}

void ColorPropertiesController::onEnable() {
  subscribe();
  byScript = true;
  std::vector<PropertiesControl*> selected = selectionOf(engine());
  currentColor = selected.size() == 1 ? selected.front()->color() : Color::white();
  // Stopped with the component when the panel closes within the second; the next opening starts again.
  Ref<ColorPropertiesController> self(this);
  // The picker takes the object's colour only when the guard ends, which overwrites whatever it
  // was moved to meanwhile. The flag drops last, so changes count only once picker and
  // currentColor agree.
  invoke(kGuardSeconds, [self] {
    if (!self) return;
    if (self->picker) self->picker->color = self->currentColor;
    self->byScript = false;
  });
}

void ColorPropertiesController::changeColor(Color target) {
  // Checked before currentColor is written; otherwise an ignored change would replace the colour
  // that the delayed call is about to show.
  if (byScript) return;
  currentColor = target;
  apply();
}

void ColorPropertiesController::apply() {
  for (PropertiesControl* c : selectionOf(engine())) c->setColor(currentColor);
}

// Goes past byScript, so it recolours even during the guard; the delayed call then finds white and
// gives that to the picker.
void ColorPropertiesController::resetColor() {
  currentColor = Color::white();
  apply();
}

void ColorPropertiesController::cancel() {
  if (PropertiesPanelController* panel = PropertiesPanelController::existing(engine())) panel->showSelectPanel();
  object().setActive(false);
}

void SetColorButton::declare(Fields& f) {
  f.field("colorPicker", &SetColorButton::colorPicker).field("color", &SetColorButton::color);
}

void SetColorButton::onStart() {
  // The button's normal colour wins; a colour set in the field counts only on an object without a
  // button.
  if (UiButton* b = getComponent<UiButton>()) color = b->normalColor;
  Ref<SetColorButton> self(this);
  if (UiButton* b = getComponent<UiButton>())
    b->onClick.add([self] {
      if (self) self->click();
    });
}

void SetColorButton::click() {
  if (!colorPicker) return;
  // Raised by hand so that the editor listening to this picker hears the swatch as if the player
  // had picked the colour. A swatch tapped during the guard is therefore ignored too.
  colorPicker->color = color;
  colorPicker->onColorChanged.raise(color);
}

// ---------------------------------------------------------------- material

void BodyMaterialPropertiesController::declare(Fields& f) {
  f.field("materialSelector", &BodyMaterialPropertiesController::materialSelector)
      .field("bodyMaterial", &BodyMaterialPropertiesController::bodyMaterial);
}

void BodyMaterialPropertiesController::subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  Ref<BodyMaterialPropertiesController> self(this);
  if (materialSelector)
    materialSelector->onValueChanged.add([self](int v) {
      if (self) self->onValueChanged(v);
    });
}

void BodyMaterialPropertiesController::onEnable() {
  subscribe();
  if (!materialSelector) return;
  std::vector<PropertiesControl*> selected = selectionOf(engine());
  // Set as a choice would be: a different entry applies it to the selection.
  materialSelector->setValue(selected.size() == 1 ? static_cast<int>(selected.front()->bodyMaterial()) : 0);
}

void BodyMaterialPropertiesController::onValueChanged(int value) {
  // The entry's index is the enum's value; the clamp keeps the cast within the three materials, an
  // index of 5 giving 2.
  bodyMaterial = static_cast<BodyMaterial>(std::clamp(value, 0, 2));
  for (PropertiesControl* c : selectionOf(engine())) c->setBodyMaterial(bodyMaterial);
}

void BodyMaterialPropertiesController::resetClicked() {
  for (PropertiesControl* c : selectionOf(engine())) c->resetMaterial();
}

// ---------------------------------------------------------------- rotation

void RotatePropertiesController::declare(Fields& f) {
  f.field("rotateJoystick", &RotatePropertiesController::rotateJoystick);
}

// atan2 gives the signed angle, counter-clockwise positive, and negative ones are moved up a turn.
// From (0, 1) to (1, 0) the cross product is -1 and the dot product 0, so -90 becomes 270. Only
// the ratio of the two counts, so the vectors need not be of unit length.
float RotatePropertiesController::calculateAngle(glm::vec2 from, glm::vec2 to) {
  const float cross = from.x * to.y - from.y * to.x;
  const float dot = from.x * to.x + from.y * to.y;
  float a = std::atan2(cross, dot) * 57.29578f;
  if (a < 0) a += 360;
  // A tiny negative angle plus 360 can round to exactly 360 in a float; this turns it into 0 and
  // keeps the range half open.
  return a >= 360 ? a - 360 : a;
}

void RotatePropertiesController::update() {
  if (!rotateJoystick) return;
  glm::vec2 d = rotateJoystick->direction();
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A stick let go leaves the objects at their last rotation. The check also keeps the division
  // below away from a zero length.
  if (len <= kPushed) return;
  d /= len;
  const float angle = calculateAngle({0, 1}, d);
  for (PropertiesControl* c : selectionOf(engine())) c->setRotation(angle);
}

}  // namespace bb::game
