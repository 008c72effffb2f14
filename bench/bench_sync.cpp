// How a batch of outputs is best put on the disk together: one syncfs after writing them all,
// an fdatasync for each, or each file's writeback started as soon as it is closed and one
// syncfs at the end. Each case writes the same 1,020 files of a CSV's size into a fresh folder;
// the case without any sync is the floor that the others are compared with.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

namespace {

enum class Sync { None, SyncFs, DataSyncEach, StartEachThenSyncFs };

constexpr int kFiles = 1020;
constexpr std::size_t kFileSize = 90 * 1024;

void WriteBatch(benchmark::State& state, Sync sync) {
    const std::string bytes(kFileSize, 'x');
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("dovadude-bench-sync-" + std::to_string(::getpid()));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = root / std::to_string(round++);
        std::filesystem::create_directories(folder);
        ::sync(); // every case starts from a clean page cache
        state.ResumeTiming();
        std::vector<std::string> written;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = (folder / (std::to_string(i) + ".csv")).string();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
                state.SkipWithError("cannot write the files");
                break;
            }
            if (sync == Sync::StartEachThenSyncFs)
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
            written.push_back(path);
        }
        if (sync == Sync::DataSyncEach) {
            for (const std::string& path : written) {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ::fdatasync(fd);
                ::close(fd);
            }
        }
        if (sync == Sync::SyncFs || sync == Sync::StartEachThenSyncFs) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::syncfs(fd);
            ::close(fd);
        }
    }
    std::filesystem::remove_all(root);
}

void BM_Batch_NoSync(benchmark::State& state) {
    WriteBatch(state, Sync::None);
}
void BM_Batch_SyncFs(benchmark::State& state) {
    WriteBatch(state, Sync::SyncFs);
}
void BM_Batch_DataSyncEach(benchmark::State& state) {
    WriteBatch(state, Sync::DataSyncEach);
}
void BM_Batch_StartEachThenSyncFs(benchmark::State& state) {
    WriteBatch(state, Sync::StartEachThenSyncFs);
}

} // namespace

BENCHMARK(BM_Batch_NoSync)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch_SyncFs)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch_DataSyncEach)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch_StartEachThenSyncFs)->Iterations(3)->Unit(benchmark::kMillisecond);

#endif
