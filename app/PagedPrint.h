#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Printing the list in short steps, so that the window keeps answering and the user can cancel:
// first every row is measured (only where each page starts is kept, so that each footer can say
// how many pages there are), then the pages are printed one at a time. Both UI layers drive
// their own layout through it.
namespace ui {

// What the layer's layout does for a print run.
class IPagedPrint {
public:
    virtual ~IPagedPrint() = default;
    // Takes the measuring steps [begin, end) after those already taken: a step is a row, or a
    // row in one of the passes of a layout that goes over the rows more than once.
    virtual void MeasureRows(std::size_t begin, std::size_t end) = 0;
    // The number of pages, once every step is taken.
    virtual std::size_t PageCount() const = 0;
    // The printer's job: false when the printer refused.
    virtual bool StartDocument() = 0;
    virtual bool PrintPage(std::size_t page) = 0;
    virtual bool EndDocument() = 0;
    // Ends a started job without printing it, as far as the printer allows.
    virtual void AbortDocument() = 0;
};

// How far a run is, for its progress window: measuring steps taken, then pages printed.
struct PrintProgress {
    std::size_t m_nRowsMeasured = 0;
    std::size_t m_nRows = 0;
    std::size_t m_nPagesPrinted = 0;
    std::size_t m_nPages = 0; // 0 while the rows are measured

    // From 0 to kProgressEnd: measuring takes the first half, printing the second.
    int Value() const;
    // "Preparing the pages…", then "Printing page 3 of 250…".
    std::u16string Text() const;
};
inline constexpr int kProgressEnd = 1000;

enum class PrintOutcome { Printed, Cancelled, Failed, OutOfMemory };

// Runs the whole print, `rows` measuring steps first. `keepGoing` is called between steps, a few
// times a second at most and once before the printer's job starts; it lets the window answer, and
// returning false cancels the run. A cancelled or failed job is aborted; running out of memory
// aborts it too.
PrintOutcome RunPagedPrint(IPagedPrint& job, std::size_t rows,
                           const std::function<bool(const PrintProgress&)>& keepGoing);

// What the user is told when the list could not be printed, or not for want of memory.
inline constexpr std::u16string_view kPrintFailedText = u"The list could not be printed.";
inline constexpr std::u16string_view kPrintOutOfMemoryText =
    u"There is not enough memory to print the list.";
inline constexpr std::u16string_view kPrintProgressTitle = u"Printing";
// A run shows its progress window once it has taken this long.
inline constexpr std::chrono::milliseconds kPrintProgressDelay{1000};

} // namespace ui
