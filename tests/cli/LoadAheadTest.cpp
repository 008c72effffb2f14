#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoadAhead.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"

namespace fs = std::filesystem;

namespace {

fs::path Fixture(const std::string& name, const std::vector<unsigned char>& bytes) {
    const fs::path path = fs::temp_directory_path() / ("dovadude-load-ahead-" + name);
    EXPECT_TRUE(sample::WriteFile(path.string(), bytes));
    return path;
}

} // namespace

// Only tables that loaded are handed over, in the order given; whatever failed ahead (a missing
// file, a broken one, standard input, a table beyond the share of memory that loads on the
// caller's own budget) is left to the caller.
TEST(LoadAhead, HandsOverLoadedTablesInOrderAndLeavesTheRestToTheCaller) {
    const fs::path small = Fixture("small.stb", sample::MakeFile(sample::NamedText(3)));
    const fs::path large = Fixture("large.stb", sample::MakeFile(sample::NamedText(20000)));
    const fs::path broken = Fixture("broken.stb", {'P', 'I', 'A', 'F', 'I', 'L', 'E'});
    const std::vector<fs::path> files = {small, "-",    fs::temp_directory_path() / "no-such.stb",
                                         large, broken, small};
    const std::vector<bool> handedOver = {true, false, false, false, false, true};
    // The second round stops part-way: the thread must end with tables still waiting.
    for (const std::size_t taken : {files.size(), std::size_t{1}}) {
        cli::CLoadAhead ahead(files, std::size_t{1} << 20);
        for (std::size_t i = 0; i < taken; ++i) {
            SCOPED_TRACE(files[i].string());
            const std::optional<CPlotStyleTable> table = ahead.TakeNext();
            ASSERT_EQ(table.has_value(), handedOver[i]);
            if (table) {
                EXPECT_EQ(table->m_arrStyles.GetSize(), 3u);
            }
        }
    }
    CPlotStyleTable table;
    EXPECT_EQ(plotstyle::LoadPlotStyleFile(large, table), plotstyle::LoadOutcome::Loaded);
    for (const fs::path& path : {small, large, broken})
        fs::remove(path);
}

// Stopping early, with more files left than the queue holds and the loading thread waiting for
// room, ends at once: the waiting thread is woken and joins.
TEST(LoadAhead, StoppingWhileTheLoaderWaitsForRoomDoesNotHang) {
    const fs::path small = Fixture("room.stb", sample::MakeFile(sample::NamedText(3)));
    const std::vector<fs::path> files(cli::CLoadAhead::kMostWaiting * 4, small);
    auto stopped = std::async(std::launch::async, [&] {
        cli::CLoadAhead ahead(files);
        EXPECT_TRUE(ahead.TakeNext().has_value());
        // Time for the loader to fill the queue and wait for room.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    if (stopped.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the load-ahead thread did not stop";
        std::_Exit(1); // a hung thread cannot be joined
    }
    fs::remove(small);
}
