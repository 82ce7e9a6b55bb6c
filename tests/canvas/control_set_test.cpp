/*
 * Tests ControlSet, the per-window bookkeeping of controls, without any real window. Each test
 * drives the set through the calls a window would make (adding and making controls, fitting to a
 * size, settling, hover, visibility, activation and minimising) and checks what it answers: Move
 * records that say to place, repaint or restack a control, a Look for picture buttons, and
 * Activation or Visibility results that say where the focus goes. Order matters: a control gets
 * moves only once it is made, and a hidden window's moves wait until settle.
 */
#include "canvas/control_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using canvas::ControlSet;
using Id = ControlSet::Id;

// Every design sits at 1500,750 twips and is 1500 by 750, named after its tab index. The tab index
// is what orders stacking and the first focus; visible lets a test start a control hidden.
platform::ControlDesign design(int tabIndex, bool visible = true) {
    platform::ControlDesign d;
    d.name = "c" + std::to_string(tabIndex);
    d.left = 1500;
    d.top = 750;
    d.width = 1500;
    d.height = 750;
    d.tabIndex = tabIndex;
    d.visible = visible;
    return d;
}

TEST(ControlSet, APictureButtonShowsItsSelectedPictureWhileSelectedHoveredOrHeld) {
    struct Case {
        bool selected, hovered, pressed, hasPicture, hasSelected;
        ControlSet::Look look;
    };
    using L = ControlSet::Look;
    // Selected, hovered or pressed shows the selected picture when there is one. Without a
    // selected picture the normal picture shows, and with neither the button is plain.
    const Case cases[] = {
        {false, false, false, true, true, L::Picture},
        {true, false, false, true, true, L::SelectedPicture},
        {false, true, false, true, true, L::SelectedPicture},
        {false, false, true, true, true, L::SelectedPicture},
        {true, true, true, true, false, L::Picture},    // no selected picture: the normal one
        {false, false, false, false, true, L::Plain},   // no normal picture, nothing selects it
        {false, true, false, false, true, L::SelectedPicture},
        {true, true, true, false, false, L::Plain},
    };
    for (const Case& c : cases) {
        ControlSet set;
        // Each case starts from a fresh set, so no state from the previous case carries over.
        const Id id = set.add(design(1), true);
        set.made(id, true);
        set.setSelected(id, c.selected);
        set.setHovered(id, c.hovered);
        EXPECT_EQ(set.look(id, c.pressed, c.hasPicture, c.hasSelected), c.look)
            << c.selected << c.hovered << c.pressed << c.hasPicture << c.hasSelected;
    }
}

TEST(ControlSet, AButtonHiddenUnderThePointerComesBackWithItsNormalLook) {
    ControlSet set;
    const Id id = set.add(design(1), true);
    set.made(id, true);
    // setHovered reports whether the state changed. A repeat returns false, so the caller can skip
    // a repaint.
    EXPECT_TRUE(set.setHovered(id, true));
    EXPECT_FALSE(set.setHovered(id, true)) << "no change, nothing to draw anew";
    set.setVisible(id, false, false);
    set.setVisible(id, true, false);
    // Still hovered before it was hidden, the button comes back with its normal picture: hiding
    // clears the hover.
    EXPECT_EQ(set.look(id, false, true, true), ControlSet::Look::Picture);
}

// The window's background and size: a paint of the whole window scales the whole picture, so it is
// drawn anew only when something changed, and the controls move only when the canvas did.
TEST(ControlSet, TheWindowIsDrawnAnewOnlyForANewPictureOrSizeAndControlsMoveWithTheCanvas) {
    ControlSet set;
    // later is never made, so no fit gives it a move.
    const Id made = set.add(design(1), true), later = set.add(design(2), true);
    set.made(made, true);
    set.setBackground(800, 600);
    // The first fit after a background is set redraws the window and both places and repaints the
    // made control.
    ControlSet::Fit first = set.fit(1024, 768, true);
    EXPECT_TRUE(first.redraw);
    ASSERT_EQ(first.moves.size(), 1u);
    EXPECT_EQ(first.moves[0].control, made) << "a control not made yet is placed when it is made, not " << later;
    EXPECT_TRUE(first.moves[0].place && first.moves[0].repaint);

    EXPECT_FALSE(set.fit(1024, 768, true).redraw) << "same picture, same size";
    // A second setBackground counts as a new picture even at the same size, so the window is
    // redrawn, but the canvas is where it was and no control moves.
    set.setBackground(800, 600);
    ControlSet::Fit samePlace = set.fit(1024, 768, true);
    EXPECT_TRUE(samePlace.redraw) << "a new picture of the same size";
    EXPECT_TRUE(samePlace.moves.empty()) << "the canvas did not move";

    // With the window hidden the fit records the new canvas and returns no moves. settle then
    // gives the one pending place, without a repaint or restack, and only once.
    ControlSet::Fit hidden = set.fit(1920, 1080, false);
    EXPECT_TRUE(hidden.moves.empty()) << "a hidden window's controls wait";
    const ControlSet::Moves settled = set.settle(false);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_TRUE(settled[0].place && !settled[0].repaint && !settled[0].stack);
    EXPECT_TRUE(set.settle(false).empty()) << "done once";
}

TEST(ControlSet, ControlsMadeWhileHiddenArePlacedAndStackedInTabOrderInOneMoveEachAsTheWindowShows) {
    // true makes a window that navigates between its controls; the focus tests show that false
    // leaves the focus alone.
    ControlSet set(true);
    // Added out of tab order; two of equal index keep the order they were added in.
    const Id c5 = set.add(design(5), true), c1 = set.add(design(1), false), c5b = set.add(design(5), true),
             c3 = set.add(design(3), true);
    for (Id id : {c5, c1, c5b, c3}) {
        // While the window is hidden, making a control returns no move and restacking returns
        // nothing; the work is kept for settle.
        EXPECT_FALSE(set.made(id, false).has_value());
        EXPECT_TRUE(set.restack(false).empty());
    }
    EXPECT_FALSE(set.moveTo(c3, 3000, 1500, false).has_value()) << "moved while hidden: placed as it shows";
    const ControlSet::Moves moves = set.settle(false);
    ASSERT_EQ(moves.size(), 4u);
    const std::vector<Id> order = {c1, c3, c5, c5b};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].control, order[i]);
        EXPECT_TRUE(moves[i].place && moves[i].stack);
        EXPECT_FALSE(moves[i].repaint) << "a hidden window is drawn whole as it shows";
        // Each settled control is stacked after the one before it in tab order; the first has no
        // control to follow. Equal tab indices keep the order of adding, so c5 comes before c5b.
        EXPECT_EQ(moves[i].after, i == 0 ? std::nullopt : std::optional(order[i - 1]));
    }
    // Up on the screen, a control made later is placed at once and every control stacked again.
    const Id c2 = set.add(design(2), true);
    // Once the window is up, a newly made control is placed and repainted at once but not stacked.
    // restack then lists every control in tab order, c2 slotted between c1 and c3.
    const std::optional<ControlSet::Move> placed = set.made(c2, true);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->place && placed->repaint && !placed->stack);
    std::vector<Id> restacked;
    for (const ControlSet::Move& m : set.restack(true)) restacked.push_back(m.control);
    EXPECT_EQ(restacked, (std::vector<Id>{c1, c2, c3, c5, c5b}));
}

TEST(ControlSet, TheFirstFocusIsTheFirstTabStopUpAskedForOnceAtATime) {
    ControlSet set(true);
    // The label's false flag, the hidden design and later, which is never made, all rule a control
    // out of the first focus, leaving first.
    const Id label = set.add(design(0), false), hidden = set.add(design(1, false), true),
             later = set.add(design(2), true), first = set.add(design(3), true);
    for (Id id : {label, hidden, first}) set.made(id, true);
    // The argument says whether the focus is on the window. Only then is a request taken, and only
    // one may wait at a time.
    EXPECT_FALSE(set.askFirstFocus(false)) << "the focus is elsewhere";
    EXPECT_TRUE(set.askFirstFocus(true));
    EXPECT_FALSE(set.askFirstFocus(true)) << "one request waits already";
    EXPECT_EQ(set.firstFocus(true), first) << "not the label, not a hidden control, not one never made";
    EXPECT_TRUE(set.askFirstFocus(true));
    // Passing false when the request is answered gives nothing, because the focus moved while the
    // request waited.
    EXPECT_EQ(set.firstFocus(false), std::nullopt) << "the focus moved meanwhile";
    (void)later;

    ControlSet plain(false);
    plain.made(plain.add(design(1), true), true);
    EXPECT_FALSE(plain.askFirstFocus(true)) << "a window that does not navigate leaves the focus alone";
}

TEST(ControlSet, TheFocusedControlHasTheFocusBackAfterAVisitElsewhereWhileItIsUp) {
    ControlSet set(true);
    const Id a = set.add(design(1), true), b = set.add(design(2), true);
    set.made(a, true);
    set.made(b, true);
    // activated gives either a control to refocus or a request to focus the window, never both, as
    // the EXPECT_NE checks on each call.
    auto onActivation = [&set] {
        const ControlSet::Activation activation = set.activated(false);
        EXPECT_NE(activation.control.has_value(), activation.focusWindow) << "one or the other";
        return activation.control;
    };
    EXPECT_EQ(onActivation(), std::nullopt) << "nothing saved yet";
    // deactivated remembers where the focus was as the window lost it; the next activation returns
    // it there.
    set.deactivated(b);
    EXPECT_EQ(onActivation(), b);
    const ControlSet::Visibility hide = set.setVisible(b, false, false);
    EXPECT_TRUE(hide.changed);
    // Hiding the saved control forgets it, so the next activation sends the focus to the window.
    EXPECT_EQ(onActivation(), std::nullopt) << "gone meanwhile: the window takes the focus";
    // The last argument says the control being hidden has the focus, and then the window takes it.
    EXPECT_TRUE(set.setVisible(a, false, true).focusWindow) << "hiding the focused control";
    set.deactivated(std::nullopt);  // the focus was on something of the window that is no control
    set.setVisible(b, true, false);
    EXPECT_EQ(onActivation(), std::nullopt);
}

TEST(ControlSet, AMinimisedWindowGivesNoControlTheFocusUntilItComesBackActive) {
    // Enter on a control with the focus presses it: on a minimised window, a button no one sees.
    ControlSet set(true);
    const Id a = set.add(design(1), true), b = set.add(design(2), true);
    set.made(a, true);
    set.made(b, true);
    set.deactivated(b);
    set.minimised(true, false);
    // While minimised, activation restores nothing and does not focus the window either.
    const ControlSet::Activation whileMinimised = set.activated(true);
    EXPECT_EQ(whileMinimised.control, std::nullopt);
    EXPECT_FALSE(whileMinimised.focusWindow);
    EXPECT_FALSE(set.askFirstFocus(true)) << "no first control's focus asked for while minimised";
    // Restored and active, the window hands back the control saved before minimising.
    const ControlSet::Activation back = set.minimised(false, true);
    EXPECT_EQ(back.control, b) << "back, and active: where the activation would have put it";

    // A request for the first control's focus that arrives once the window was minimised.
    EXPECT_TRUE(set.askFirstFocus(true));
    // Minimising drops a waiting request for the first control's focus, so firstFocus answers
    // nothing.
    set.minimised(true, true);
    EXPECT_EQ(set.firstFocus(true), std::nullopt);
    set.setVisible(b, false, false);
    const ControlSet::Activation again = set.minimised(false, true);
    // The saved control was hidden while minimised, so the focus goes to the window and a fresh
    // request then finds a as the first tab stop.
    EXPECT_TRUE(again.focusWindow) << "the saved control went meanwhile: the window, then the first control";
    EXPECT_TRUE(set.askFirstFocus(true));
    EXPECT_EQ(set.firstFocus(true), a);

    // Coming back inactive gives the focus to nothing yet; restored while not minimised, nothing changes.
    set.minimised(true, false);
    // Restored while inactive, nothing is focused yet. Restoring a window that was not minimised
    // changes nothing either.
    EXPECT_FALSE(set.minimised(false, false).focusWindow);
    EXPECT_FALSE(set.minimised(false, true).focusWindow) << "it was not minimised";
    ControlSet plain(false);
    plain.made(plain.add(design(1), true), true);
    EXPECT_FALSE(plain.activated(false).focusWindow) << "a window that does not navigate leaves the focus alone";
}

}  // namespace
