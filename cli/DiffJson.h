#pragma once

// The comparison as JSON, written as it is made.

#include <filesystem>
#include <optional>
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
    // A path under `key`, and where it is not UTF-8 (so that its shown form may stand for
    // another's too), its exact bytes as hexadecimal digits under `key` + "_bytes".
    void PathMember(std::string_view key, const std::filesystem::path& path);
    // An array written an element at a time: BeginArray, any number of Element, EndArray.
    void BeginArray(std::string_view key) {
        Key(key);
        m_bArrayEmpty = true;
    }
    void Element(const Json& value) { ElementStart() << Dump(value); }
    // Starts an element whose text the caller writes to the stream returned, on one line.
    std::ostream& ElementStart() {
        m_out << (m_bArrayEmpty ? "[\n" : ",\n") << Pad(m_depth + 2);
        m_bArrayEmpty = false;
        return m_out;
    }
    void EndArray() {
        if (m_bArrayEmpty)
            m_out << "[]";
        else
            m_out << '\n' << Pad(m_depth + 1) << ']';
    }
    template <typename Range, typename ToJson>
    void Array(std::string_view key, const Range& items, ToJson toJson) {
        BeginArray(key);
        for (const auto& item : items)
            Element(toJson(item));
        EndArray();
    }
    void End() { m_out << '\n' << Pad(m_depth) << '}'; }

private:
    static std::string Pad(int depth) {
        return std::string(static_cast<std::size_t>(depth) * 2, ' ');
    }

    std::ostream& m_out;
    int m_depth;
    bool m_bEmpty = true;
    bool m_bArrayEmpty = true;
};

Json SummaryJson(const compare::CDiffSummary& diff);

// The whole comparison of two files as one object, its members indented for `depth`, written as
// the comparison finds each difference. `same`, when the caller knows it already, saves the look
// ahead that the object's "same" member needs. Returns what was compared.
compare::CDiffSummary WriteDiffJson(const std::filesystem::path& firstPath,
                                    const std::filesystem::path& secondPath,
                                    const CPlotStyleTable& first, const CPlotStyleTable& second,
                                    std::ostream& out, int depth,
                                    std::optional<bool> same = std::nullopt);

} // namespace cli::diff
