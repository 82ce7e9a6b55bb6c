#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "canvas/picture_decode.h"

namespace fake {

namespace {

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FakePlatform::FakePlatform() { drives_ = {{'C', false, true, "SYSTEM"}}; }
FakePlatform::~FakePlatform() = default;

std::string FakePlatform::key(const std::string& path) {
    std::string k = path;
    std::replace(k.begin(), k.end(), '/', '\\');
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k;
}

void FakePlatform::addFile(const std::string& path, std::vector<std::uint8_t> bytes, FileAttributes attributes) {
    files_[key(path)] = {path, std::make_shared<std::vector<std::uint8_t>>(std::move(bytes)), attributes};
}

void FakePlatform::addFolder(const std::string& path) {
    FileAttributes folder;
    folder.directory = true;
    addFile(path, std::vector<std::uint8_t>{}, folder);
}

void FakePlatform::addPictureFile(const std::string& path, int width, int height) {
    addFile(path);
    auto image = std::make_shared<platform::Image>();
    image->width = width;
    image->height = height;
    image->bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    pictures_[key(path)] = std::move(image);
}

bool FakePlatform::removeFile(const std::string& path) {
    FaultPlan& plan = faults(path);
    if (plan.held() && find(path))
        throw platform::FileInUse("Cannot remove " + platform::quoted(path) + ": the file is in use by another program", path);
    plan.folderChange(FileChange::Kind::Remove, path);
    if (plan.removalHeld()) {
        auto it = files_.find(key(path));
        if (it == files_.end()) return false;
        it->second.removalPending = true;  // its name stays until the other program lets go
        return true;
    }
    pictures_.erase(key(path));
    return files_.erase(key(path)) > 0;
}

std::unique_ptr<platform::RandomAccessFile> FakePlatform::createFile(const std::string& path) {
    if (removalPending(path))
        throw platform::FileInUse("Cannot create " + platform::quoted(path) +
                                      ": a file of that name is being removed, and another program still has it open",
                                  path);
    faults(path).folderChange(FileChange::Kind::Create, path);
    if (find(path)) throw platform::FileExists("Cannot create " + platform::quoted(path) + ": The file exists");
    addFile(path);
    return openFile(path, platform::FileAccess::ReadWrite);
}

bool FakePlatform::removalPending(const std::string& path) const {
    auto it = files_.find(key(path));
    return it != files_.end() && it->second.removalPending && removalHeld(it->first);
}

bool FakePlatform::removalHeld(const std::string& k) const {
    auto plan = faults_.find(k);
    return plan != faults_.end() && plan->second->removalHeld();
}

void FakePlatform::flushFolder(const std::string& path) { faults(path).folderChange(FileChange::Kind::FlushFolder, path); }

void FakePlatform::setFaults(const std::string& path, std::shared_ptr<FaultPlan> plan) { faults_[key(path)] = std::move(plan); }

bool FakePlatform::exists(const std::string& path) const { return find(path) != nullptr; }

const FakePlatform::Entry* FakePlatform::find(const std::string& path) const {
    auto it = files_.find(key(path));
    if (it == files_.end()) return nullptr;
    // Removed while another program held it: gone once that program let go.
    if (it->second.removalPending && !removalHeld(it->first)) return nullptr;
    return &it->second;
}

std::vector<std::uint8_t>& FakePlatform::fileBytes(const std::string& path) {
    auto it = files_.find(key(path));
    if (it == files_.end()) throw platform::Error("No file " + platform::quoted(path));
    return *it->second.bytes;
}

FakeDrive* FakePlatform::drive(char letter) {
    for (auto& d : drives_)
        if (std::toupper(static_cast<unsigned char>(d.letter)) == std::toupper(static_cast<unsigned char>(letter))) return &d;
    return nullptr;
}

std::string FakePlatform::driveUnreadable(const std::string& path) const {
    if (!path.empty() && path[0] == '\\') return "";  // rooted on the current drive
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return "The path " + platform::quoted(path) + " is not valid";
    for (const auto& d : drives_)
        if (std::toupper(static_cast<unsigned char>(d.letter)) == std::toupper(static_cast<unsigned char>(path[0])))
            return d.ready ? "" : std::string("The drive ") + d.letter + ": is not ready";
    return std::string("The drive ") + path[0] + ": does not exist";
}

void FakePlatform::checkDriveReady(const std::string& path) const {
    if (std::string why = driveUnreadable(path); !why.empty()) throw platform::Error(why);
}

platform::Platform::NormalFileMatch FakePlatform::probeNormalFile(const std::string& path) {
    probes.push_back(path);
    if (onProbe) onProbe(path);
    if (path.size() >= 2 && path[1] == ':')
        if (const FakeDrive* d = drive(path[0])) advanceClock(d->probeSeconds);
    if (std::string why = driveUnreadable(path); !why.empty()) return {{}, why};
    const Entry* entry = find(path);
    if (entry == nullptr) return {};
    const FileAttributes& a = entry->attributes;
    if (a.directory || a.hidden || a.system) return {};
    return {baseName(entry->storedPath), {}};
}

std::vector<platform::DriveInfo> FakePlatform::drives() {
    std::vector<platform::DriveInfo> result;
    for (const auto& d : drives_) result.push_back({d.letter, d.type});
    return result;
}

std::string FakePlatform::volumeLabel(char letter) {
    labelQueries.push_back(letter);
    const FakeDrive* d = drive(letter);
    if (d == nullptr) return "";
    advanceClock(d->labelSeconds);
    return d->ready ? d->label : "";
}

bool FakePlatform::folderExists(const std::string& path) {
    std::string k = key(path);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    if (k.size() == 2 && k[1] == ':') return drive(k[0]) != nullptr;
    if (const Entry* entry = find(k)) return entry->attributes.directory;
    // A folder holds what lies beneath it.
    const std::string prefix = k + "\\";
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

void FakePlatform::advanceClock(double seconds) {
    clock_ += seconds;
    if (clock_ >= 86400.0) clock_ -= 86400.0;
    elapsed_ += seconds;
}

void FakePlatform::changeScreen(int width, int height) {
    setScreenSize(width, height);
    for (FakeWindow* window : std::vector<FakeWindow*>(windows_))
        if (window->onScreenChange) window->onScreenChange();
}

void FakePlatform::startAside(std::function<void()> work, std::function<void()> then) {
    // The work runs now, on this thread; the time it takes shows as a later return: the clock runs
    // on while it works and goes back after, and `then` comes once the clock has caught up.
    const double clock = clock_, elapsed = elapsed_;
    work();
    const double took = elapsed_ - elapsed;
    clock_ = clock;
    elapsed_ = elapsed;
    asides_.push_back({elapsed + took, std::move(then)});
}

void FakePlatform::finishDueAsides() {
    for (;;) {
        auto due = asides_.end();
        for (auto it = asides_.begin(); it != asides_.end(); ++it)
            if (it->dueAt <= elapsed_ && (due == asides_.end() || it->dueAt < due->dueAt)) due = it;
        if (due == asides_.end()) return;
        std::function<void()> then = std::move(due->then);
        asides_.erase(due);
        then();
    }
}

bool FakePlatform::waitHoldingInput(double maxSeconds, const std::function<bool()>& done) {
    ++inputHeld_;
    struct Release {
        int& held;
        ~Release() { --held; }
    } release{inputHeld_};
    const double deadline = elapsed_ + std::max(0.0, maxSeconds);
    for (int i = 0; !done(); ++i) {
        if (elapsed_ >= deadline) break;
        if (i == 100000) throw platform::Error("A wait holding the user's input never ended");
        // Awake at once for what is queued, otherwise at the next return of a call, the next timer
        // or the end of the wait.
        double wake = deadline;
        bool queued = !scheduled_.empty();
        for (const Aside& aside : asides_) wake = std::min(wake, aside.dueAt);
        for (FakeWindow* window : windows_) {
            queued = queued || window->hasPosted();
            for (auto& timer : window->timers())
                if (timer->armed() && !timer->running && timer->dueAt >= 0)
                    wake = std::min(wake, elapsed_ + std::max(0.0, timer->dueAt - clock_));
        }
        if (std::isinf(wake) && !queued) throw platform::Error("A wait holding the user's input waits for nothing");
        if (!queued) advanceClock(wake - elapsed_);
        ++pumpsHoldingInput;
        processPending();
    }
    return done();
}

platform::Picture FakePlatform::loadPicture(const std::string& path) {
    pictureLoads.push_back(path);
    if (path.empty()) return nullptr;
    const Entry* entry = find(path);
    if (entry == nullptr || entry->attributes.directory)
        throw platform::Error("Cannot load picture " + platform::quoted(path) + ": file not found");
    if (auto it = pictures_.find(key(path)); it != pictures_.end()) return it->second;
    return canvas::decodePicture(*entry->bytes, path);
}

std::unique_ptr<platform::RandomAccessFile> FakePlatform::openFile(const std::string& path, platform::FileAccess access) {
    auto file = openFileIfExists(path, access);
    if (!file) throw platform::FileNotFound("Cannot open " + platform::quoted(path) + ": file not found");
    return file;
}

std::unique_ptr<platform::RandomAccessFile> FakePlatform::openFileIfExists(const std::string& path,
                                                                           platform::FileAccess access) {
    if (removalPending(path))
        throw platform::FileInUse("Cannot open " + platform::quoted(path) +
                                      ": the file is being removed, and another program still has it open",
                                  path);
    const Entry* entry = find(path);
    if (entry == nullptr || entry->attributes.directory || entry->attributes.link) return nullptr;
    return MemoryFile::open(entry->bytes, path, access, faultsFor(path));
}

std::shared_ptr<FaultPlan> FakePlatform::faultsFor(const std::string& path) {
    auto& plan = faults_[key(path)];
    if (!plan) plan = std::make_shared<FaultPlan>();
    return plan;
}

std::unique_ptr<platform::Window> FakePlatform::createWindow(const platform::WindowOptions& options) {
    auto window = std::make_unique<FakeWindow>(*this, options);
    windows_.push_back(window.get());
    return window;
}

void FakePlatform::forgetWindow(FakeWindow* window) {
    if (window->options.endsEventLoop) quitPosted = true;
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

std::vector<FakeWindow*> FakePlatform::windows() const { return windows_; }

FakeWindow* FakePlatform::launcherWindow() const {
    for (FakeWindow* w : windows_)
        if (w->options.endsEventLoop) return w;
    return nullptr;
}

platform::MessageAnswer FakePlatform::messageBox(const platform::Window* owner, const std::string& text,
                                                const std::string& caption, platform::MessageIcon icon,
                                                platform::MessageButtons buttons) {
    using platform::MessageAnswer;
    MessageAnswer answer = MessageAnswer::Ok;
    if (buttons == platform::MessageButtons::RetryCancel) {
        answer = answers.empty() ? MessageAnswer::Cancel : answers.front();
        if (!answers.empty()) answers.pop_front();
    }
    messages.push_back({text, caption, icon, owner != nullptr ? owner->handle() : 0, buttons, answer});
    const MessageRecord record = messages.back();
    struct Up {
        int& boxes;
        bool ownerless;
        ~Up() { boxes -= ownerless; }
    } up{ownerlessBoxesUp_, owner == nullptr};
    ownerlessBoxesUp_ += up.ownerless;
    // The box takes the activation from the active window and gives it back as it closes; its own
    // message loop runs what the windows posted themselves meanwhile.
    std::vector<FakeWindow*> deactivated;
    for (FakeWindow* window : windows_) {
        if (!window->active()) continue;
        window->deactivate();
        deactivated.push_back(window);
    }
    for (FakeWindow* window : windows_) window->runPosted();
    if (onMessageBox) onMessageBox(record);
    for (FakeWindow* window : deactivated)
        if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) window->activate();
    return answer;
}

bool FakePlatform::fireDueTimers() {
    bool any = false;
    for (FakeWindow* window : std::vector<FakeWindow*>(windows_)) {
        for (auto& timer : window->timers()) {
            if (!timer->armed()) {
                timer->dueAt = -1;
                continue;
            }
            any = true;
            if (timer->dueAt < 0) timer->dueAt = clock_ + timer->interval() / 1000.0;
            if (clock_ < timer->dueAt || timer->running || !timer->onTick) continue;
            timer->dueAt = clock_ + timer->interval() / 1000.0;
            ++timer->ticks;
            timer->running = true;
            struct Reset { FakeTimer& t; ~Reset() { t.running = false; } } reset{*timer};
            timer->onTick();
        }
    }
    return any;
}

void FakePlatform::pumpEvents() {
    ++pumps;
    advanceClock(pumpStep_);
    processPending();
}

void FakePlatform::waitForEvents(double maxSeconds) {
    waits.push_back(maxSeconds);
    double sleep = scheduled_.empty() ? std::max(0.0, maxSeconds) : 0.0;  // a user action wakes it at once
    for (FakeWindow* window : windows_)
        for (auto& timer : window->timers())
            if (timer->armed() && !timer->running && timer->dueAt >= 0)
                sleep = std::min(sleep, std::max(0.0, timer->dueAt - clock_));
    advanceClock(sleep);
    processPending();
}

void FakePlatform::processPending() {
    // Posted messages come before user input, and timers last.
    for (FakeWindow* window : std::vector<FakeWindow*>(windows_)) window->runPosted();
    std::deque<std::function<void()>> now;
    now.swap(scheduled_);
    for (auto& action : now) action();
    finishDueAsides();
    fireDueTimers();
}

void FakePlatform::runEventLoop() {
    // Idle once no timer is armed and no user action waits; a bound keeps a faulty test finite.
    for (int i = 0; i < 100000; ++i) {
        if (quitPosted) {
            quitPosted = false;  // taken, as the quit message is
            return;
        }
        bool armed = false, posted = false;
        for (FakeWindow* w : windows_) {
            for (auto& t : w->timers()) armed = armed || (t->armed() && !t->running);
            posted = posted || w->hasPosted();
        }
        if (!armed && !posted && scheduled_.empty() && asides_.empty()) return;
        pumpEvents();
    }
    throw platform::Error("The event loop never went idle");
}

std::optional<int> FakePlatform::runToEnd(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::ProcessExit& exit) {
        return exit.code;
    }
    return std::nullopt;
}

std::optional<int> FakePlatform::runUntilIdle() { return runToEnd([this] { runEventLoop(); }); }

bool FakePlatform::claimSingleInstance(const std::string& name) { return instanceClaims.insert(name).second; }

bool FakePlatform::bringRunningInstanceToFront(const std::string& captionPrefix, double maxSeconds) {
    const double deadline = elapsed_ + maxSeconds;
    for (;;) {
        bool found = false;
        for (FakeWindow* w : windows_) {
            if (w->caption().rfind(captionPrefix, 0) != 0) continue;
            if (w->state == platform::WindowState::Minimized) w->restore();
            ++w->broughtToFront;
            found = true;
        }
        if (found) return true;
        // The running launcher's box, up before its window is.
        if (ownerlessBoxesUp_ > 0) {
            ++boxesBroughtToFront;
            return true;
        }
        if (elapsed_ >= deadline) return false;
        // Looked for again a moment later; the machine's scheduled actions stand for what the other
        // launcher does meanwhile.
        advanceClock(0.1);
        std::deque<std::function<void()>> now;
        now.swap(scheduled_);
        for (auto& action : now) action();
    }
}

void FakePlatform::startProgram(const std::string& path) {
    const Entry* entry = find(path);
    if (entry == nullptr || entry->attributes.directory)
        throw platform::Error("Cannot start the program " + platform::quoted(path) + ": file not found");
    programStarts.push_back(path);
}

void FakePlatform::playSound(const std::string& path) {
    // The system plays its default sound when the file is missing; record which one played.
    sounds.push_back(exists(path) ? path : "(default system sound)");
}

void FakePlatform::endProcess(int code) {
    exitCode = code;
    // Only a launcher that got its claim runs far enough to end through here.
    instanceClaims.clear();
    throw platform::ProcessExit{code};
}

}  // namespace fake
