// One stored-settings write, as every landing coin makes ("Money"), against the 16.7 ms
// of a 60 Hz frame. The SQLite store commits each write durably (WAL, synchronous=FULL);
// the in-memory store shows the floor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/settings_store.h"

namespace {

namespace fs = std::filesystem;

void BM_SettingsWrite_Sqlite(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("ss_bench_settings_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ss::Log log;
    {
        auto settings = ss::OpenSqliteSettings((folder / "settings.db").string(), log);
        float money = 0.0f;
        for (auto _ : state) {
            money += 10.0f;
            settings->SetFloat("Money", money);
        }
    }
    fs::remove_all(folder);
}
// Wall time: the cost of a durable write is mostly waiting for the disk, not CPU.
BENCHMARK(BM_SettingsWrite_Sqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SettingsWrite_Memory(benchmark::State& state) {
    ss::MemorySettings settings;
    float money = 0.0f;
    for (auto _ : state) {
        money += 10.0f;
        settings.SetFloat("Money", money);
    }
}
BENCHMARK(BM_SettingsWrite_Memory)->Unit(benchmark::kMicrosecond);

}  // namespace
