#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "BenchSamples.h"
#include "DialogTemplate.h"
#include "DovadudeDlg.h"
#include "PlotStyleFile.h"
#include "QtDialogWindow.h"
#include "QtListPrint.h"
#include "QtUi.h"
#include "Resource.h"
#include "ShownDialog.h"
#include "StyleFilter.h"

// The viewer's list: FillStyleList against the load of the same table, scrolling afterwards, and
// the dialog from nothing to shown. Headless unless a platform is chosen.
namespace {

QApplication& Application() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "dovadude-bench";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: Qt must not be torn down among static destructors.
        return new QApplication(argc, argv);
    }();
    return *application;
}

const std::filesystem::path& ColorDependent() {
    return bench::ColorDependent().path;
}

const std::filesystem::path& Named() {
    return bench::Named().path;
}

// The main dialog, shown, with a table loaded.
struct LoadedDialog : CShownDialog {
    explicit LoadedDialog(const std::filesystem::path& file) {
        if (!Show())
            qFatal("the dialog was not shown");
        dlg.LoadPlotStyleFile(file.u16string());
    }
};

void LoadOnly(benchmark::State& state, const std::filesystem::path& file) {
    CPlotStyleTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(plotstyle::LoadPlotStyleFile(file, table));
    state.counters["styles"] = static_cast<double>(table.m_arrStyles.GetSize());
}

void FillStyleList(benchmark::State& state, const std::filesystem::path& file) {
    Application();
    LoadedDialog shown(file);
    for (auto _ : state) {
        shown.dlg.FillStyleList();
        if (state.range(0) != 0)
            shown.List().viewport()->repaint();
    }
    state.counters["rows"] = shown.List().model()->rowCount();
}

// After a rebuild: jump to the end and back, each repainted at once.
void ScrollAfterFill(benchmark::State& state, const std::filesystem::path& file) {
    Application();
    LoadedDialog shown(file);
    shown.dlg.FillStyleList();
    QScrollBar& bar = *shown.List().verticalScrollBar();
    for (auto _ : state) {
        bar.setValue(bar.maximum());
        shown.List().viewport()->repaint();
        bar.setValue(0);
        shown.List().viewport()->repaint();
    }
}

void BM_App_Load_ColorDependent255(benchmark::State& state) {
    LoadOnly(state, ColorDependent());
}
void BM_App_FillStyleList_ColorDependent255(benchmark::State& state) {
    FillStyleList(state, ColorDependent());
}
void BM_App_Load_Named100000(benchmark::State& state) {
    LoadOnly(state, Named());
}
void BM_App_FillStyleList_Named100000(benchmark::State& state) {
    FillStyleList(state, Named());
}
void BM_App_ScrollAfterFill_Named100000(benchmark::State& state) {
    ScrollAfterFill(state, Named());
}

// From nothing to the dialog on screen, inside a running application: window, controls, 13
// columns, the first paint.
void BM_App_DialogShown(benchmark::State& state) {
    Application();
    for (auto _ : state) {
        CShownDialog shown;
        if (!shown.Show())
            state.SkipWithError("the dialog was not shown");
        shown.window->repaint();
    }
}

// A click on a title of the 100,000-style list, as the viewer does it: the dialog's logic sorts
// with the core, the model is reset, the columns refitted and the list repainted. Each click
// sorts by another column (Screening and Lineweight in turn). The core's sort of the same rows
// alone is timed beside it in the same run, and the counter "desktop_per_core" gives the ratio.
void BM_App_SortByTitle_Named100000(benchmark::State& state) {
    Application();
    LoadedDialog shown(Named());
    shown.dlg.FillStyleList();
    const CPlotStyleTable& table = shown.dlg.GetPlotStyleTable();
    std::vector<std::size_t> fileOrder(table.m_arrStyles.GetSize());
    std::iota(fileOrder.begin(), fileOrder.end(), std::size_t{0});
    using Clock = std::chrono::steady_clock;
    Clock::duration core{};
    Clock::duration desktop{};
    std::int64_t clicks = 0;
    for (auto _ : state) {
        const int column = clicks % 2 == 0 ? 7 : 10;
        const Clock::time_point start = Clock::now();
        shown.dlg.OnColumnClick(IDC_LIST_STYLES, column);
        shown.List().viewport()->repaint();
        desktop += Clock::now() - start;

        state.PauseTiming();
        std::vector<std::size_t> rows = fileOrder;
        const Clock::time_point sorting = Clock::now();
        SortStyleRows(rows, table, static_cast<std::size_t>(column), false);
        core += Clock::now() - sorting;
        benchmark::DoNotOptimize(rows.data());
        state.ResumeTiming();
        ++clicks;
    }
    const auto ms = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() /
               static_cast<double>(std::max<std::int64_t>(clicks, 1));
    };
    state.counters["desktop_ms"] = ms(desktop);
    state.counters["core_ms"] = ms(core);
    state.counters["desktop_per_core"] = ms(core) > 0 ? ms(desktop) / ms(core) : 0;
    state.counters["rows"] = shown.List().model()->rowCount();
}

// Print… of the 100,000-style list into Qt's PDF printer: the longest stretch the window goes
// without handling its events ("blocked_ms"), the whole run ("print_ms"), and how far printing
// raises the process's peak memory ("peak_rise_mb"; 0 when it stays under the load's peak).
void BM_App_Print_Named100000(benchmark::State& state) {
    Application();
    LoadedDialog shown(Named());
    shown.dlg.FillStyleList();
    const QTemporaryDir folder;
    using Clock = std::chrono::steady_clock;
    const auto peakKb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_maxrss);
    };
    const std::u16string path = Named().u16string();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setOutputFileName(folder.filePath(QStringLiteral("list.pdf")));
        const double before = peakKb();
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        Clock::duration longest{};
        // The window answers where printing lets it, as the progress window does.
        const ui::PrintOutcome outcome = PrintStyleList(
            printer, ui::ShownTable{shown.dlg.GetPlotStyleTable(), path, shown.dlg.GetShownRows()},
            [&](const ui::PrintProgress&) {
                longest = std::max(longest, Clock::now() - last);
                QCoreApplication::processEvents();
                last = Clock::now();
                return true;
            });
        if (outcome != ui::PrintOutcome::Printed)
            state.SkipWithError("the list was not printed");
        const Clock::time_point end = Clock::now();
        longest = std::max(longest, end - last);
        state.counters["print_ms"] = std::chrono::duration<double, std::milli>(end - start).count();
        state.counters["blocked_ms"] = std::chrono::duration<double, std::milli>(longest).count();
        state.counters["peak_rise_mb"] = (peakKb() - before) / 1024;
        state.counters["pdf_mb"] =
            static_cast<double>(QFileInfo(printer.outputFileName()).size()) / (1 << 20);
    }
    state.counters["rows"] = static_cast<double>(shown.dlg.GetShownRows().size());
    state.counters["peak_mb"] = peakKb() / 1024;
}

} // namespace

BENCHMARK(BM_App_Load_ColorDependent255);
BENCHMARK(BM_App_FillStyleList_ColorDependent255)->Arg(0)->Arg(1);
BENCHMARK(BM_App_Load_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_FillStyleList_Named100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_ScrollAfterFill_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_DialogShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_SortByTitle_Named100000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_App_Print_Named100000)->Unit(benchmark::kMillisecond)->Iterations(1);
