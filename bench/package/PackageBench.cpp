/** @file Costs of the media package and the registry: opening members, loose-file misses, look-ups by name.
 */
#include "package/PackageFiles.h"
#include "package/TestZip.h"
#include "resources/PallixResources.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class tBenchResource : public tResource {
    PUBLISHED_CLASS(tBenchResource, tResource)
public:
    void Load() override { Loaded = true; }
    void Unload() override { Loaded = false; }
};

/// A package of one deflated 1 MB member and one stored 64 KB member in a private folder.
struct tBenchPackage {
    tBenchPackage() {
        char pattern[] = "/tmp/tolvek-bench-XXXXXX";
        Root = mkdtemp(pattern);
        Previous = fs::current_path();
        fs::current_path(Root);
        SetExecutableFolder(Root.string());
        WriteFile("Media.Plix", BuildZip({{"Media/big.bin", PatternBytes(1 << 20), true},
                                          {"Media/small.bin", PatternBytes(65536, 3)}})
                                    .Data);
        MountPackage("Media.Plix");
    }
    ~tBenchPackage() {
        UnmountAllPackages();
        fs::current_path(Previous);
        fs::remove_all(Root);
    }
    fs::path Root, Previous;
};

void BM_OpenDeflatedMember(benchmark::State& state) {
    tBenchPackage package;
    for (auto _ : state) {
        tPackageFileStream s("Media/big.bin");
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_OpenDeflatedMember);

void BM_OpenStoredMember(benchmark::State& state) {
    tBenchPackage package;
    for (auto _ : state) {
        tPackageFileStream s("Media/small.bin");
        benchmark::DoNotOptimize(s.Memory());
    }
}
BENCHMARK(BM_OpenStoredMember);

void BM_LooseFileMiss(benchmark::State& state) {
    tBenchPackage package;
    for (auto _ : state) {
        std::string name = "Media/Sprites/Frog.png";
        benchmark::DoNotOptimize(FindLooseFile(name));
    }
}
BENCHMARK(BM_LooseFileMiss);

void BM_FindResource(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("Resource_" + std::to_string(i * 7919 % 100003));
        (new tBenchResource)->SetName(names.back());
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindResource(names[i++ % names.size()]));
    }
    FreeAllResources();
}
BENCHMARK(BM_FindResource)->Arg(100)->Arg(5000);

} // namespace

BENCHMARK_MAIN();
