#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

#include "PlotStyleFile.h"
#include "SampleTables.h"
#include "TestEnvironment.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "AddressSanitizer.h"

using plotstyle::LoadOutcome;
using plotstyle::LoadPlotStyleBytes;
namespace fs = std::filesystem;

namespace {

CPlotStyleTable Parsed(const std::string& text) {
    CPlotStyleTable table;
    table.ParseText(text.c_str());
    return table;
}

// What a file's bytes must give, worked out with zlib's streaming inflate instead of the loader's
// one bounded call: the text, when the body inflates completely into at most N bytes.
std::optional<std::string> ExpectedText(const std::vector<unsigned char>& file) {
    if (file.size() < 60)
        return std::nullopt;
    const std::uint32_t declared =
        file[52] | file[53] << 8 | file[54] << 16 | static_cast<std::uint32_t>(file[55]) << 24;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(file.data() + 60);
    stream.avail_in = static_cast<uInt>(file.size() - 60);
    std::string text;
    int status = Z_OK;
    while (status == Z_OK) {
        unsigned char chunk[4096];
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(reinterpret_cast<const char*>(chunk), sizeof chunk - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the body ends inside the stream
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || text.size() > declared)
        return std::nullopt;
    return text;
}

// Loads the bytes from an exactly sized heap copy, so that the address sanitizer sees any read
// past their end, into a table that already holds something.
void ExpectLoadAsZlibSays(const std::vector<unsigned char>& file) {
    CPlotStyleTable table = Parsed("plot_style{\n0{\nname=\"previous\n}\n}\n");
    const CPlotStyleTable before = table;
    std::unique_ptr<unsigned char[]> exact(new unsigned char[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    const LoadOutcome outcome = LoadPlotStyleBytes({exact.get(), file.size()}, table);
    if (const std::optional<std::string> text = ExpectedText(file)) {
        ASSERT_EQ(outcome, LoadOutcome::Loaded);
        EXPECT_EQ(table, Parsed(*text));
    } else {
        ASSERT_EQ(outcome, LoadOutcome::NotPlotStyleTable);
        EXPECT_EQ(table, before);
    }
}

} // namespace

TEST(HostileFile, EveryBitFlippedInTurnGivesWhatZlibMakesOfIt) {
    // Header, declared length and body alike: most flips break the stream or its checksum, some
    // change only N or a header byte nobody reads.
    const std::vector<unsigned char> good = sample::MakeFile(sample::NamedText(2));
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        SCOPED_TRACE(testing::Message() << "byte " << bit / 8 << " bit " << bit % 8);
        std::vector<unsigned char> flipped = good;
        flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        ExpectLoadAsZlibSays(flipped);
        if (HasFatalFailure())
            return;
    }
}

TEST(HostileFile, DeclaredLengthsFarFromWhatTheBodyGives) {
    // Line breaks compress about a thousandfold, close to the most deflate can do: the loader must
    // not take such a body for one too short to fill N.
    const std::string dense = std::string(4 << 20, '\n') + "plot_style{\n0{\nname=\"end\n}\n}\n";
    const std::string sparse = sample::ColorDependentText(2);
    const auto size = static_cast<std::uint32_t>(dense.size());
    struct Case {
        const std::string& text;
        std::uint32_t declared;
    };
    const Case cases[] = {
        {dense, size},         {dense, size - 1},     {dense, 0x80000000u}, {dense, 0xFFFFFFFFu},
        {sparse, 0},           {sparse, 1},           {sparse, 59},         {sparse, 60},
        {sparse, 0x7FFFFFFFu}, {sparse, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes of text, N " << c.declared);
        ExpectLoadAsZlibSays(sample::MakeFile(c.text, c.declared));
    }
}

// In a Korean user's code page a pair that forms no character gives one default character and
// decoding goes on after its first byte, also where the pair ends a line: iconv had already gone
// past such a pair when it reported it, and skipping one byte more ran past the end of the line.
// (Windows takes the code page from the thread, not the environment, and decodes with the system.)
// One long line, then many pieces of the file that inflate to nothing: each piece must cost the
// time zlib takes to skip it, not another search of the whole line held so far. Before, 8 MiB of
// padding under a 32 MiB line took ten times as long as the line alone; now about as long.
TEST(HostileFile, PaddingInsideALongLineCostsNoMoreThanItsOwnInflation) {
    const fs::path dir = fs::temp_directory_path();
    const std::string stem = "dovadude-padded-" + std::to_string(std::random_device()());
    const fs::path plain = dir / (stem + "-plain.ctb"), padded = dir / (stem + "-padded.ctb");
    constexpr std::size_t kLine = 16u << 20;
    ASSERT_TRUE(sample::WriteFile(plain.string(), sample::MakePaddedFile(kLine, 0)));
    ASSERT_TRUE(sample::WriteFile(padded.string(), sample::MakePaddedFile(kLine, 2 * kLine)));
    // The least processor time of a few loads, which other work on the machine can only raise.
    const auto leastTime = [&](const fs::path& path) {
        std::clock_t least = std::numeric_limits<std::clock_t>::max();
        for (int run = 0; run < 3; ++run) {
            CPlotStyleTable table;
            const std::clock_t start = std::clock();
            EXPECT_EQ(plotstyle::LoadPlotStyleFile(path, table), LoadOutcome::Loaded);
            least = std::min(least, std::clock() - start);
            EXPECT_EQ(table.m_arrStyles.GetAt(0).m_strName.size(), kLine);
        }
        return static_cast<double>(least);
    };
    const double plainTime = leastTime(plain), paddedTime = leastTime(padded);
    fs::remove(plain);
    fs::remove(padded);
    EXPECT_LT(paddedTime, 3 * plainTime + CLOCKS_PER_SEC / 100.0)
        << "padded " << paddedTime / CLOCKS_PER_SEC << " s, plain " << plainTime / CLOCKS_PER_SEC
        << " s";
}

#ifndef _WIN32
TEST(HostileFile, BrokenDoubleByteCharacterAtTheEndOfALine) {
    const dovadude_test::ScopedEnv korean("LC_ALL", "ko_KR.UTF-8");
    CPlotStyleTable table;
    ASSERT_EQ(LoadPlotStyleBytes(sample::MakeFile("plot_style{\n0{\nname=\"\xA2\xE8\n"
                                                  "description=\"\xA2\xE8X\n}\n}\n"),
                                 table),
              LoadOutcome::Loaded);
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0].m_strName, u"??");
    EXPECT_EQ(table.m_arrStyles[0].m_strDescription, u"??X");
}
#endif

#ifndef _WIN32
// Another program keeps replacing the file while the viewer loads it: cut to nothing, written
// again in pieces, shortened, overwritten in place by a file of another length. Each load gives
// one of the fixed outcomes and leaves the table alone, or gives one of the two tables whole.
TEST(HostileFile, AFileRewrittenWhileItLoads) {
    const fs::path path =
        fs::temp_directory_path() / ("dovadude-hostile-" + std::to_string(::getpid()) + ".ctb");
    const std::string textA = sample::ColorDependentText(255);
    const std::string textB = sample::NamedText(300);
    const std::vector<unsigned char> fileA = sample::MakeFile(textA);
    const std::vector<unsigned char> fileB = sample::MakeFile(textB);
    const CPlotStyleTable tableA = Parsed(textA), tableB = Parsed(textB);
    ASSERT_TRUE(sample::WriteFile(path.string(), fileA));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (unsigned round = 0; !stop; ++round) {
            const std::vector<unsigned char>& bytes = round % 2 ? fileB : fileA;
            const int fd = ::open(path.c_str(), round % 4 == 0 ? O_WRONLY | O_TRUNC : O_WRONLY);
            if (fd < 0)
                continue;
            const std::size_t half = bytes.size() / 2;
            bool ok = ::pwrite(fd, bytes.data(), half, 0) == static_cast<ssize_t>(half);
            ok = ok &&
                 ::pwrite(fd, bytes.data() + half, bytes.size() - half, static_cast<off_t>(half)) ==
                     static_cast<ssize_t>(bytes.size() - half);
            if (ok && round % 5 == 4)
                ok = ::ftruncate(fd, static_cast<off_t>(bytes.size() * 2 / 3)) == 0;
            ::close(fd);
            (void)ok;
            // Let some loads find the file whole as well.
            std::this_thread::sleep_for(std::chrono::microseconds(round % 3 * 200));
        }
    });

    std::map<LoadOutcome, int> seen;
    CPlotStyleTable table;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int load = 0; load < 2000 && std::chrono::steady_clock::now() < deadline; ++load) {
        const CPlotStyleTable before = table;
        const LoadOutcome outcome = plotstyle::LoadPlotStyleFile(path, table);
        ++seen[outcome];
        if (outcome == LoadOutcome::Loaded)
            EXPECT_TRUE(table == tableA || table == tableB) << "load " << load;
        else
            EXPECT_EQ(table, before) << "load " << load;
        if (HasFailure())
            break;
    }
    stop = true;
    writer.join();
    fs::remove(path);
    std::string counts;
    for (const auto& [outcome, count] : seen)
        counts += std::to_string(static_cast<int>(outcome)) + ":" + std::to_string(count) + " ";
    RecordProperty("outcomes", counts);
    std::printf("outcomes (outcome:loads) %s\n", counts.c_str());
}
#endif

#ifndef _WIN32
namespace {

#ifndef DOVADUDE_ADDRESS_SANITIZER
// Lets this process use only `headroom` more bytes of address space than it uses now.
void LimitAddressSpace(std::size_t headroom) {
    std::size_t pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
    const struct rlimit lowered { limit, limit };
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &lowered) != 0)
        std::_Exit(2);
}
#endif

// In a child process under a lowered address-space limit: the load must end with the fourth
// message and leave the previous table as it was, and the process goes on to say so.
void ExpectRefusedWithin(std::size_t headroom,
                         const std::function<LoadOutcome(CPlotStyleTable&)>& load) {
#ifdef DOVADUDE_ADDRESS_SANITIZER
    (void)headroom;
    (void)load;
    GTEST_SKIP()
        << "needs a lowered address-space limit, which the address sanitizer cannot run under";
#else
    const CPlotStyleTable before = Parsed("plot_style{\n0{\nname=\"previous\n}\n}\n");
    EXPECT_EXIT(
        {
            CPlotStyleTable table = before;
            LimitAddressSpace(headroom);
            const LoadOutcome outcome = load(table);
            std::_Exit(outcome == LoadOutcome::NotPlotStyleTable && table == before ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
#endif
}

} // namespace

// Two million record openings make a text of 6 MB in a file of a few kilobytes, and a table of
// some 300 MB: more than the process may have. Nothing caps the number of styles; memory itself
// runs out, and that is a file that cannot be loaded.
TEST(HostileFile, ATableLargerThanMemoryIsRefused) {
    std::string text = "plot_style{\n";
    for (int i = 0; i < 2'000'000; ++i)
        text += "0{\n";
    const std::vector<unsigned char> file = sample::MakeFile(text);
    ASSERT_LT(file.size(), 64u * 1024);
    ExpectRefusedWithin(64u << 20,
                        [&](CPlotStyleTable& table) { return LoadPlotStyleBytes(file, table); });
}

// A valid header and then 3.5 GB of anything: the body is refused after its first piece, without
// the rest of the file being read or held.
TEST(HostileFile, AHugeFileThatIsNoTableIsRefusedAfterItsFirstPiece) {
    const fs::path path =
        fs::temp_directory_path() / ("dovadude-huge-" + std::to_string(::getpid()) + ".ctb");
    std::vector<unsigned char> start = sample::MakeFile("plot_style{\n");
    start.resize(62); // the header and the two bytes of a zlib stream's own header
    ASSERT_TRUE(sample::WriteFile(path.string(), start));
    if (::truncate(path.c_str(), 3500LL * 1000 * 1000) != 0) {
        fs::remove(path);
        GTEST_SKIP() << "no sparse file of 3.5 GB here";
    }
    ExpectRefusedWithin(64u << 20, [&](CPlotStyleTable& table) {
        return plotstyle::LoadPlotStyleFile(path, table);
    });
    fs::remove(path);
}
#endif
