#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchSamples.h"
#include "DialogTemplate.h"
#include "DovadudeDlg.h"
#include "PlotStyleFile.h"
#include "QtDialogWindow.h"
#include "QtUi.h"
#include "ShownDialog.h"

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

} // namespace

BENCHMARK(BM_App_Load_ColorDependent255);
BENCHMARK(BM_App_FillStyleList_ColorDependent255)->Arg(0)->Arg(1);
BENCHMARK(BM_App_Load_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_FillStyleList_Named100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_ScrollAfterFill_Named100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_App_DialogShown)->Unit(benchmark::kMillisecond);
