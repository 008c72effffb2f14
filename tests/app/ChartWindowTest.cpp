/*
 * Drives the pen chart window through the main dialog and checks its layout, keyboard order,
 * on-screen drawing, saved files and printed output. Each test gets a freshly shown dialog from
 * init, loads a sample table by queuing its path and clicking Browse, then opens the chart with
 * the view command; the chart tool's window is what the tests act on. Saved and printed files are
 * compared with what the command-line tool writes for the same table and choices, reading page
 * counts, sizes and word positions back with pdfinfo and pdftotext. The two sample tables are
 * written once into a temporary directory that every test shares.
 */
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "ChartCanvas.h"
#include "DialogActions.h"
#include "QtChartWindow.h"
#include "SampleTables.h"
#include "ShownDialog.h"

// "Pen chart…" from the main dialog: the window, its drawing, saving and printing.
class ChartWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the sample tables and every saved, printed or CLI-written file; it lives for the whole
    // test case, so the files written in initTestCase are there for each test.
    QTemporaryDir m_files;
    // Recreated by init and destroyed by cleanup, so each test starts with no table loaded and no
    // chart window open.
    std::unique_ptr<CShownDialog> m_shown;

    QString File(const QString& name) const { return m_files.filePath(name); }

    // The queued path answers the file dialog that the Browse click opens, loading the table; the
    // pen chart command then opens the window, and the result is null when none opened.
    CQtChartWindow* OpenChart(const QString& table) {
        m_shown->ui.FileNameAnswers().Queue(File(table).toStdU16String());
        QTest::mouseClick(m_shown->window->findChild<QPushButton*>("IDC_BUTTON_BROWSE"),
                          Qt::LeftButton);
        m_shown->dlg.OnCommand(ID_VIEW_PEN_CHART);
        return m_shown->ui.ChartTool().Window();
    }
    // An unreadable file gives an empty array, so a missing output compares unequal to a real one
    // instead of stopping the test here.
    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Gives the program's standard output, or a "failed: " text when it does not finish within 60
    // seconds or exits non-zero; callers test that prefix.
    static QString Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringLiteral("failed: ") + program;
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // pdfinfo's page count, width and height in points.
    static std::array<double, 3> PdfPages(const QString& pdf) {
        // The pattern needs the Pages line before the first Page size line, with any lines
        // between; when pdfinfo failed or nothing matches, all three numbers are zero.
        const QRegularExpressionMatch match =
            QRegularExpression(
                QStringLiteral("Pages: +([0-9]+)\n(?:.*\n)*Page size: +([0-9.]+) x ([0-9.]+) pts"))
                .match(Run(QStringLiteral("pdfinfo"), {pdf}));
        if (!match.hasMatch())
            return {};
        return {match.captured(1).toDouble(), match.captured(2).toDouble(),
                match.captured(3).toDouble()};
    }
    // Where the first word `word` starts on the first page, in points from the left edge.
    static double WordLeft(const QString& pdf, const QString& word) {
        // With -bbox, pdftotext writes each word of page 1 as a word element with its box; the
        // first element whose text is exactly the escaped word gives its xMin, and -1 means not
        // found.
        const QString boxes =
            Run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
        const QRegularExpression found(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                           .arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch match = found.match(boxes);
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        // The colour-dependent table lays out 255 styles over several pages; the named table with
        // three styles serves where a small file is enough.
        QVERIFY(sample::WriteFile(File("colour.ctb").toStdString(),
                                  sample::MakeFile(sample::ColorDependentText())));
        QVERIFY(sample::WriteFile(File("named.stb").toStdString(),
                                  sample::MakeFile(sample::NamedText(3))));
    }
    void init() {
        m_shown = std::make_unique<CShownDialog>();
        // Messages are captured instead of shown, so tests can count and read them through
        // ShownMessages.
        m_shown->ui.CaptureMessages();
        QVERIFY(m_shown->Show());
    }
    void cleanup() { m_shown.reset(); }

    void opensForTheShownTableAndIsKeyboardUsable() {
        // QPointer turns null if the window is deleted, which the last check relies on after
        // Escape.
        QPointer<CQtChartWindow> window = OpenChart("colour.ctb");
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("colour.ctb \u2014 Pen chart"));
        // The 255 styles need more than one page, and the summary label, found by its accessible
        // name, must report both numbers.
        QCOMPARE(window->Layout().StyleCount(), std::size_t(255));
        QVERIFY(window->Layout().PageCount() > 1);
        QLabel* summary = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->accessibleName() == QStringLiteral("Pages"))
                summary = label;
        QVERIFY(summary != nullptr);
        QCOMPARE(summary->text(),
                 QStringLiteral("255 styles on %1 pages").arg(window->Layout().PageCount()));

        // The paper changes the layout; the pages' view starts with the focus.
        window->SetPaper(chart::Paper::A3);
        // The A3 page is 297 mm wide, so the layout's size follows the paper at once.
        QCOMPARE(window->Layout().Size().width, 297.0);
        // QTRY because focus arrives only after pending events run; the pages view is where the
        // focus starts.
        QTRY_COMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Chart pages"));
        QStringList order;
        // Eight Tab presses pass the seven other controls and land back on the pages view, which
        // shows that the order wraps.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(order, (QStringList{"Print\u2026", "Save\u2026", "Close", "Paper", "Zoom",
                                     "Layout", "Group alike styles", "Chart pages"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape may delete the window or only hide it; either passes.
        QTRY_VERIFY(!window || !window->isVisible());
    }

    // At 100 % a millimetre of the page is the screen's; the swatches show the colours the
    // layout gives them.
    void drawsThePagesSwatches() {
        CQtChartWindow* window = OpenChart("colour.ctb");
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Fit width is taken first so the following checks prove that switching to Actual really
        // changed the scale.
        window->SetZoom(CQtChartWindow::Zoom::FitWidth);
        const double fitted = window->Scale();
        window->SetZoom(CQtChartWindow::Zoom::Actual);
        // At Actual the scale is pixels per millimetre, the logical DPI over 25.4; at 96 DPI that
        // is about 3.78.
        QCOMPARE(window->Scale(), window->logicalDpiX() / 25.4);
        QVERIFY(fitted != window->Scale());

        // grab renders the pages view into an image, so drawn pixel colours can be read back.
        const QImage shown = window->Pages().grab().toImage();
        const chart::ChartPage page = window->Layout().Page(0);
        int swatches = 0;
        for (const chart::ChartRow& row : page.m_rows) {
            // Rows with no swatch colour are skipped; only coloured swatches are compared.
            if (!row.m_swatch.color)
                continue;
            // The page's corner is 12 pixels in from the view's.
            const QPoint middle(
                static_cast<int>(12 + (row.m_swatch.x + row.m_swatch.width / 2) * window->Scale()),
                static_cast<int>(12 +
                                 (row.m_swatch.y + row.m_swatch.height / 2) * window->Scale()));
            // The point above is the swatch's centre in millimetres times the scale plus the
            // 12-pixel offset: a swatch at x 20 mm and 10 mm wide, at 3.78 pixels per millimetre,
            // lands at 12 + 25 × 3.78, about 106.
            const chart::Rgb want = *row.m_swatch.color;
            QCOMPARE(shown.pixelColor(middle), QColor(want.r, want.g, want.b));
            ++swatches;
        }
        // More than five coloured swatches keeps the check from passing on an almost empty page.
        QVERIFY(swatches > 5);
        // Outside the page is the view's background, inside its margin white paper.
        QCOMPARE(shown.pixelColor(13, 13), QColor(Qt::white));
        // (5, 5) lies before the page's 12-pixel corner, so it shows the view's background, which
        // must differ from the white paper at (13, 13).
        QVERIFY(shown.pixelColor(5, 5) != QColor(Qt::white));
    }

    // Save… writes the bytes the CLI writes, in the format the name asks for.
    void saveGivesTheClisBytes_data() {
        // Each row gives the table, the file to save relative to the temporary directory, and the
        // CLI arguments standing for the same window choices.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("choices"); // as the CLI takes them
        QTest::newRow("PDF") << "colour.ctb"
                             << "saved/colour.pdf" << QStringList{};
        QTest::newRow("SVG") << "named.stb"
                             << "saved/named.svg" << QStringList{};
        // The upper-case extension must pick the same format in the window and in the CLI.
        QTest::newRow("PNG") << "named.stb"
                             << "saved/named.PNG" << QStringList{};
        // Tiles with grouping, and grouping alone on the default rows arrangement, cover both
        // choices.
        QTest::newRow("tiles, grouped")
            << "colour.ctb"
            << "saved/grouped.pdf" << QStringList{"--layout", "tiles", "--group"};
        QTest::newRow("rows, grouped") << "colour.ctb"
                                       << "saved/grouped-rows.pdf" << QStringList{"--group"};
    }
    void saveGivesTheClisBytes() {
        QFETCH(QString, table);
        QFETCH(QString, target);
        QFETCH(QStringList, choices);
        // Both folders must exist before either writer runs; mkpath also succeeds when a folder is
        // already there from an earlier row.
        QVERIFY(QDir(m_files.path()).mkpath("saved") && QDir(m_files.path()).mkpath("cli"));
        CQtChartWindow* window = OpenChart(table);
        QVERIFY(window);
        // The window's choices mirror the CLI flags: "tiles" in the list means tiles, anything
        // else rows, and "--group" turns grouping on.
        window->SetChoices({choices.contains("tiles") ? chart::ChartArrangement::Tiles
                                                      : chart::ChartArrangement::Rows,
                            choices.contains("--group")});
        // The queued path answers the file dialog that Save opens.
        m_shown->ui.FileNameAnswers().Queue(File(target).toStdU16String());
        window->Save();
        // No captured message means the save went through without a warning.
        QCOMPARE(m_shown->ui.ShownMessages().size(), std::size_t(0));

        // The CLI writes under cli/ with the same file name, so its format follows the same
        // extension.
        const QString expected = File("cli/" + QFileInfo(target).fileName());
        QVERIFY(!Run(QStringLiteral(DOVADUDE_CLI),
                     QStringList{"chart", "-o", expected, File(table)} + choices)
                     .startsWith("failed"));
        const QByteArray bytes = ReadAll(File(target));
        // More than 100 bytes keeps two empty or missing files from comparing equal.
        QVERIFY(bytes.size() > 100);
        QCOMPARE(bytes, ReadAll(expected));
    }

    // The table's own file, named another way, is not saved over.
    void saveRefusesTheTablesOwnFile() {
        CQtChartWindow* window = OpenChart("named.stb");
        QVERIFY(window);
        const QByteArray before = ReadAll(File("named.stb"));
        // "saved/../named.stb" names the table's own file by another spelling.
        m_shown->ui.FileNameAnswers().Queue(File("saved/../named.stb").toStdU16String());
        // The folder exists by the time Save runs, so the path leads to the table through a real
        // directory.
        QVERIFY(QDir(m_files.path()).mkpath("saved"));
        window->Save();
        // Exactly one warning with the fixed sentence, and the table's bytes are unchanged.
        QCOMPARE(m_shown->ui.ShownMessages().size(), std::size_t(1));
        QCOMPARE(m_shown->ui.ShownMessages().back().m_strText,
                 std::u16string(u"The chart is not saved over the table it shows."));
        QCOMPARE(m_shown->ui.ShownMessages().back().m_icon, ui::MessageIcon::Warning);
        QCOMPARE(ReadAll(File("named.stb")), before);
    }

    // Printing to a PDF printer: the chart's pages at the paper's true size, where the CLI's PDF
    // has them, one for one.
    void printsAtTrueScale() {
        CQtChartWindow* window = OpenChart("colour.ctb");
        QVERIFY(window);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(File("printed.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        // An A4 printer holds the chart's page at true size, so no mismatch text comes before
        // printing.
        QVERIFY(PaperMismatch(printer, window->Layout().Size()).isEmpty());
        QVERIFY(PrintChart(printer, window->Layout()));

        const QString cli = File("cli.pdf");
        QVERIFY(!Run(QStringLiteral(DOVADUDE_CLI), {"chart", "-o", cli, File("colour.ctb")})
                     .startsWith("failed"));
        // Qt's PDF writer gives the paper in whole points.
        const std::array<double, 3> printed = PdfPages(File("printed.pdf"));
        const std::array<double, 3> written = PdfPages(cli);
        // The CLI's PDF has more than one page, and the printed PDF must have the same count.
        QVERIFY(written[0] > 1);
        QCOMPARE(printed[0], written[0]);
        // 210 mm is 595.28 points and 297 mm is 841.89 points; whole-point sizes such as 595 and
        // 842 fall within half a point.
        QVERIFY(qAbs(printed[1] - 210 / 25.4 * 72) < 0.5);
        QVERIFY(qAbs(printed[2] - 297 / 25.4 * 72) < 0.5);
        // The CLI's label position is the reference: "100 mm:" is tried first, and "mm:" is used
        // when that is not found.
        const double left =
            WordLeft(cli, "100 mm:") < 0 ? WordLeft(cli, "mm:") : WordLeft(cli, "100 mm:");
        QVERIFY(left > 0);
        // The printed label must start within half a point of the CLI's, so the page is not
        // shifted or scaled.
        QVERIFY(qAbs(WordLeft(File("printed.pdf"), "mm:") - left) < 0.5);
    }

    // A chart's page that the printer's paper cannot hold at true size is said before printing.
    void paperMismatch_data() {
        // Paper sizes are carried as ints so both enums pass through the data table.
        QTest::addColumn<int>("printerPaper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("chartPaper");
        QTest::addColumn<bool>("fits");
        // clang-format off
        QTest::newRow("A4 on A4")           << int(QPageSize::A4)     << false << int(chart::Paper::A4)     << true;
        QTest::newRow("Letter on Letter")   << int(QPageSize::Letter) << false << int(chart::Paper::Letter) << true;
        QTest::newRow("A4 on A3")           << int(QPageSize::A3)     << false << int(chart::Paper::A4)     << true;
        // An A3 chart page is 420 mm tall against A4's 297.
        QTest::newRow("A3 on A4")           << int(QPageSize::A4)     << false << int(chart::Paper::A3)     << false;
        // An A4 chart page is 297 mm tall against Letter's 279.4.
        QTest::newRow("A4 on Letter")       << int(QPageSize::Letter) << false << int(chart::Paper::A4)     << false;
        // A Letter chart page is 215.9 mm wide against A4's 210.
        QTest::newRow("Letter on A4")       << int(QPageSize::A4)     << false << int(chart::Paper::Letter) << false;
        // Landscape A4 paper is only 210 mm tall, short of the chart page's 297.
        QTest::newRow("A4 on A4 landscape") << int(QPageSize::A4)     << true  << int(chart::Paper::A4)     << false;
        // clang-format on
    }
    void paperMismatch() {
        QFETCH(int, printerPaper);
        QFETCH(bool, landscape);
        QFETCH(int, chartPaper);
        QFETCH(bool, fits);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(printerPaper)));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QString said =
            PaperMismatch(printer, chart::SizeOf(static_cast<chart::Paper>(chartPaper)));
        // An empty text means the page fits; otherwise the text must carry the fixed phrase, and
        // it is printed when it does not.
        QCOMPARE(said.isEmpty(), fits);
        if (!fits)
            QVERIFY2(said.contains("larger than the printer's paper"), qPrintable(said));
    }
};

// Generates main, which runs initTestCase once and each test slot between init and cleanup, once
// per data row for data-driven slots.
QTEST_MAIN(ChartWindowTest)
#include "ChartWindowTest.moc"
