#pragma once
// Controls the core places on its windows. Positions and sizes are in twips (1/1440 inch),
// the unit of the window designs; a backend maps them onto pixels.
#include <functional>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace platform {

enum class MousePointer { Default = 0, Arrow = 1, Hourglass = 11 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

struct FontSpec {
    std::string face = "Arial";
    float points = 9.0f;
    bool bold = true;
};

struct ControlDesign {
    std::string name;     // the control's name in the design, e.g. "cmdMaths"
    std::string caption;  // design-time caption (also the accessible name)
    float left = 0, top = 0, width = 0, height = 0;  // twips
    int tabIndex = 0;
    FontSpec font;
    bool visible = false;
};

class Control {
public:
    virtual ~Control() = default;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;
};

// The picture button: normal picture, alternate picture, selected (hover/pressed) picture.
class PictureButton : public Control {
public:
    virtual void setPicture(Picture picture) = 0;
    virtual void setAltPicture(Picture picture) = 0;
    virtual void setSelPicture(Picture picture) = 0;
    virtual void setSelected(bool selected) = 0;
    // A disabled button looks the same, takes no clicks and is announced as unavailable.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setLeft(float twips) = 0;
    virtual void setTop(float twips) = 0;
    virtual float left() const = 0;
    virtual float top() const = 0;

    std::function<void()> onClick;
    // A click may follow: the pointer came over the button, or the user moved the keyboard focus
    // to it or pressed a key on it. Any number of times, in any order.
    std::function<void()> onApproach;
};

class Label : public Control {
public:
    virtual void setCaption(const std::string& caption) = 0;
};

// What the system reports a drive to be.
enum class DriveType { Unknown, Removable, Fixed, Remote, CdRom, RamDisk };

struct DriveInfo {
    char letter = 0;  // upper case, as the enumeration reports it
    DriveType type = DriveType::Unknown;
    bool cdrom() const { return type == DriveType::CdRom; }
};

// One entry of the drive list.
struct DriveListEntry {
    char letter = 0;
    std::string label;  // the volume label; "" shows the letter alone
};

// The machine's drives as users know them, e.g. "c: [SYSTEM]", or "e:" without a label.
class DriveList : public Control {
public:
    // Replaces the entries; the process's current drive becomes the current entry.
    virtual void setDrives(const std::vector<DriveListEntry>& drives) = 0;
    // Gives the drive's entry this label; the current entry stays the current one.
    virtual void setLabel(char letter, const std::string& label) = 0;
    // The current entry's text.
    virtual std::string drive() const = 0;
};

class TextBox : public Control {
public:
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

// Millisecond timer; an interval of 0 never fires. The backend never runs a tick handler
// while an earlier call of the same handler is still running.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;

    std::function<void()> onTick;
};

}  // namespace platform
