#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "PlotStyleTable.h"

namespace {

std::string Record(const char* number, const std::string& name) {
    std::string record = " ";
    record.append(number).append("{\n  name=\"").append(name);
    record.append("\n  description=\"d").append(name).append("\n }\n");
    return record;
}

CPlotStyleTable Parsed(const std::string& text) {
    CPlotStyleTable table;
    table.ParseText(text.c_str());
    return table;
}

// A loaded table keeps its texts in its own memory; a style taken out of it in any way must stay
// whole after the table is gone (the address sanitizer run sees any read of freed memory).
TEST(TableMemory, StylesTakenOutOfATableOutliveIt) {
    std::optional<CPlotStyleTable> table =
        Parsed("plot_style{\n" + Record("0", "First pen") + Record("1", "Second pen") + "}\n");
    ASSERT_NE(table->m_arrStyles.GetMemory(), nullptr);
    const CColorStyle copied = table->m_arrStyles[0];
    CColorStyle assigned;
    assigned = table->m_arrStyles[1];
    CColorStyle& inTable = const_cast<CColorStyle&>(table->m_arrStyles[1]);
    const CColorStyle moved = std::move(inTable);
    const CPlotStyleTable copiedTable = *table;
    CPlotStyleTable movedTable = std::move(*table);
    table.reset();

    EXPECT_EQ(copied.m_strName, u"First pen");
    EXPECT_EQ(assigned.m_strDescription, u"dSecond pen");
    EXPECT_EQ(moved.m_strName, u"Second pen");
    EXPECT_EQ(copiedTable.m_arrStyles[1].m_strName, u"Second pen");
    EXPECT_EQ(movedTable.m_arrStyles[0].m_strDescription, u"dFirst pen");
    EXPECT_EQ(copiedTable, movedTable);
    EXPECT_EQ(movedTable.m_arrStyles[0].m_strName.c_str()[9], u'\0');
}

// A record that repeats one key keeps only the last text: the table's memory does not grow with
// the number of repeats.
TEST(TableMemory, ARepeatedKeyDoesNotPileUp) {
    std::string text = "plot_style{\n 0{\n";
    for (int i = 0; i < 200000; ++i)
        text.append("  name=\"").append(std::to_string(i)).append(" name that is long enough\n");
    text += " }\n}\n";
    const CPlotStyleTable table = Parsed(text);
    ASSERT_EQ(table.m_arrStyles.GetSize(), 1u);
    EXPECT_EQ(table.m_arrStyles[0].m_strName, u"199999 name that is long enough");
    EXPECT_LE(table.m_arrStyles.GetMemory()->GetReservedBytes(), 64u * 1024);
}

TEST(TableMemory, AllocationsAreAlignedAndLargeOnesDoNotStrandTheChunk) {
    CTableMemory memory;
    auto* small = static_cast<unsigned char*>(memory.Allocate(3, 1));
    auto* aligned = static_cast<unsigned char*>(memory.Allocate(8, 8));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 8, 0u);
    EXPECT_GE(aligned, small + 3);
    // Larger than any chunk so far: it gets memory of its own, and the small allocations go on
    // in the chunk they were using.
    auto* large = static_cast<unsigned char*>(memory.Allocate(3 * 1024 * 1024, 16));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % 16, 0u);
    large[3 * 1024 * 1024 - 1] = 1;
    auto* after = static_cast<unsigned char*>(memory.Allocate(8, 8));
    EXPECT_EQ(after, aligned + 8);
    memory.GiveBackLast(after, 8);
    EXPECT_EQ(memory.Allocate(8, 8), after);
}

} // namespace
