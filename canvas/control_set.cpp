#include "canvas/control_set.h"

#include <algorithm>

namespace canvas {
namespace {

ControlSet::Move placed(ControlSet::Id id, bool repaint) {
    ControlSet::Move move;
    move.control = id;
    move.place = true;
    move.repaint = repaint;
    return move;
}

ControlSet::Move stacked(ControlSet::Id id, std::optional<ControlSet::Id> after) {
    ControlSet::Move move;
    move.control = id;
    move.stack = true;
    move.after = after;
    return move;
}

}  // namespace

ControlSet::Id ControlSet::add(const platform::ControlDesign& design, bool takesFocus) {
    Control control;
    control.design = design;
    control.takesFocus = takesFocus;
    controls_.push_back(std::move(control));
    return controls_.size() - 1;
}

std::optional<ControlSet::Move> ControlSet::made(Id id, bool onScreen) {
    Control& c = controls_[id];
    c.made = true;
    c.visible = c.design.visible;
    return relayout(id, onScreen);
}

std::optional<ControlSet::Move> ControlSet::moveTo(Id id, float left, float top, bool onScreen) {
    controls_[id].design.left = left;
    controls_[id].design.top = top;
    return relayout(id, onScreen);
}

std::optional<ControlSet::Move> ControlSet::relayout(Id id, bool onScreen) {
    Control& c = controls_[id];
    if (!c.made) return std::nullopt;  // laid out when it is made
    // A window built up control by control while hidden would otherwise place every control again
    // at each step, each at a round trip to the system.
    if (!onScreen) {
        c.placePending = true;
        return std::nullopt;
    }
    c.placePending = false;
    return placed(id, true);
}

PixelRect ControlSet::placeOf(Id id) const {
    const platform::ControlDesign& d = controls_[id].design;
    return layout_.rect(d.left, d.top, d.width, d.height);
}

int ControlSet::fontPixels(Id id) const { return layout_.fontPixels(controls_[id].design.font.points); }

std::vector<ControlSet::Id> ControlSet::tabOrder() const {
    std::vector<Id> order;
    for (Id id = 0; id < controls_.size(); ++id)
        if (controls_[id].made) order.push_back(id);
    std::stable_sort(order.begin(), order.end(), [this](Id a, Id b) {
        return controls_[a].design.tabIndex < controls_[b].design.tabIndex;
    });
    return order;
}

ControlSet::Moves ControlSet::restack(bool onScreen) {
    if (!onScreen) {
        stackPending_ = true;
        return {};
    }
    stackPending_ = false;
    Moves moves;
    std::optional<Id> after;
    for (Id id : tabOrder()) {
        moves.push_back(stacked(id, after));
        after = id;
    }
    return moves;
}

void ControlSet::setBackground(int width, int height) {
    const bool has = width > 0 && height > 0;
    backgroundWidth_ = has ? width : 0;
    backgroundHeight_ = has ? height : 0;
    ++background_;
}

ControlSet::Fit ControlSet::fit(int clientWidth, int clientHeight, bool onScreen) {
    // Drawing the window anew scales the whole picture again: never for the same result.
    if (fitted_ && fittedBackground_ == background_ && fittedWidth_ == clientWidth && fittedHeight_ == clientHeight)
        return {};
    fitted_ = true;
    fittedBackground_ = background_;
    fittedWidth_ = clientWidth;
    fittedHeight_ = clientHeight;
    const CanvasLayout layout(backgroundWidth_, backgroundHeight_, clientWidth, clientHeight);
    // A picture the size of the canvas before it leaves every control where it is.
    const bool moved = !(layout.canvas() == layout_.canvas()) || layout.scale() != layout_.scale();
    layout_ = layout;
    Fit fit;
    fit.redraw = true;
    if (moved)
        for (Id id = 0; id < controls_.size(); ++id)
            if (auto move = relayout(id, onScreen)) fit.moves.push_back(*move);
    return fit;
}

ControlSet::Moves ControlSet::settle(bool onScreen) {
    Moves moves;
    if (!stackPending_) {
        for (Id id = 0; id < controls_.size(); ++id) {
            Control& c = controls_[id];
            if (!c.made || !c.placePending) continue;
            c.placePending = false;
            moves.push_back(placed(id, onScreen));
        }
        return moves;
    }
    // Each control placed and stacked in its tab-order place in one move.
    stackPending_ = false;
    std::optional<Id> after;
    for (Id id : tabOrder()) {
        Control& c = controls_[id];
        Move move = stacked(id, after);
        move.place = c.placePending;
        move.repaint = c.placePending && onScreen;
        moves.push_back(move);
        c.placePending = false;
        after = id;
    }
    return moves;
}

ControlSet::Visibility ControlSet::setVisible(Id id, bool visible, bool focused) {
    Control& c = controls_[id];
    if (!visible) c.hovered = false;
    if (!c.made) return {};  // hidden, and not made yet
    Visibility result;
    result.focusWindow = !visible && focused;
    result.changed = c.visible != visible;
    c.visible = visible;
    return result;
}

ControlSet::Enabling ControlSet::setEnabled(Id id, bool enabled, bool focused, bool focusOnWindow) {
    Control& c = controls_[id];
    Enabling result;
    if (c.enabled == enabled) return result;
    c.enabled = enabled;
    if (!enabled) {
        if (focused) {
            result.focusWindow = true;
            focusBeforeDisabled_ = id;
        }
        return result;
    }
    if (focusBeforeDisabled_ != id) return result;
    focusBeforeDisabled_.reset();
    if (focusOnWindow && c.visible && !minimised_) result.focus = id;
    return result;
}

bool ControlSet::askFirstFocus(bool focusOnWindow) {
    // Settled once the core is done showing and hiding: the first control then is the first in tab
    // order of all that are up, not the first one shown.
    if (!navigates_ || focusRequested_ || !focusOnWindow || minimised_) return false;
    focusRequested_ = true;
    return true;
}

std::optional<ControlSet::Id> ControlSet::firstFocus(bool focusOnWindow) {
    focusRequested_ = false;
    if (!focusOnWindow || minimised_) return std::nullopt;
    for (Id id : tabOrder()) {
        const Control& c = controls_[id];
        if (c.takesFocus && c.visible && c.enabled) return id;
    }
    return std::nullopt;
}

void ControlSet::deactivated(std::optional<Id> focused) {
    if (navigates_) savedFocus_ = focused;
}

ControlSet::Activation ControlSet::activated(bool minimised) {
    minimised_ = minimised;
    Activation activation;
    if (!navigates_ || minimised) return activation;
    if (savedFocus_ && controls_[*savedFocus_].visible && controls_[*savedFocus_].enabled)
        activation.control = savedFocus_;
    else
        activation.focusWindow = true;
    return activation;
}

ControlSet::Activation ControlSet::minimised(bool minimised, bool active) {
    const bool cameBack = minimised_ && !minimised;
    minimised_ = minimised;
    if (!cameBack || !active) return {};
    return activated(false);
}

bool ControlSet::setHovered(Id id, bool hovered) {
    if (controls_[id].hovered == hovered) return false;
    controls_[id].hovered = hovered;
    return true;
}

ControlSet::Look ControlSet::look(Id id, bool pressed, bool hasPicture, bool hasSelectedPicture) const {
    const Control& c = controls_[id];
    if ((c.selected || c.hovered || pressed) && hasSelectedPicture) return Look::SelectedPicture;
    return hasPicture ? Look::Picture : Look::Plain;
}

}  // namespace canvas
