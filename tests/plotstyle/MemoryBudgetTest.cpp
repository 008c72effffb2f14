#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "MemoryBudget.h"
#include "PlotStyleFile.h"
#include "SampleTables.h"

using plotstyle::LoadOutcome;
using plotstyle::LoadPlotStyleBytes;

namespace {

// Lowers the load's memory budget for one scope.
class ScopedBudget {
public:
    explicit ScopedBudget(std::size_t bytes) { plotstyle::SetLoadMemoryBudgetForTesting(bytes); }
    ScopedBudget(const ScopedBudget&) = delete;
    ScopedBudget& operator=(const ScopedBudget&) = delete;
    ~ScopedBudget() { plotstyle::SetLoadMemoryBudgetForTesting(0); }
};

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(MemoryBudget, FollowsTheMachineAndNeverFallsBelowAMillionStyles) {
    EXPECT_GE(plotstyle::LoadMemoryBudget(), plotstyle::kLeastLoadMemoryBudget);
    {
        ScopedBudget lowered(1u << 20);
        EXPECT_EQ(plotstyle::LoadMemoryBudget(), 1u << 20);
    }
    EXPECT_GE(plotstyle::LoadMemoryBudget(), plotstyle::kLeastLoadMemoryBudget);
    // A fiftieth of the least budget holds twenty thousand styles of the usual shape.
    ScopedBudget fiftieth(plotstyle::kLeastLoadMemoryBudget / 50);
    CPlotStyleTable table;
    ASSERT_EQ(LoadPlotStyleBytes(sample::MakeFile(sample::NamedText(20000)), table),
              LoadOutcome::Loaded);
    EXPECT_EQ(table.m_arrStyles.GetSize(), 20000u);
}

TEST(MemoryBudget, ACapHoldsOnItsOwnThreadAndOnlyLowers) {
    std::size_t capped = 0;
    std::size_t underLowerTest = 0;
    std::thread([&] {
        plotstyle::CapLoadMemoryBudgetOnThisThread(1u << 20);
        capped = plotstyle::LoadMemoryBudget();
        ScopedBudget lowered(1u << 10);
        underLowerTest = plotstyle::LoadMemoryBudget();
    }).join();
    EXPECT_EQ(capped, 1u << 20);
    EXPECT_EQ(underLowerTest, 1u << 10);
    EXPECT_GE(plotstyle::LoadMemoryBudget(), plotstyle::kLeastLoadMemoryBudget);
}

// Small files that would each take far more than the budget: every one stops with the fourth
// message and leaves the table that was there, however the memory would have been taken.
TEST(MemoryBudget, AFileThatWouldTakeMoreIsRefusedAndTheTableKept) {
    struct Case {
        const char* what;
        std::string text;
    };
    constexpr std::size_t kBudget = 16u << 20;
    const std::vector<Case> cases = {
        // A file of 30 KB that would take a gigabyte.
        {"empty records", "plot_style{\n" + Repeated("0{\n", 10'000'000)},
        {"texts",
         "plot_style{\n0{\n" + Repeated("name=\"" + std::string(200, 'n') + "\ndescription=\"" +
                                            std::string(200, 'd') + "\n",
                                        40'000)},
        {"lineweights", "custom_lineweight_table{\n" + Repeated("0=1\n", 4'000'000)},
        {"one long line", "plot_style{\n0{\nname=\"" + std::string(kBudget, 'x') + "\n}\n}\n"},
        {"one long line to decode",
         "plot_style{\n0{\nname=\"" + std::string(kBudget / 2, '\xe9') + "\n}\n}\n"},
        {"the table's description", "description=\"" + std::string(kBudget / 2 + 1, 'd') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> file = sample::MakeFile(c.text);
        CPlotStyleTable table;
        table.ParseText("plot_style{\n0{\nname=\"previous\n}\n}\n");
        const CPlotStyleTable before = table;
        {
            ScopedBudget lowered(kBudget);
            plotstyle::LoadDamage damage = plotstyle::LoadDamage::None;
            EXPECT_EQ(LoadPlotStyleBytes(file, table, plotstyle::UserAnsiCodePage, &damage),
                      LoadOutcome::NotPlotStyleTable);
            EXPECT_EQ(damage, plotstyle::LoadDamage::TooMuchMemory);
        }
        EXPECT_EQ(table, before);
        // Within the machine's budget the same file loads (a gigabyte of records is left out).
        if (c.text.size() < (16u << 20) + 4096) {
            EXPECT_EQ(LoadPlotStyleBytes(file, table), LoadOutcome::Loaded);
        }
    }
}
