#pragma once
// platform::Platform on Win32.
#include <memory>

#include "platform/platform.h"

namespace platform::win32 {

class AsideWindow;

// Ends the process at once, giving up its claim of the session first (claimSingleInstance).
[[noreturn]] void exitProcess(unsigned exitCode);

class Win32Platform final : public Platform {
public:
    // Asks for per-monitor DPI awareness where the manifest was not honoured.
    Win32Platform();
    ~Win32Platform() override;

    NormalFileMatch probeNormalFile(const std::string& path) override;
    std::vector<DriveInfo> drives() override;
    std::string volumeLabel(char letter) override;
    bool folderExists(const std::string& path) override;
    std::string programFolder() override;
    Picture loadPicture(const std::string& path) override;
    std::unique_ptr<RandomAccessFile> openFile(const std::string& path, FileAccess access) override;
    std::unique_ptr<RandomAccessFile> openFileIfExists(const std::string& path, FileAccess access) override {
        return openNativeFileIfExists(path, access);
    }
    std::unique_ptr<RandomAccessFile> createFile(const std::string& path) override { return createNativeFile(path); }
    bool removeFile(const std::string& path) override { return removeNativeFile(path); }
    void flushFolder(const std::string& path) override { flushNativeFolder(path); }

    std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
    MessageAnswer messageBox(const Window* owner, const std::string& text, const std::string& caption,
                             MessageIcon icon, MessageButtons buttons) override;
    void startAside(std::function<void()> work, std::function<void()> then) override;
    bool waitHoldingInput(double maxSeconds, const std::function<bool()>& done) override;
    void pumpEvents() override;
    void waitForEvents(double maxSeconds) override;
    void runEventLoop() override;
    int screenWidth() override;
    int screenHeight() override;

    // single_instance.cpp
    bool claimSingleInstance(const std::string& name) override;
    bool bringRunningInstanceToFront(const std::string& captionPrefix, double maxSeconds) override;

    void startProgram(const std::string& path) override;
    void showTaskbar() override;
    void playSound(const std::string& path) override;
    void prepareSound() override;
    std::string systemDirectory() override;
    double secondsSinceMidnight() override;
    [[noreturn]] void endProcess(int exitCode) override;

private:
    // Where the calls started aside come back to the window thread; made when first needed.
    std::unique_ptr<AsideWindow> asideWindow_;
    // The claim of the session (single_instance.cpp): the id of the process that holds it, as that
    // process wrote it into the claim's shared memory.
    const volatile unsigned long* claimHolder_ = nullptr;
};

}  // namespace platform::win32
