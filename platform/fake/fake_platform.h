#pragma once
// An in-memory machine for unit tests: scripted files, drives, clock and user answers; it records
// message boxes, program starts, taskbar calls, sounds and the end of the process.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_window.h"
#include "platform/fake/memory_file.h"
#include "platform/platform.h"

namespace fake {

struct FileAttributes {
    bool hidden = false;
    bool system = false;
    bool readOnly = false;
    bool directory = false;
    bool link = false;  // a link that leads nowhere: opening it finds no file, yet its name is taken
};

struct MessageRecord {
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
    std::uintptr_t owner = 0;  // the owner window's handle; 0: modal to every window of the program
    platform::MessageButtons buttons = platform::MessageButtons::Ok;
    platform::MessageAnswer answer = platform::MessageAnswer::Ok;  // the button the user pressed
};

struct FakeDrive {
    FakeDrive(char letter, bool cdrom, bool ready = true, std::string label = "")
        : FakeDrive(letter, cdrom ? platform::DriveType::CdRom : platform::DriveType::Fixed, ready, std::move(label)) {}
    FakeDrive(char letter, platform::DriveType type, bool ready = true, std::string label = "")
        : letter(letter), type(type), ready(ready), label(std::move(label)) {}
    char letter;
    platform::DriveType type;
    bool ready;  // a CD-ROM drive without a disc is not ready
    std::string label;
    // How long asking for its label keeps the caller waiting (a network drive whose server is gone).
    double labelSeconds = 0;
    // How long a directory match on it keeps the caller waiting (a scratched disc, one spinning up).
    double probeSeconds = 0;
};

class FakePlatform final : public platform::Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    // --- scripting the machine ---
    // Paths are Windows paths; look-ups ignore letter case, names keep the case they were stored with.
    void addFile(const std::string& path, std::vector<std::uint8_t> bytes = {}, FileAttributes attributes = {});
    void addTextFile(const std::string& path, const std::string& text) {
        addFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void addFolder(const std::string& path);
    // A picture file of that size in pixels (black), without its bytes: where only its size matters.
    void addPictureFile(const std::string& path, int width, int height);
    bool exists(const std::string& path) const;
    std::vector<std::uint8_t>& fileBytes(const std::string& path);
    void setDrives(std::vector<FakeDrive> drives) { drives_ = std::move(drives); }
    FakeDrive* drive(char letter);
    void setSystemDirectory(std::string dir) { systemDirectory_ = std::move(dir); }
    void setScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }
    // The primary screen takes another size, and every window hears of it.
    void changeScreen(int width, int height);
    // Where the program's own file lies (default: the install folder of the course).
    void setProgramFolder(std::string folder) { programFolder_ = std::move(folder); }
    void setClock(double secondsSinceMidnight) { clock_ = secondsSinceMidnight; }
    double clock() const { return clock_; }
    // How far the clock moves on each pump of events.
    void setPumpStep(double seconds) { pumpStep_ = seconds; }
    // Runs while a message box is open (the user's reaction) before a button closes it.
    std::function<void(const MessageRecord&)> onMessageBox;
    // The buttons the user presses on boxes that offer a choice, in turn; with none left, Cancel.
    std::deque<platform::MessageAnswer> answers;
    // Runs before each directory match, with its path (a drive whose contents change under the program).
    std::function<void(const std::string&)> onProbe;
    // Called when a window is made to draw at once (Window::repaintNow).
    std::function<void(FakeWindow&)> onRepaintNow;
    // Runs once on the next pump of events (a user action arriving while the program waits).
    void schedule(std::function<void()> action) { scheduled_.push_back(std::move(action)); }
    // Faults armed on the file at a path and the counts of what was done to it, kept across its
    // openings (and across removing and adding it again).
    FaultPlan& faults(const std::string& path) { return *faultsFor(path); }
    // Another program holds the file open: the next opening of it for writing fails, later ones do not.
    void holdFileOpen(const std::string& path) { faults(path).holdOpen(); }
    // Arms one plan on the file at a path, which other paths may share (files on one disk).
    void setFaults(const std::string& path, std::shared_ptr<FaultPlan> plan);

    // --- what happened ---
    std::vector<MessageRecord> messages;
    std::vector<std::string> programStarts;
    std::vector<std::string> sounds;
    // How often the audio was readied ahead of a sound.
    int soundPreparations = 0;
    int taskbarShows = 0;
    std::optional<int> exitCode;
    int pumps = 0;
    // Each sleep until an event or a deadline, with the longest it was allowed to last; the clock
    // jumps to the first due timer or to the deadline, as a sleeping thread wakes.
    std::vector<double> waits;
    std::vector<std::string> pictureLoads;
    std::vector<std::string> probes;
    std::vector<char> labelQueries;  // drives asked for their volume label, in order
    // Names claimed by a running launcher on this machine; the process that ends releases its own.
    std::set<std::string> instanceClaims;
    // Message boxes without an owner brought to the front by a second start.
    int boxesBroughtToFront = 0;
    // The user's input dropped while it was held back, and the event processings of those waits.
    int droppedInput = 0;
    int pumpsHoldingInput = 0;
    bool inputHeld() const { return inputHeld_ > 0; }
    // Calls started aside that have not come back to the window thread yet.
    std::size_t asidesPending() const { return asides_.size(); }

    std::vector<FakeWindow*> windows() const;
    // The window the event loop lives for (created with endsEventLoop): the launcher window.
    FakeWindow* launcherWindow() const;
    // A window created with endsEventLoop was destroyed: the next runEventLoop returns at once
    // and clears it.
    bool quitPosted = false;

    // Runs the event loop until nothing is left to do; returns the exit code if the process ended.
    std::optional<int> runUntilIdle();
    // Runs an action that may end the process; returns the exit code if it did.
    std::optional<int> runToEnd(const std::function<void()>& action);

    // --- platform::Platform ---
    NormalFileMatch probeNormalFile(const std::string& path) override;
    std::vector<platform::DriveInfo> drives() override;
    std::string volumeLabel(char letter) override;
    bool folderExists(const std::string& path) override;
    std::string programFolder() override { return programFolder_; }
    platform::Picture loadPicture(const std::string& path) override;
    // Files: throws FileNotFound for a path not added (or a folder), FileExists when creating a name
    // taken, FileInUse as the path's fault plan holds it; creating, removing and flushing a folder
    // count as changes on the path's fault plan. removeFile also scripts the machine.
    std::unique_ptr<platform::RandomAccessFile> openFile(const std::string& path, platform::FileAccess access) override;
    std::unique_ptr<platform::RandomAccessFile> openFileIfExists(const std::string& path, platform::FileAccess access) override;
    std::unique_ptr<platform::RandomAccessFile> createFile(const std::string& path) override;
    bool removeFile(const std::string& path) override;
    void flushFolder(const std::string& path) override;
    std::unique_ptr<platform::Window> createWindow(const platform::WindowOptions& options) override;
    platform::MessageAnswer messageBox(const platform::Window* owner, const std::string& text, const std::string& caption,
                                       platform::MessageIcon icon, platform::MessageButtons buttons) override;
    void startAside(std::function<void()> work, std::function<void()> then) override;
    bool waitHoldingInput(double maxSeconds, const std::function<bool()>& done) override;
    void pumpEvents() override;
    void waitForEvents(double maxSeconds) override;
    void runEventLoop() override;
    int screenWidth() override { return screenWidth_; }
    int screenHeight() override { return screenHeight_; }
    bool claimSingleInstance(const std::string& name) override;
    bool bringRunningInstanceToFront(const std::string& captionPrefix, double maxSeconds) override;
    void startProgram(const std::string& path) override;
    void showTaskbar() override { ++taskbarShows; }
    void playSound(const std::string& path) override;
    void prepareSound() override { ++soundPreparations; }
    std::string systemDirectory() override { return systemDirectory_; }
    double secondsSinceMidnight() override { return clock_; }
    [[noreturn]] void endProcess(int exitCode) override;

    void forgetWindow(FakeWindow* window);

private:
    struct Entry {
        std::string storedPath;
        std::shared_ptr<FileBytes> bytes;
        FileAttributes attributes;
        bool removalPending = false;  // removed, but another program still holds it (FaultPlan::removalWaits)
    };
    static std::string key(const std::string& path);
    const Entry* find(const std::string& path) const;
    // Removed while another program still holds it: its name stays.
    bool removalPending(const std::string& path) const;
    bool removalHeld(const std::string& key) const;
    // Throws Error where the path's drive cannot be read.
    void checkDriveReady(const std::string& path) const;
    // Why the path's drive cannot be read; "" where it can.
    std::string driveUnreadable(const std::string& path) const;
    bool fireDueTimers();
    void processPending();
    void finishDueAsides();
    void advanceClock(double seconds);
    std::shared_ptr<FaultPlan> faultsFor(const std::string& path);

    std::map<std::string, Entry> files_;
    std::map<std::string, platform::Picture> pictures_;  // decoded already, by key
    std::vector<FakeDrive> drives_;
    std::string systemDirectory_ = "C:\\WINDOWS\\system32";
    int screenWidth_ = 1024;
    int screenHeight_ = 768;
    double clock_ = 12 * 3600.0;
    double elapsed_ = 0;  // the clock's seconds since the machine started, never wrapping
    double pumpStep_ = 0.05;
    std::string programFolder_ = "C:\\Program Files\\Tavimo06\\";
    // A call started aside comes back once the clock reaches the time it took.
    struct Aside {
        double dueAt;
        std::function<void()> then;
    };
    std::deque<Aside> asides_;
    int inputHeld_ = 0;
    int ownerlessBoxesUp_ = 0;
    std::deque<std::function<void()>> scheduled_;
    std::vector<FakeWindow*> windows_;
    std::map<std::string, std::shared_ptr<FaultPlan>> faults_;
};

}  // namespace fake
