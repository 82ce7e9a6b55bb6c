/*
 * Fake windows and controls for tests that keep layout, visibility, enabling and focus rules in a
 * canvas::ControlSet and record what those rules did. Each control holds an Id into its window's
 * ControlSet and routes changes through the window. The window turns the ControlSet's answers into
 * per-control counts in moves_, a stacking order in zOrder_ and a focused control in focus_, which
 * counts only while active_. A request for first focus is only flagged and waits until runPosted.
 * Controls are found by design name; buttons, labels and text boxes are made when added, drive
 * lists only on first use.
 */
#include "platform/fake/fake_window.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/fake/fake_platform.h"

namespace fake {

using Id = canvas::ControlSet::Id;

namespace {
// The size of a window centred on its picture while it has none.
constexpr int kBlankWidth = 320, kBlankHeight = 240;
}  // namespace

// --- controls ---

FakeControl::FakeControl(FakeWindow& window, const platform::ControlDesign& design, bool takesFocus)
    : id(window.controls().add(design, takesFocus)), window_(window) {}

// Goes through the window so that losing focus and asking for first focus follow the change.
void FakeControl::show(bool visible) { window_.showControl(id, visible); }

bool FakeControl::shown() const { return window_.controls().visible(id); }

// Hiding drops the pressed state, so look() shows it unpressed once it is visible again.
void FakeButton::setVisible(bool v) {
    if (!v) held_ = false;
    show(v);
}

// Counts every write, including one that repeats the current value.
void FakeButton::setSelected(bool s) {
    window_.controls().setSelected(id, s);
    ++selectedWrites;
}

// Moving along one axis passes the other from the design, so the control set sees one move with
// both coordinates.
void FakeButton::setLeft(float twips) { window_.moveControl(id, twips, top()); }
void FakeButton::setTop(float twips) { window_.moveControl(id, left(), twips); }
float FakeButton::left() const { return window_.controls().design(id).left; }
float FakeButton::top() const { return window_.controls().design(id).top; }

void FakeButton::setEnabled(bool e) { window_.enableControl(id, e); }
bool FakeButton::enabled() const { return window_.controls().enabled(id); }

// A user's click: while input is held back it is only counted as dropped, whether or not the
// button is enabled; a disabled button ignores it otherwise.
void FakeButton::click() {
    if (!visible() || !onClick) return;
    if (window_.platform().inputHeld()) {
        ++window_.platform().droppedInput;
        return;
    }
    if (enabled()) onClick();
}

// Runs the handler as the program would, whatever the enabled state or held input; the copy keeps
// the running function alive if the handler replaces or clears onClick.
void FakeButton::invoke() {
    if (!visible() || !onClick) return;
    std::function<void()> handler = onClick;
    handler();
}

// Entering a hidden button is ignored; approach runs only when setHovered returns true while the
// pointer enters, and leaving never runs it.
void FakeButton::hover(bool over) {
    if (over && !visible()) return;
    if (window_.controls().setHovered(id, over) && over) approach();
}

// Copied for the same reason as in invoke.
void FakeButton::approach() {
    std::function<void()> handler = onApproach;
    if (handler) handler();
}

canvas::ControlSet::Look FakeButton::look() const {
    return window_.controls().look(id, held_, picture != nullptr, selPicture != nullptr);
}

void FakeLabel::setCaption(const std::string& c) {
    caption = c;
    window_.controls().setCaption(id, c);
}

// The list's own window is made lazily, on the first show, fill or read of the current drive.
void FakeDriveList::ensureMade() const {
    if (!window_.controls().isMade(id)) window_.made(id);
}

void FakeDriveList::setVisible(bool v) {
    if (v) ensureMade();
    show(v);
}

// given keeps what the program passed, while setLabel later changes only entries; filledAt is the
// fake clock at filling.
void FakeDriveList::setDrives(const std::vector<platform::DriveListEntry>& d) {
    ensureMade();
    entries = given = d;
    ++fills;
    filledAt = window_.platform().clock();
}

// Updates each entry with that letter; the count rises even when no entry matches.
void FakeDriveList::setLabel(char letter, const std::string& label) {
    for (platform::DriveListEntry& entry : entries)
        if (entry.letter == letter) entry.label = label;
    ++labelsFilledIn;
}

std::string FakeDriveList::drive() const {
    ensureMade();
    return current;
}

// --- the window ---

FakeWindow::FakeWindow(FakePlatform& owner, const platform::WindowOptions& options)
    : options(options), owner_(owner), controls_(options.navigatesControls) {
    // A window centred on its picture starts at the blank size, any other covers the screen.
    if (options.centredOnPicture)
        resize(kBlankWidth, kBlankHeight);
    else
        resize(owner.screenWidth(), owner.screenHeight());
}

// Unregisters from the platform so that windows() no longer lists it.
FakeWindow::~FakeWindow() { owner_.forgetWindow(this); }

void FakeWindow::repaintNow() {
    if (owner_.onRepaintNow) owner_.onRepaintNow(*this);
}

// A missing picture gives a 0 by 0 background.
void FakeWindow::setPicture(platform::Picture p) {
    picture = std::move(p);
    controls_.setBackground(picture != nullptr ? picture->width : 0, picture != nullptr ? picture->height : 0);
    if (options.centredOnPicture) {
        if (picture != nullptr)
            resize(picture->width, picture->height);
        else
            resize(kBlankWidth, kBlankHeight);
    }
    // Fits again at the current size so the controls follow the new background even when the size
    // did not change.
    resize(width_, height_);
}

// Settles the controls with the current shown flag before the state changes.
void FakeWindow::setWindowState(platform::WindowState s) {
    apply(controls_.settle(shown));
    const bool wasMinimised = state == platform::WindowState::Minimized;
    state = s;
    // Going to minimised stores the focus; coming back from minimised restores it; moves between
    // other states leave focus alone.
    if (s == platform::WindowState::Minimized)
        controls_.minimised(true, active_);
    else if (wasMinimised)
        focus(controls_.minimised(false, active_));
}

void FakeWindow::minimise() {
    // Deactivating first releases the focus through deactivated and passes active_ false to
    // minimised.
    deactivate();
    setWindowState(platform::WindowState::Minimized);
}

void FakeWindow::restore() { setWindowState(platform::WindowState::Normal); }

void FakeWindow::show() {
    // Settles before shown becomes true, so the controls are settled as still hidden.
    apply(controls_.settle(shown));
    shown = true;
    if (options.activatesOnShow) activate();
}

void FakeWindow::placeOnTop(int x, int y, int w, int h) {
    if (state == platform::WindowState::Minimized) {
        // Where it comes back to; it stays minimised and inactive meanwhile.
        placement = {x, y, w, h};
        resize(w, h);
        return;
    }
    if (!shown) {
        // Sized while still hidden, so that its controls are laid out once, for the final size.
        resize(w, h);
        apply(controls_.settle(shown));
    }
    shown = true;
    placement = {x, y, w, h};
    resize(w, h);
    activate();  // moved to the top without SWP_NOACTIVATE
}

void FakeWindow::moveAndSize(int x, int y, int w, int h) {
    placement = {x, y, w, h};
    resize(w, h);
}

void FakeWindow::resize(int width, int height) {
    width_ = width;
    height_ = height;
    apply(controls_.fit(width, height, shown).moves);
}

// Example: zOrder_ a, b, c and a stacking move of c after a: c is removed, leaving a, b, then
// inserted after a, giving a, c, b. Without after it goes to the front.
void FakeWindow::apply(const canvas::ControlSet::Moves& moves) {
    for (const canvas::ControlSet::Move& move : moves) {
        Moves& done = moves_[move.control];
        done.placed += move.place;
        done.placedAndStacked += move.place && move.stack;
        done.repainted += move.place && move.repaint;
        if (!move.stack) continue;
        zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), move.control), zOrder_.end());
        auto at = zOrder_.begin();
        if (move.after) at = std::find(zOrder_.begin(), zOrder_.end(), *move.after) + 1;
        zOrder_.insert(at, move.control);
    }
}

// Places the new control if the control set returns a move, then appends it and lets restack give
// every control its place.
void FakeWindow::made(Id id) {
    if (auto move = controls_.made(id, shown)) apply({*move});
    // A new window joins the z-order; restack() gives it its place in tab order.
    zOrder_.push_back(id);
    apply(controls_.restack(shown));
}

void FakeWindow::moveControl(Id id, float left, float top) {
    if (auto move = controls_.moveTo(id, left, top, shown)) apply({*move});
}

// A focused control of an active window that hides hands focus to the window itself; any real
// change asks for first focus.
void FakeWindow::showControl(Id id, bool visible) {
    const auto change = controls_.setVisible(id, visible, active_ && focus_ == id);
    if (change.focusWindow) focus_.reset();
    if (change.changed) controlShownOrHidden();
}

void FakeWindow::enableControl(Id id, bool enabled) {
    // Enabling with no focus to hand over may ask for first focus, as a shown control does.
    const auto change = controls_.setEnabled(id, enabled, active_ && focus_ == id, active_ && !focus_);
    if (change.focusWindow) focus_.reset();
    if (change.focus)
        focus_ = change.focus;
    else if (enabled)
        controlShownOrHidden();
}

void FakeWindow::controlShownOrHidden() {
    // Only flags the request; runPosted carries it out later, as a posted message would be.
    if (controls_.askFirstFocus(active_ && !focus_)) focusRequested_ = true;
}

// Returns whether a request was waiting; it sets focus only if the window is still active with
// nothing focused.
bool FakeWindow::runPosted() {
    if (!focusRequested_) return false;
    focusRequested_ = false;
    if (auto first = controls_.firstFocus(active_ && !focus_)) focus_ = first;
    return true;
}

void FakeWindow::activate(bool minimised) {
    // A second activation keeps the current focus.
    if (active_) return;
    active_ = true;
    focus_.reset();
    focus(controls_.activated(minimised));
}

void FakeWindow::focus(const canvas::ControlSet::Activation& activation) {
    if (activation.control) {
        focus_ = activation.control;
    } else if (activation.focusWindow) {
        focus_.reset();
        controlShownOrHidden();
    }
}

void FakeWindow::deactivate() {
    if (!active_) return;
    // Tells the control set which control had focus so activation can give it back.
    if (focus_) controls_.deactivated(focus_);
    active_ = false;
    focus_.reset();
}

// Scans by design name and takes the first match; an unknown name throws.
Id FakeWindow::idOf(const std::string& name) const {
    for (Id id = 0; id < controls_.size(); ++id)
        if (controls_.design(id).name == name) return id;
    throw platform::Error("No control named " + name);
}

std::vector<std::string> FakeWindow::zOrder() const {
    std::vector<std::string> names;
    for (Id id : zOrder_) names.push_back(controls_.design(id).name);
    return names;
}

FakeWindow::Moves FakeWindow::moves(const std::string& name) const {
    // A control never moved reads all counts as zero.
    auto it = moves_.find(idOf(name));
    return it == moves_.end() ? Moves{} : it->second;
}

// Empty while inactive or while the window itself has focus.
std::string FakeWindow::focused() const { return active_ && focus_ ? controls_.design(*focus_).name : ""; }

// Moves focus as a user's Tab would; enabled state is not checked, and a button hears approach as
// when hovered.
void FakeWindow::focusOn(const std::string& name) {
    const Id id = idOf(name);
    if (!active_ || !controls_.visible(id)) throw platform::Error("The focus cannot move to " + name);
    focus_ = id;
    if (auto button = buttons_.find(name); button != buttons_.end()) button->second->approach();
}

namespace {
// Stores under the design name, replacing a control of that name; the reference stays valid after
// the move since the object lives on the heap.
template <typename T, typename Map>
T& add(FakeWindow& window, Map& map, const platform::ControlDesign& design) {
    auto control = std::make_unique<T>(window, design);
    T& ref = *control;
    map[design.name] = std::move(control);
    return ref;
}

template <typename T, typename Map>
T& addMade(FakeWindow& window, Map& map, const platform::ControlDesign& design) {
    T& control = add<T>(window, map, design);
    window.made(control.id);
    return control;
}

template <typename Map>
auto& lookup(Map& map, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) throw platform::Error("No control named " + name);
    return *it->second;
}
}  // namespace

platform::PictureButton& FakeWindow::addPictureButton(const platform::ControlDesign& d) { return addMade<FakeButton>(*this, buttons_, d); }
platform::Label& FakeWindow::addLabel(const platform::ControlDesign& d) { return addMade<FakeLabel>(*this, labels_, d); }
platform::DriveList& FakeWindow::addDriveList(const platform::ControlDesign& d) {
    FakeDriveList& list = add<FakeDriveList>(*this, driveLists_, d);
    // Restacks without making the list, so its place in tab order is kept before it exists.
    apply(controls_.restack(shown));  // as for every control added; the list itself is made later
    return list;
}
platform::TextBox& FakeWindow::addTextBox(const platform::ControlDesign& d) { return addMade<FakeTextBox>(*this, textBoxes_, d); }

// Timers live outside the control set and take no place in layout or focus.
platform::Timer& FakeWindow::addTimer(bool enabled, int interval) {
    timers_.push_back(std::make_unique<FakeTimer>());
    timers_.back()->setEnabled(enabled);
    timers_.back()->setInterval(interval);
    return *timers_.back();
}

// Each lookup throws platform::Error for an unknown name.
FakeButton& FakeWindow::button(const std::string& name) { return lookup(buttons_, name); }
FakeLabel& FakeWindow::label(const std::string& name) { return lookup(labels_, name); }
FakeDriveList& FakeWindow::driveList(const std::string& name) { return lookup(driveLists_, name); }
FakeTextBox& FakeWindow::textBox(const std::string& name) { return lookup(textBoxes_, name); }

}  // namespace fake
