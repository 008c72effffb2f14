/*
 * Drives a print run through IPagedPrint in two phases: the rows are measured in batches of
 * kRowsPerBatch, then the printer's job is started, the pages are printed one at a time and the
 * job is ended. RunPagedPrint fills one PrintProgress as it goes and hands it to keepGoing between
 * steps. Value and Text read that progress, and switch from measuring to printing once m_nPages is
 * set.
 */
#include "PagedPrint.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace ui {

namespace {

// Rows measured between looks at the clock, and how long the window may wait at most.
constexpr std::size_t kRowsPerBatch = 64;
constexpr std::chrono::milliseconds kSlice{50};

// Builds the decimal digits from the lowest up, each put in front. The do-loop gives "0" for zero.
// For 250 it makes "0", then "50", then "250".
std::u16string Number(std::size_t value) {
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    return text;
}

} // namespace

// With kProgressEnd at 1000, half is 500. With 128 of 256 rows measured the value is 250, and with
// 3 of 10 pages printed it is 500 + 150 = 650. Zero rows give 0 rather than a division by zero.
int PrintProgress::Value() const {
    const int half = kProgressEnd / 2;
    if (m_nPages == 0)
        return m_nRows == 0 ? 0 : static_cast<int>(m_nRowsMeasured * half / m_nRows);
    return half + static_cast<int>(m_nPagesPrinted * half / m_nPages);
}

// The page named is the next one to print, held at m_nPages once all are done. After 2 of 250
// pages the text is "Printing page 3 of 250…", and after all 250 it is page 250.
std::u16string PrintProgress::Text() const {
    if (m_nPages == 0)
        return u"Preparing the pages\u2026";
    return u"Printing page " + Number(std::min(m_nPagesPrinted + 1, m_nPages)) + u" of " +
           Number(m_nPages) + u"\u2026";
}

PrintOutcome RunPagedPrint(IPagedPrint& job, std::size_t rows,
                           const std::function<bool(const PrintProgress&)>& keepGoing) {
    using Clock = std::chrono::steady_clock;
    PrintProgress progress;
    progress.m_nRows = rows;
    Clock::time_point asked = Clock::now();
    // Between steps: the window answers once the slice is used up, or always when `now`.
    const auto carryOn = [&](bool now) {
        // An empty keepGoing never cancels. Resetting asked after each call keeps the time
        // keepGoing itself takes out of the next slice.
        if (!keepGoing || (!now && Clock::now() - asked < kSlice))
            return true;
        const bool going = keepGoing(progress);
        asked = Clock::now();
        return going;
    };

    bool started = false;
    try {
        for (std::size_t row = 0; row < rows;) {
            const std::size_t end = std::min(rows, row + kRowsPerBatch);
            job.MeasureRows(row, end);
            row = end;
            progress.m_nRowsMeasured = row;
            if (!carryOn(false))
                return PrintOutcome::Cancelled;
        }
        // At least 1, so that Value and Text switch to printing even when the layout reports no
        // pages. The loop below still counts with PageCount itself.
        progress.m_nPages = std::max<std::size_t>(job.PageCount(), 1);
        // Here keepGoing is always asked, so the user can cancel before anything reaches the
        // printer.
        if (!carryOn(true))
            return PrintOutcome::Cancelled;
        if (!job.StartDocument())
            return PrintOutcome::Failed;
        // The catch below aborts a job only while started is set. It is cleared before
        // EndDocument, so a bad_alloc thrown there does not abort an ended job.
        started = true;
        for (std::size_t page = 0; page < job.PageCount(); ++page) {
            if (!job.PrintPage(page)) {
                job.AbortDocument();
                return PrintOutcome::Failed;
            }
            progress.m_nPagesPrinted = page + 1;
            // There is no check after the last page, which goes straight on to EndDocument.
            if (page + 1 < job.PageCount() && !carryOn(false)) {
                job.AbortDocument();
                return PrintOutcome::Cancelled;
            }
        }
        started = false;
        return job.EndDocument() ? PrintOutcome::Printed : PrintOutcome::Failed;
    } catch (const std::bad_alloc&) {
        if (started)
            job.AbortDocument();
        return PrintOutcome::OutOfMemory;
    }
}

} // namespace ui
