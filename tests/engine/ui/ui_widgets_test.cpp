/*
 * Plays a text field and a colour picker through injected touches, text and keys, and checks the
 * field's text filter directly. The played tests add the widget under the shared canvas and run at
 * least one frame before touching it. They then inject input, run more frames so that the widget
 * takes it in, and compare its state with what its listeners collected.
 */
#include "engine/ui/ui_color_picker.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_input_field.h"
#include "ui_test_support.h"

namespace bb {
namespace {

using TextFields = test::UiWorld;

TEST_F(TextFields, ATapEditsTypedTextIsFilteredAndEnterEndsTheEdit) {
  SceneObject& o = ui::element(*canvas, "Mass", {0, 0}, {960, 540}, {400, 80});
  auto& field = o.addComponent<UiInputField>();
  field.contentType = InputContentType::IntegerNumber;
  field.placeholder = "mass";
  std::vector<std::string> changes, ends;
  field.onValueChanged.add([&](const std::string& s) { changes.push_back(s); });
  field.onEndEdit.add([&](const std::string& s) { ends.push_back(s); });
  frame();
  tap({960, 540});
  frame();
  ASSERT_TRUE(field.isEditing());
  EXPECT_TRUE(ui.wantsKeyboard());
  // The letter is dropped and the leading minus kept, so "-12a3" comes out as "-123".
  input.injectText("-12a3");
  frame(2);
  EXPECT_EQ(field.text, "-123");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), "-123");
  EXPECT_TRUE(ends.empty());
  input.injectText("4-");
  frame(2);
  EXPECT_EQ(field.text, "-1234");  // a minus sign only leads

  input.injectKey(SDLK_RETURN, true);
  input.injectKey(SDLK_RETURN, false);
  frame(4);
  EXPECT_FALSE(field.isEditing());
  EXPECT_FALSE(ui.wantsKeyboard());
  // Exactly one entry: the end is reported once, although four frames ran after the key.
  EXPECT_EQ(ends, (std::vector<std::string>{"-1234"}));
  input.injectText("99");  // not editing: goes nowhere
  frame(2);
  EXPECT_EQ(field.text, "-1234");
}

TEST_F(TextFields, TappingElsewhereEndsTheEditAndACoveredFieldIsNotEdited) {
  SceneObject& o = ui::element(*canvas, "Name", {0, 0}, {960, 540}, {400, 80});
  auto& field = o.addComponent<UiInputField>();
  field.characterLimit = 5;
  int ends = 0;
  field.onEndEdit.add([&](const std::string&) { ++ends; });
  // A button drawn over the field's left part.
  int clicks = 0;
  // The button covers x 770 to 830 and the field 760 to 1160, so a touch at 800 lies on both while
  // the later one at 1000 lies on the field alone.
  button(*canvas, "Clear", {800, 540}, {60, 60}, &clicks);
  frame();
  tap({800, 540});
  frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(field.isEditing());  // the touch was the button's alone

  tap({1000, 540});
  frame();
  ASSERT_TRUE(field.isEditing());
  input.injectText("abcdefgh");
  frame(2);
  EXPECT_EQ(field.text, "abcde");
  tap({200, 200});
  frame(2);
  EXPECT_FALSE(field.isEditing());
  EXPECT_EQ(ends, 1);
}

TEST(TextFieldFilter, ContentTypesKeepOnlyWhatParses) {
  struct Case {
    const char* in;
    InputContentType type;
    // Counted in bytes, and 0 means no limit: with 3, the first two-byte character fits and a
    // second would need 4, so one is kept.
    int limit;
    const char* out;
  };
  const Case cases[] = {
      {"12a3", InputContentType::IntegerNumber, 0, "123"},
      {"-4-2", InputContentType::IntegerNumber, 0, "-42"},
      {"3.14.15", InputContentType::DecimalNumber, 0, "3.1415"},
      {"2,5", InputContentType::DecimalNumber, 0, "2.5"},
      {"1.5", InputContentType::IntegerNumber, 0, "15"},
      {"hello world", InputContentType::Standard, 5, "hello"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", InputContentType::Standard, 3, "\xc3\xa9"},  // never half a character
  };
  for (const Case& c : cases) EXPECT_EQ(UiInputField::sanitize(c.in, c.type, c.limit), c.out) << c.in;
}

using ColorPickers = test::UiWorld;

TEST_F(ColorPickers, TouchingTheSquarePicksAColourAndReportsIt) {
  SceneObject& o = ui::element(*canvas, "Tint", {0, 0}, {960, 540}, {520, 640});
  auto& picker = o.addComponent<UiColorPicker>();
  std::vector<Color> seen;
  picker.onColorChanged.add([&](Color c) { seen.push_back(c); });
  frame(2);
  // Read only after two frames have run, since the tap positions below are worked out from it.
  const UiRect sq = picker.pickerSquare();
  ASSERT_GT(sq.width(), 100);
  // Top right of the square: full saturation and value at hue 0.
  tap(sq.max - glm::vec2(2, 2));
  frame();
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(picker.color.r, 1, 0.02);
  EXPECT_LT(picker.color.g, 0.05);
  EXPECT_LT(picker.color.b, 0.05);
  EXPECT_EQ(seen.back(), picker.color);
  // Bottom of the square is black whatever the hue.
  tap({sq.center().x, sq.min.y + 2});
  frame();
  EXPECT_LT(picker.color.r + picker.color.g + picker.color.b, 0.1);

  picker.interactable = false;
  // The last pick left the colour near black, so this tap on the red corner would change it if the
  // picker still listened; an unchanged count shows the touch was ignored.
  const std::size_t before = seen.size();
  tap(sq.max - glm::vec2(2, 2));
  frame();
  EXPECT_EQ(seen.size(), before);
}

}  // namespace
}  // namespace bb
