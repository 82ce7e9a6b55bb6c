#pragma once
// platform::Platform on Win32.
#include "platform/platform.h"

namespace platform::win32 {

class Win32Platform final : public Platform {
public:
    // Asks for per-monitor DPI awareness where the manifest was not honoured.
    Win32Platform();

    std::string matchNormalFile(const std::string& path) override;
    std::vector<DriveInfo> drives() override;
    std::string volumeLabel(char letter) override;
    Picture loadPicture(const std::string& path) override;
    std::unique_ptr<RandomAccessFile> openFile(const std::string& path, FileAccess access) override;
    std::unique_ptr<RandomAccessFile> createFile(const std::string& path) override { return createNativeFile(path); }
    bool removeFile(const std::string& path) override { return removeNativeFile(path); }
    void flushFolder(const std::string& path) override { flushNativeFolder(path); }

    std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
    void messageBox(const Window* owner, const std::string& text, const std::string& caption,
                    MessageIcon icon) override;
    void pumpEvents() override;
    void waitForEvents(double maxSeconds) override;
    void runEventLoop() override;
    int screenWidth() override;
    int screenHeight() override;

    // single_instance.cpp
    bool claimSingleInstance(const std::string& name) override;
    void bringRunningInstanceToFront(const std::string& captionPrefix) override;

    void startProgram(const std::string& path) override;
    void showTaskbar() override;
    void playSound(const std::string& path) override;
    std::string systemDirectory() override;
    double secondsSinceMidnight() override;
    [[noreturn]] void endProcess(int exitCode) override;
};

}  // namespace platform::win32
