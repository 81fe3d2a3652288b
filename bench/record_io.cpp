// Saving and loading the player's record: a record of 200 songs and 50 balls through the real prefs file
// (written, synced to disk and renamed) and read back into a record.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "data/database.h"
#include "engine/io/json.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"

namespace {

DataConfig big_record() {
    DataConfig record;
    for (int i = 0; i < 200; ++i)
        record.dataSong.push_back({i, "Song number " + std::to_string(i), i % 4, 1000 + i, i % 3 == 0, true, "EDM"});
    for (int i = 0; i < 50; ++i) record.dataNV.push_back({"Ball " + std::to_string(i), i, 100, 0, i % 3, i % 2 == 0});
    return record;
}

std::filesystem::path bench_dir() { return std::filesystem::temp_directory_path() / "tumbleroo-bench-record"; }

void BM_SaveRecord(benchmark::State& state) {
    engine::log::set_echo(false);
    std::filesystem::remove_all(bench_dir());
    engine::Prefs store(bench_dir());
    DataConfig record = big_record();
    for (auto _ : state) {
        ++record.diamond;  // a changed record, as every save after a run has
        store.set_string(database::k_record_key, engine::json::write_record(record));
        if (!store.save()) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(store.file_path()));
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadRecord(benchmark::State& state) {
    engine::log::set_echo(false);
    std::filesystem::remove_all(bench_dir());
    {
        engine::Prefs store(bench_dir());
        store.set_string(database::k_record_key, engine::json::write_record(big_record()));
        store.save();
    }
    for (auto _ : state) {
        engine::Prefs store(bench_dir());
        auto record = database::parse_record(store.get_string(database::k_record_key));
        if (!record) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
