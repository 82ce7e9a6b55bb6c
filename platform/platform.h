#pragma once
// Everything the core needs of the machine. The Win32 backend and the fake backend implement it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/picture.h"
#include "platform/window.h"

namespace platform {

enum class MessageIcon { None, Warning, Stop };
// The buttons a message box offers, and the one the user pressed.
enum class MessageButtons { Ok, RetryCancel };
enum class MessageAnswer { Ok, Retry, Cancel };

// Its files (openFile, createFile, removeFile, flushFolder) are those of the FileSystem.
class Platform : public FileSystem {
public:
    virtual ~Platform() = default;

    // --- files and drives ---
    // Directory match on one exact path, normal files only: read-only and archive files match,
    // hidden and system files and folders do not. `name` is the file's own name as stored, ""
    // when nothing matches; where the drive or folder cannot be read (a CD-ROM drive without a
    // disc), `unreadable` says why. A probe of a drive asks this, as "no disc" is a usual answer.
    struct NormalFileMatch {
        std::string name;
        std::string unreadable;
    };
    virtual NormalFileMatch probeNormalFile(const std::string& path) = 0;
    // The same match; throws Error when the drive or folder cannot be read.
    std::string matchNormalFile(const std::string& path) {
        NormalFileMatch match = probeNormalFile(path);
        if (!match.unreadable.empty()) throw Error(match.unreadable);
        return match.name;
    }
    // The machine's drives in enumeration order, with their types. Telling a drive's type may
    // open its root folder, which on a network drive whose server is gone keeps the caller waiting
    // until the network gives up: call it aside (platform::runAside).
    virtual std::vector<DriveInfo> drives() = 0;
    // The drive's volume label; "" when it has none or does not answer. The caller waits for the
    // drive: a network drive whose server is gone or a disc spinning up can take seconds.
    virtual std::string volumeLabel(char letter) = 0;
    // Whether the folder exists (a path without or with its trailing backslash).
    virtual bool folderExists(const std::string& path) = 0;
    // The folder this program's own file lies in, with a trailing backslash.
    virtual std::string programFolder() = 0;
    // "" gives the empty picture (null). Missing or undecodable files throw Error naming the path.
    virtual Picture loadPicture(const std::string& path) = 0;

    // --- windows and events ---
    virtual std::unique_ptr<Window> createWindow(const WindowOptions& options) = 0;
    // System message box; returns the button the user closed it with (closing it otherwise counts
    // as Cancel where there is one). It is owned by `owner`, which stays disabled and beneath it
    // while it is up; without an owner it is modal to every window of the program.
    virtual MessageAnswer messageBox(const Window* owner, const std::string& text, const std::string& caption,
                                     MessageIcon icon, MessageButtons buttons = MessageButtons::Ok) = 0;
    // Processes every pending window event once, then returns.
    virtual void pumpEvents() = 0;
    // Sleeps until a window event is pending or `maxSeconds` have passed, then processes every
    // pending event once, as pumpEvents.
    virtual void waitForEvents(double maxSeconds) = 0;
    // Runs the window event loop; returns only if the loop ends without the process ending.
    virtual void runEventLoop() = 0;
    // --- calls that may keep their caller waiting (a drive that is slow to answer) ---
    // Starts `work` on a thread of its own and returns at once. `then` runs on the window thread
    // once the work has ended, from the next processing of window events (the event loop, a pump,
    // a wait, a message box's own loop). Until then `work` may touch no window and nothing else
    // the window thread uses.
    virtual void startAside(std::function<void()> work, std::function<void()> then) = 0;
    // Processes window events, sleeping while there are none, until `done()` holds or `maxSeconds`
    // have passed (infinity: no limit), and returns done(). Meanwhile the program's windows answer
    // the system (painting, activation, a change of screen) and what startAside finished comes in,
    // but the user is held back: mouse and keyboard input to the program's windows is dropped.
    virtual bool waitHoldingInput(double maxSeconds, const std::function<bool()>& done) = 0;

    // Primary screen size in pixels (GetSystemMetrics SM_CXSCREEN / SM_CYSCREEN).
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;

    // --- one launcher at a time ---
    // Claims `name` in the user's session for as long as this process runs; false when another
    // process holds it.
    virtual bool claimSingleInstance(const std::string& name) = 0;
    // Waits up to `maxSeconds` for the launcher that holds the claim to show its window (one whose
    // caption starts with `captionPrefix`) or, while it has none yet, a message box; brings that to
    // the front, a minimised window restored, and returns true. False when neither came up.
    virtual bool bringRunningInstanceToFront(const std::string& captionPrefix, double maxSeconds) = 0;

    // --- shell ---
    // Starts a program by its full path with no arguments, window shown normally.
    // Throws Error naming the path when it cannot be started.
    virtual void startProgram(const std::string& path) = 0;
    // Shows the shell's taskbar window ("Shell_TrayWnd") if there is one.
    virtual void showTaskbar() = 0;
    // Plays a wave file synchronously; the default system sound when it cannot be played.
    virtual void playSound(const std::string& path) = 0;
    // A sound may be played soon: the audio stack may be made ready ahead, on another thread,
    // without a sound.
    virtual void prepareSound() = 0;
    // The Windows system folder as the system reports it; "" when the call fails.
    virtual std::string systemDirectory() = 0;
    // Seconds since local midnight, with fraction.
    virtual double secondsSinceMidnight() = 0;
    // Ends the process at once; no further events run and every window closes.
    [[noreturn]] virtual void endProcess(int exitCode) = 0;
};

}  // namespace platform
