#pragma once

// The comparison as JSON, written as it is made.

#include <filesystem>
#include <ostream>
#include <string_view>

#include "DiffShared.h"
#include "PlotStyleTable.h"
#include "TableDiff.h"

namespace cli::diff {

// Writes an object member by member, so that a diff of a hundred thousand styles is never held
// as one document. Arrays put one element on each line.
class JsonObjectWriter {
public:
    JsonObjectWriter(std::ostream& out, int depth) : m_out(out), m_depth(depth) { m_out << '{'; }
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    std::ostream& Key(std::string_view key) {
        m_out << (m_bEmpty ? "\n" : ",\n") << Pad(m_depth + 1) << Dump(std::string(key)) << ": ";
        m_bEmpty = false;
        return m_out;
    }
    void Member(std::string_view key, const Json& value) { Key(key) << Dump(value); }
    template <typename Range, typename ToJson>
    void Array(std::string_view key, const Range& items, ToJson toJson) {
        std::ostream& out = Key(key);
        bool empty = true;
        for (const auto& item : items) {
            out << (empty ? "[\n" : ",\n") << Pad(m_depth + 2) << Dump(toJson(item));
            empty = false;
        }
        if (empty)
            out << "[]";
        else
            out << '\n' << Pad(m_depth + 1) << ']';
    }
    void End() { m_out << '\n' << Pad(m_depth) << '}'; }

private:
    static std::string Pad(int depth) {
        return std::string(static_cast<std::size_t>(depth) * 2, ' ');
    }

    std::ostream& m_out;
    int m_depth;
    bool m_bEmpty = true;
};

Json SummaryJson(const compare::CTableDiff& diff);

// The whole comparison of two files as one object, its members indented for `depth`.
void WriteDiffJson(const std::filesystem::path& firstPath, const std::filesystem::path& secondPath,
                   const compare::CTableDiff& diff, const CPlotStyleTable& first,
                   const CPlotStyleTable& second, std::ostream& out, int depth);

} // namespace cli::diff
