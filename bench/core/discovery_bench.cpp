// Discovery over a machine with 26 drives: 25 CD-ROM drives without the marker, the last one
// with it, so every drive is examined and the last runs a detection pass and the record write.
#include <benchmark/benchmark.h>

#include "support.h"

using namespace testing_support;

static void DiscoveryOver26Drives(benchmark::State& state) {
    fake::FakePlatform machine;
    installCourse(machine);
    machine.addTextFile(kInstall + "CDVer", "");
    std::vector<fake::FakeDrive> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) drives.emplace_back(letter, letter != 'C');
    machine.setDrives(drives);
    machine.addTextFile("Z:\\L5T1.dor", "");
    Launch launch(machine);
    if (launch.start()) {
        state.SkipWithError("start-up ended the process");
        return;
    }
    for (auto _ : state) {
        launch.context.config.cdDrive.clear();
        launch.context.config.termSelected.clear();
        machine.probes.clear();
        machine.pictureLoads.clear();
        launch.window->CheckCDDrive();
        benchmark::DoNotOptimize(launch.context.config.cdDrive);
    }
    if (launch.context.config.cdDrive != "Z") state.SkipWithError("the drive was not found");
}
BENCHMARK(DiscoveryOver26Drives)->Unit(benchmark::kMicrosecond);
