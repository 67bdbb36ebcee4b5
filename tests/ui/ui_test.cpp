/*
 * Builds small UI scenes in a real World, then checks where rectangles land and which object a
 * finger reaches. Placement tests read the computed rectangles straight after the setters, with no
 * frame run. Pointer tests go the long way: a finger event is given to the input system, a frame
 * passes it on to the UI, and button listeners add their name to a shared list that the test
 * compares. Coordinates are in screen units with the origin at the bottom left and y going up.
 */
#include <gtest/gtest.h>

#include "engine/input/input_system.hpp"
#include "engine/input/register_input.hpp"
#include "engine/render/register_render.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/register_ui.hpp"
#include "engine/ui/text_label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {
namespace {

// Records the presses its object gets.
class PointerProbe final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Test.PointerProbe";
  void OnPointerDown() override { ++downs; }
  int downs = 0;
};

// Compares with a tolerance, since the sides come out of float arithmetic. The checks don't stop
// the test, so a misplaced rectangle reports each wrong side, labelled with `what`.
void ExpectRect(const Rect& r, Rect expected, const char* what) {
  EXPECT_NEAR(r.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(r.width, expected.width, 1e-3f) << what;
  EXPECT_NEAR(r.height, expected.height, 1e-3f) << what;
}

// The world owns the systems and objects; `input` and `ui` merely point into it. The world is a
// member, so every test starts with an empty scene and an empty click list.
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    InstallRender(world, "assets");
    input = &InstallInput(world);
    ui = &InstallUi(world);
  }

  // A UI object whose rectangle has its bottom left at `min` (screen 1080 x 1920).
  UiRect& MakeRect(std::string name, Vec2 min, Vec2 size, Transform* parent = nullptr) {
    // With anchor and pivot both at the bottom left, the position is simply the offset between the
    // two corners. Given a parent, `min` therefore counts from the parent's bottom left, not the
    // screen's.
    UiRect& rect = world.CreateObject(std::move(name), parent).AddComponent<UiRect>();
    rect.SetAnchor({0, 0});
    rect.SetPivot({0, 0});
    rect.SetPosition(min);
    rect.SetSize(size);
    return rect;
  }

  // A button with an image whose clicks are counted in `clicks[name]`.
  Button& MakeButton(const std::string& name, Vec2 min, Vec2 size = {200, 100}) {
    // The image is what makes the button hittable: an object without a graphic takes no presses.
    Object& o = MakeRect(name, min, size).object();
    o.AddComponent<Image>();
    Button& button = o.AddComponent<Button>();
    // The name is captured by value because the listener outlives this call, and callers pass
    // temporaries.
    button.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }

  // A fixed step, so that results don't depend on the speed of the machine.
  void Frame() { world.Frame(1.f / 60.f); }

  // Press and release get a frame each, so the UI sees the button held before it sees the finger
  // leave.
  void Tap(Vec2 at, int finger = 0) {
    input->FingerDown(finger, at);
    Frame();
    input->FingerUp(finger, at);
    Frame();
  }

  World world;
  InputSystem* input = nullptr;
  UiSystem* ui = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(UiTest, RectanglePlacement) {
  UiRect& centred = world.CreateObject("centred").AddComponent<UiRect>();
  ExpectRect(centred.ScreenRect(), {490, 910, 100, 100}, "defaults: 100 x 100 at the centre");

  UiRect& corner = world.CreateObject("corner").AddComponent<UiRect>();
  corner.SetAnchor({1, 1});
  corner.SetPivot({1, 1});
  corner.SetPosition({-20, -40});
  corner.SetSize({300, 80});
  // The anchor is the screen corner (1080, 1920) and the inset puts the pivot at (1060, 1880). The
  // pivot is the rectangle's own top right, so its bottom left is (1060 - 300, 1880 - 80) = (760,
  // 1800).
  ExpectRect(corner.ScreenRect(), {760, 1800, 300, 80}, "top right, inset");

  UiRect& panel = world.CreateObject("panel").AddComponent<UiRect>();
  panel.SetStretch(true);
  ExpectRect(panel.ScreenRect(), {0, 0, 1080, 1920}, "stretched over the screen");

  UiRect& child = world.CreateObject("child", &corner.transform()).AddComponent<UiRect>();
  child.SetAnchor({0, 0});
  child.SetSize({10, 10});
  // The pivot keeps its default, the centre, so half the size comes off the parent's corner: 760 -
  // 5 and 1800 - 5.
  ExpectRect(child.ScreenRect(), {755, 1795, 10, 10}, "centred on its parent's bottom left");

  // No setter is called on the rectangle after this, so it has to take the new size by itself: 800
  // - 20 - 300 = 480 across and 600 - 40 - 80 = 480 up.
  RenderSystem::Of(world).screen() = {800, 600};
  ExpectRect(corner.ScreenRect(), {480, 480, 300, 80}, "follows the screen size");
}

TEST_F(UiTest, ScreenPositionAndRotationMoveThePivot) {
  UiRect& arrow = world.CreateObject("arrow").AddComponent<UiRect>();
  arrow.SetAnchor({0.25f, 0.75f});
  arrow.SetSize({200, 20});
  arrow.SetScreenPosition({1000, 300});
  EXPECT_EQ(arrow.ScreenPosition(), Vec2(1000, 300));
  ExpectRect(arrow.ScreenRect(), {900, 290, 200, 20}, "pivot (the centre) on the point");

  // The bar reaches 100 to either side of its centre but just 10 up and down. A point 90 to the
  // right is inside and one 90 above is outside, until the quarter turn swaps them.
  EXPECT_TRUE(arrow.Contains({1090, 300}));
  EXPECT_FALSE(arrow.Contains({1000, 390}));
  arrow.SetScreenRotation(90.f);
  EXPECT_FALSE(arrow.Contains({1090, 300}));
  EXPECT_TRUE(arrow.Contains({1000, 390}));
  // DrawRect is the unturned rectangle, to be rotated about its own centre when drawn. With the
  // pivot at the centre it equals ScreenRect.
  ExpectRect(arrow.DrawRect(), arrow.ScreenRect(), "turned about its centre");

  // Pivoted at its left end, a quarter turn stands the bar up on that end.
  arrow.SetPivot({0, 0.5f});
  // The 90 degree turn from above still holds, so the bar now runs from (100, 100) up to (100,
  // 300). Its centre is (100, 200), which puts the unturned 200 x 20 rectangle at (0, 190).
  arrow.SetScreenPosition({100, 100});
  EXPECT_TRUE(arrow.Contains({100, 290}));
  EXPECT_FALSE(arrow.Contains({100, -90}));
  ExpectRect(arrow.DrawRect(), {0, 190, 200, 20}, "centre turned up above the pivot");
}

TEST_F(UiTest, GridLayoutFillsRowsFromTheTopLeftSkippingInactiveChildren) {
  UiRect& area = MakeRect("area", {100, 1000}, {500, 500});
  GridLayout& grid = area.object().AddComponent<GridLayout>();  // 200 x 200 cells, 20 apart, 3 a row
  std::vector<UiRect*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(&MakeRect("cell", {0, 0}, {50, 50}, &area.transform()));
  cells[1]->object().SetActive(false);

  // Cells start at the area's top edge, 1000 + 500 = 1500, so the first one's bottom is at 1300.
  // The grid's cell size replaces the 50 x 50 the children were given.
  ExpectRect(cells[0]->ScreenRect(), {100, 1300, 200, 200}, "first cell");
  ExpectRect(cells[2]->ScreenRect(), {320, 1300, 200, 200}, "second cell: the inactive child takes none");
  // Active children are numbered 0, 2, 3, 4, so this one opens the second row, 200 + 20 lower.
  // Three columns need 640 and the area is 500 wide: the row length is fixed, not fitted to the
  // width.
  ExpectRect(cells[4]->ScreenRect(), {100, 1080, 200, 200}, "fourth cell: second row");
  EXPECT_EQ(grid.CellIndexOf(*cells[1]), -1);
}

TEST_F(UiTest, TapOnOverlappingButtonsClicksTheTopmost) {
  MakeButton("under", {100, 100});
  MakeButton("over", {150, 150});
  // "under" covers x 100 to 300 and y 100 to 200, "over" x 150 to 350 and y 150 to 250, so this
  // point lies in both.
  Tap({160, 160});
  EXPECT_EQ(clicks, (std::vector<std::string>{"over"}));
  Tap({110, 110});  // only the lower one is there
  EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST_F(UiTest, HigherLayerIsOnTopWhateverTheSceneOrder) {
  Button& early = MakeButton("early", {100, 100});
  MakeButton("late", {100, 100});
  early.GetComponent<UiRect>()->SetLayer(1);
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"early"}));
  const auto& order = ui->DrawOrder();
  ASSERT_EQ(order.size(), 2u);
  // The draw order runs from back to front, so its last entry is the topmost object.
  EXPECT_EQ(&order.back()->object(), &early.object());
}

TEST_F(UiTest, TapOnAButtonsLabelClicksTheButton) {
  Button& button = MakeButton("button", {100, 100});
  Object& label = MakeRect("label", {0, 0}, {200, 100}, &button.transform()).object();  // covers its parent
  label.AddComponent<TextLabel>().SetText("1");
  // The label is what gets hit, and it has no button of its own, so the press has to find the one
  // on its parent.
  EXPECT_EQ(ui->HitTest({150, 150}), &label);
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"button"}));
}

TEST_F(UiTest, PointerDownReachesEveryEnabledComponentOfTheTopmostObjectOnly) {
  Object& under = MakeRect("under", {0, 0}, {500, 500}).object();
  under.AddComponent<Image>();
  auto& underProbe = under.AddComponent<PointerProbe>();
  Object& top = MakeRect("top", {0, 0}, {500, 500}).object();
  top.AddComponent<Image>();
  auto& first = top.AddComponent<PointerProbe>();
  auto& second = top.AddComponent<PointerProbe>();
  auto& disabled = top.AddComponent<PointerProbe>();
  disabled.SetEnabled(false);

  input->FingerDown(0, {10, 10});
  Frame();
  EXPECT_EQ(first.downs, 1);
  EXPECT_EQ(second.downs, 1);
  EXPECT_EQ(disabled.downs, 0);
  EXPECT_EQ(underProbe.downs, 0);
  Frame();  // held: no second press
  EXPECT_EQ(first.downs, 1);
}

TEST_F(UiTest, ObjectsWithoutAGraphicOrThatOptOutTakeNoPresses) {
  MakeButton("button", {100, 100});
  // This and the marker are made after the button and cover the whole screen, so either would take
  // the tap if it counted as a target.
  MakeRect("bare container", {0, 0}, {1080, 1920});
  Object& marker = MakeRect("hidden marker", {0, 0}, {1080, 1920}).object();
  marker.AddComponent<Image>().SetColor({1, 1, 1, 0});
  marker.GetComponent<UiRect>()->SetRaycastTarget(false);
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"button"}));
}

TEST_F(UiTest, InactiveButtonIsSkippedButANonInteractableOneBlocks) {
  MakeButton("under", {100, 100});
  Button& over = MakeButton("over", {100, 100});
  over.object().SetActive(false);
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));

  over.object().SetActive(true);
  over.SetInteractable(false);
  Tap({150, 150});
  // Made interactable again so that the next tap tests the disabled component alone.
  over.SetInteractable(true);
  over.SetEnabled(false);  // the image is still there and takes the press
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
}

TEST_F(UiTest, ClickNeedsUpOnTheSameButtonAndShowsThePress) {
  Button& button = MakeButton("button", {100, 100});
  input->FingerDown(0, {150, 150});
  Frame();
  EXPECT_TRUE(button.pressed());
  ASSERT_EQ(input->touchCount(), 1) << "the touch stays listed for gameplay";
  // Leaving the button doesn't end the press. Where the finger is when it lifts decides whether it
  // was a click.
  input->FingerMove(0, {900, 900});
  Frame();
  EXPECT_TRUE(button.pressed());
  input->FingerUp(0, {900, 900});
  Frame();
  EXPECT_FALSE(button.pressed());
  EXPECT_TRUE(clicks.empty()) << "released elsewhere";

  input->FingerDown(1, {150, 150});
  Frame();
  input->FingerCancel(1);
  Frame();
  EXPECT_TRUE(clicks.empty()) << "canceled";

  input->FingerDown(2, {150, 150});
  Frame();
  // Still within the button, which spans x 100 to 300 and y 100 to 200.
  input->FingerMove(2, {160, 120});
  Frame();
  input->FingerUp(2, {160, 120});
  Frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"button"})) << "moved but released on it";
}

TEST_F(UiTest, ScriptedClickPressesTheTargetItself) {
  Button& under = MakeButton("under", {100, 100});
  auto& probe = under.object().AddComponent<PointerProbe>();
  MakeButton("over", {100, 100});
  // "over" covers the target completely, so this works only because Click skips the hit test. No
  // frame runs before the checks: the pointer-down call and the listeners both happen inside
  // Click.
  EXPECT_TRUE(ui->Click(under.object()));
  EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
  EXPECT_EQ(probe.downs, 1);

  under.object().SetActive(false);
  EXPECT_FALSE(ui->Click(under.object()));
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiTest, ImageColourKeepsWhatWasSetAndDrawsClamped) {
  Image& image = world.CreateObject("arrow").AddComponent<Image>();
  EXPECT_NE(image.GetComponent<UiRect>(), nullptr) << "an image brings its rectangle";
  // The alpha is far out of range on purpose: color() gives back 255 as set, while DrawColor()
  // limits it to 1.
  image.SetColor({0.2f, 0.4f, 0.6f, 255.f});
  EXPECT_EQ(image.color().a, 255.f);
  EXPECT_EQ(image.DrawColor(), Vec4(0.2f, 0.4f, 0.6f, 1.f));
}

}  // namespace
}  // namespace engine
