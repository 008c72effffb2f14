/*
 * Drives the table-viewer dialog through Qt Test, answering its file dialogs and capturing its
 * message boxes instead of showing them. initTestCase writes a set of sample table files into a
 * temporary folder once. init builds and shows a fresh CShownDialog for every test function, and
 * cleanup destroys it. The helpers Browse and Output queue an answer on the UI's file-name queue
 * and then click the matching button, so the dialog reads that answer. Results are checked through
 * the list model, the recorded messages and the written files, and several are compared byte for
 * byte with the separate command-line program.
 */
#include <QAbstractItemModel>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <sys/resource.h>

#include "AllocationLimit.h"
#include "ColorNames.h"
#include "ColorPalette.h"
#include "CsvContent.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "DovadudeApp.h"
#include "DovadudeDlg.h"
#include "ListCells.h"
#include "MailLink.h"
#include "PlotStyleFile.h"
#include "QtChartWindow.h"
#include "QtDialogWindow.h"
#include "QtListPrint.h"
#include "QtUi.h"
#include "Resource.h"
#include "SampleTables.h"
#include "ShownDialog.h"
#include "StyleColumns.h"
#include "StyleTableView.h"
#include "TableExport.h"

namespace {

using Rows = QList<QStringList>;

// Marks a keys row in which the key must leave the dialog open; keys() compares window visibility
// against it and skips the result check.
constexpr int kStillOpen = -1;

// Copies the view into a temporary std::u16string because QString::fromStdU16String takes an
// owning string.
QString Q(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}

// A file that cannot be opened gives an empty array, so comparing a missing file with empty
// expected bytes passes.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows a table's file should show, made from the file without the dialog.
Rows ExpectedRows(const QString& path) {
    // Loads the file directly, independent of the dialog. Any outcome other than Loaded yields no
    // rows, so a test that expects an empty list can pass a bad file here.
    CPlotStyleTable table;
    if (plotstyle::LoadPlotStyleFile(path.toStdString(), table) != plotstyle::LoadOutcome::Loaded)
        return {};
    Rows rows;
    for (const CColorStyle& style : table.m_arrStyles) {
        QStringList cells;
        // One cell per entry of StyleColumns, formatted with the same FormatCellText the list is
        // compared against, in column order.
        for (std::size_t column = 0; column < StyleColumns.size(); ++column)
            cells << Q(FormatCellText(column, style, table));
        rows << cells;
    }
    return rows;
}

// One style for each kind of colour text, with a description too long for its cell.
struct ColourStyle {
    // Doubles as the style's name and localized name in the generated file.
    const char* name;
    std::uint32_t color; // as the file holds it
    const char* text;    // what the Color cell reads
};
// clang-format off
const ColourStyle kColourStyles[] = {
    {"Named",  0xC2FF0000u, "Red"},
    {"Index",  0xC2000000u | 0, "Color 10"}, // filled in from the palette below
    {"Grey",   0xC2808080u, "grey 50%"},
    {"Mixed",  0xC2123456u, "18, 52, 86"},
    {"Object", 0xC3FFFFFFu, "Use object color"},
};
// clang-format on
constexpr char kLongDescription[] = "Dimensions and leaders, dashed where hidden behind walls";

// Only the "Index" entry is rebuilt from the palette table; every other entry returns its literal
// colour unchanged.
std::uint32_t StoredColour(const ColourStyle& style) {
    // ColorNameTable[7] is palette entry 10.
    return std::string_view(style.name) == "Index" ? 0xC2000000u | ColorNameTable[7].m_nRGB
                                                   : style.color;
}

// Writes the text form of a named table with one record per kColourStyles entry, numbered from 0,
// each carrying kLongDescription. MakeFile later turns this text into a table file.
std::string ColoursText() {
    std::string text = "description=\"Colours\naci_table_available=FALSE\nscale_factor=1.0\n"
                       "apply_factor=FALSE\ncustom_lineweight_display_units=0\nplot_style{\n";
    int index = 0;
    for (const ColourStyle& style : kColourStyles) {
        // 1024 bytes holds a record because the name is short and the description fixed; snprintf
        // truncates instead of overrunning if that ever changes.
        char record[1024];
        std::snprintf(record, sizeof record,
                      " %d{\n  name=\"%s\n  localized_name=\"%s\n  description=\"%s\n"
                      "  color=%d\n  mode_color=%d\n  color_policy=1\n  physical_pen_number=0\n"
                      "  virtual_pen_number=0\n  screen=100\n  linepattern_size=0.5\n"
                      "  linetype=31\n  adaptive_linetype=TRUE\n  lineweight=0\n  fill_style=73\n"
                      "  end_style=4\n  join_style=5\n }\n",
                      index++, style.name, style.name, kLongDescription,
                      static_cast<std::int32_t>(StoredColour(style)),
                      static_cast<std::int32_t>(StoredColour(style)));
        text += record;
    }
    // Closes the plot_style block and appends a lineweight table with a single entry, which ends
    // the text.
    return text + "}\ncustom_lineweight_table{\n 0=0.00\n}\n";
}

// Receives the links that the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL passed to open, in the order it arrived.
    QList<QUrl> m_urls;
public slots:
    // Has to be a slot, because QDesktopServices::setUrlHandler calls the handler by the method
    // name "open".
    void open(const QUrl& url) { m_urls << url; }
};

} // namespace

// The main dialog, shown but not run modally; file dialogs and message boxes are answered ahead.
class DovadudeDlgTest : public QObject {
    Q_OBJECT

private:
    // Holds the sample files for the whole run; the folder and its contents go away when the test
    // object is destroyed.
    QTemporaryDir m_files;
    // Created in init and reset in cleanup, so each test function gets a dialog of its own.
    std::unique_ptr<CShownDialog> m_shown;
    // Both raw pointers point into m_shown and are valid only between init and cleanup.
    CQtUi* m_ui = nullptr;
    CQtDialogWindow* m_window = nullptr;

    // Returns the full path of a name inside the temporary folder; the file need not exist.
    QString File(const char* name) const { return m_files.filePath(QString::fromLatin1(name)); }

    // qFatal ends the whole run when a name is not found, so callers never get a null pointer
    // back.
    template <typename T> T* Control(const char* name) const {
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* PathField() const { return Control<QLineEdit>("IDC_EDIT_PATH"); }
    // The list belongs to the shown dialog rather than being looked up by name.
    QTableView* List() const { return &m_shown->List(); }
    QPushButton* Button(const char* name) const { return Control<QPushButton>(name); }

    // Reads the display text through the model, so rows come in the order shown, after any filter
    // or sort, and not in the file's order.
    Rows ListRows() const {
        const QAbstractItemModel& model = *List()->model();
        Rows rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            rows << cells;
        }
        return rows;
    }

    // Browse, answering the file dialog with `path` (nothing: cancelled).
    void Browse(std::optional<QString> path) {
        // The answer is queued before the click because the click asks for a file name straight
        // away and takes the next queued answer. browse checks afterwards that none is left
        // pending.
        m_ui->FileNameAnswers().Queue(path ? std::optional(path->toStdU16String()) : std::nullopt);
        QTest::mouseClick(Button("IDC_BUTTON_BROWSE"), Qt::LeftButton);
    }
    // Output, answering the save dialog with `path`.
    void Output(std::optional<QString> path) {
        m_ui->FileNameAnswers().Queue(path ? std::optional(path->toStdU16String()) : std::nullopt);
        QTest::mouseClick(Button("IDC_BUTTON_OUTPUT"), Qt::LeftButton);
    }
    // Only the main text of each captured message; the detail text is read separately where
    // needed.
    QStringList Messages() const {
        QStringList texts;
        for (const CQtUi::ShownMessage& message : m_ui->ShownMessages())
            texts << Q(message.m_strText);
        return texts;
    }

private slots:
    void initTestCase() {
        // Settings go to a folder of the tests' own, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        // The temporary folder must exist before anything is written into it.
        QVERIFY(m_files.isValid());
        const auto write = [this](const char* name, const std::vector<unsigned char>& bytes) {
            QVERIFY(sample::WriteFile(File(name).toStdString(), bytes));
        };
        // 255 styles of a colour-dependent table; columnsFitTheirContents and printsTheWholeList
        // rely on that count.
        write("colour.ctb", sample::MakeFile(sample::ColorDependentText(255)));
        write("named.stb", sample::MakeFile(sample::NamedText(20)));
        write("empty.ctb", {});
        // 20,000 styles, enough for the memory-limit tests to fail in the list and in printing.
        write("large.stb", sample::MakeFile(sample::NamedText(20000)));
        // Cutting a valid file in half leaves a truncated body, which messagesNameTheFileAndWhy
        // expects to be reported as compressed data that ends early.
        std::vector<unsigned char> damaged = sample::MakeFile(sample::NamedText(3));
        damaged.resize(damaged.size() / 2);
        write("damaged.stb", damaged);
        // Only the first 20 bytes, too few for a header.
        write("short.ctb", std::vector<unsigned char>(damaged.begin(), damaged.begin() + 20));
        write("colours.stb", sample::MakeFile(ColoursText()));
        // A single style whose name has 5,000 characters, and below it one of 50 million, for the
        // limits on shown text.
        write("long-name.stb", sample::MakePaddedFile(5000, 0));
        write("huge-name.stb", sample::MakePaddedFile(50'000'000, 0));
        // Exports and prints go into this subfolder so outputFailures can compare its listing
        // before and after.
        QDir(m_files.path()).mkdir(QStringLiteral("out"));
    }

    void init() {
        // Each test starts as a first run: no layout kept from another.
        QSettings(QSettings::UserScope, QStringLiteral("Dezeziri"), QStringLiteral("Dovadude"))
            .clear();
        m_shown = std::make_unique<CShownDialog>();
        m_ui = &m_shown->ui;
        // The name set here becomes the title of every message box, as fileDialogs checks.
        m_ui->SetAppName(u"dovadude");
        // Messages are recorded instead of shown, so no modal box blocks the test.
        m_ui->CaptureMessages();
        QVERIFY(m_shown->Show());
        m_window = m_shown->window.get();
        // Focus checks need an active window; without the wait, focusWidget may still be null.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // Destroys the dialog, and with it the window and the list, before the next test's init.
    void cleanup() { m_shown.reset(); }

    void startsEmptyWithFocusOnClose() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Dezeziri Dovadude 1.2"));
        QCOMPARE(PathField()->text(), QString());
        QVERIFY(PathField()->isReadOnly());
        // The focus starts on Close rather than on the first tab stop.
        QCOMPARE(QApplication::focusWidget(), Button("IDCANCEL"));

        QHeaderView& header = *List()->horizontalHeader();
        // 13 is the number of StyleColumns entries the loop below also uses.
        QCOMPARE(header.count(), 13);
        for (int column = 0; column < 13; ++column) {
            const QAbstractItemModel& model = *List()->model();
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(),
                     Q(StyleColumns[static_cast<std::size_t>(column)].m_strTitle));
            QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
            // With no table yet, each column is as wide as its title needs.
            QVERIFY(!static_cast<CStyleTableView*>(List())->IsTitleCut(column));
            // The false argument asks for a width without room for a sort indicator;
            // columnsFitTheirContents shows that true asks for more.
            QCOMPARE(header.sectionSize(column),
                     m_window->GetListControl(IDC_LIST_STYLES)
                         .NeededTitleWidth(
                             StyleColumns[static_cast<std::size_t>(column)].m_strTitle, false));
        }
        QCOMPARE(List()->model()->rowCount(), 0);

        // Full-row selection of several rows, grid lines, no row header, titles that sort nothing.
        QCOMPARE(List()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(List()->showGrid());
        QVERIFY(List()->verticalHeader()->isHidden());
        QVERIFY(!List()->isSortingEnabled());
        QCOMPARE(List()->editTriggers(), QAbstractItemView::NoEditTriggers);

        // No button is default, so Enter reaches the dialog itself and ends it with IDOK, as the
        // keys rows expect.
        for (QPushButton* button : m_window->findChildren<QPushButton*>())
            QVERIFY(!button->isDefault() && !button->autoDefault());

        const Qt::WindowFlags flags = m_window->windowFlags();
        // A plain top-level window, with a close box and no minimize or maximize box.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!m_window->windowIcon().isNull());
        // Each listed pixel size must be one of the icon's own sizes rather than a scaled one.
        for (int size : {16, 24, 32, 48, 256})
            QVERIFY(m_window->windowIcon().availableSizes().contains(QSize(size, size)));
    }

    void layoutFollowsTheTemplate() {
        const ui::DialogTemplate& dialog = ui::DovadudeDialogTemplate;
        // Dialog units are turned into pixels with the window's own base units; zero units would
        // make every rect empty.
        const ui::DialogBaseUnits units = m_window->BaseUnits();
        QVERIFY(units.m_nCharWidth > 0 && units.m_nCharHeight > 0);
        const ui::PixelRect client = ui::DialogUnitsToPixels(dialog.m_rect, units);
        QCOMPARE(m_window->size(), QSize(client.cx, client.cy));

        // Reads the geometries in template order, so comparing with `expected` matches each
        // control with its own rect.
        const auto geometries = [&] {
            QList<QRect> rects;
            for (const ui::ControlTemplate& control : dialog.m_controls)
                rects << Control<QWidget>(control.m_strName.data())->geometry();
            return rects;
        };
        QList<QRect> expected;
        for (const ui::ControlTemplate& control : dialog.m_controls) {
            const ui::PixelRect rect = ui::DialogUnitsToPixels(control.m_rect, units);
            expected << QRect(rect.x, rect.y, rect.cx, rect.cy);
        }
        QCOMPARE(geometries(), expected);
        QCOMPARE(Control<QLabel>("IDC_STATIC")->text(), QStringLiteral("CTB File:"));
        QCOMPARE(Button("IDC_BUTTON_CONTACT")->text(), QStringLiteral("Contact us"));

        // The template's size is the smallest: shrinking stops there and moves nothing.
        QCOMPARE(m_window->minimumSize(), QSize(client.cx, client.cy));
        // A size below the minimum is clamped by Qt, so the window keeps its template size and no
        // control moves.
        m_window->resize(client.cx - 150, client.cy - 100);
        QCoreApplication::processEvents();
        QCOMPARE(m_window->size(), QSize(client.cx, client.cy));
        QCOMPARE(geometries(), expected);

        // At one and a half times the size, the list fills what the window gained; Browse and
        // Output keep to the top-right corner, Contact us and Close to the bottom-right one, and
        // the path field reaches as far as before towards Browse.
        const QSize grown(client.cx * 3 / 2, client.cy * 3 / 2);
        m_window->resize(grown);
        QCoreApplication::processEvents();
        QCOMPARE(m_window->size(), grown);
        const QList<QRect> now = geometries();
        const int dx = grown.width() - client.cx;
        const int dy = grown.height() - client.cy;
        // Returns -1 for a name that is not in the template.
        const auto index = [&](const char* name) {
            for (qsizetype i = 0; i < qsizetype(dialog.m_controls.size()); ++i)
                if (dialog.m_controls[static_cast<std::size_t>(i)].m_strName == name)
                    return i;
            return qsizetype{-1};
        };
        for (const char* corner : {"IDC_BUTTON_BROWSE", "IDC_BUTTON_OUTPUT"})
            QCOMPARE(now[index(corner)], expected[index(corner)].translated(dx, 0));
        for (const char* corner : {"IDC_BUTTON_CONTACT", "IDCANCEL"})
            QCOMPARE(now[index(corner)], expected[index(corner)].translated(dx, dy));
        QCOMPARE(now[index("IDC_STATIC")], expected[index("IDC_STATIC")]);
        const QRect path = now[index("IDC_EDIT_PATH")];
        QCOMPARE(path.topLeft(), expected[index("IDC_EDIT_PATH")].topLeft());
        // The gap between the path field and Browse is unchanged, so the field grows by dx.
        QCOMPARE(now[index("IDC_BUTTON_BROWSE")].left() - path.right(),
                 expected[index("IDC_BUTTON_BROWSE")].left() -
                     expected[index("IDC_EDIT_PATH")].right());
        const QRect list = now[index("IDC_LIST_STYLES")];
        QCOMPARE(list.topLeft(), expected[index("IDC_LIST_STYLES")].topLeft());
        // The list keeps its right margin, and its gap above Close, so it takes the whole gain in
        // width and height.
        QCOMPARE(grown.width() - list.right(),
                 client.cx - expected[index("IDC_LIST_STYLES")].right());
        QCOMPARE(now[index("IDCANCEL")].top() - list.bottom(),
                 expected[index("IDCANCEL")].top() - expected[index("IDC_LIST_STYLES")].bottom());
        // Back at the template size, every control must be where it started, so growing was undone
        // exactly.
        m_window->resize(client.cx, client.cy);
        QCoreApplication::processEvents();
        QCOMPARE(geometries(), expected);

        // Tab walks the tab stops in template order, then the Actions button, and round.
        QStringList order;
        // Records the focus before each of the eight Tab presses, so the eighth entry shows where
        // the cycle of seven stops returns.
        for (int i = 0; i < 8; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"IDCANCEL", "IDC_EDIT_PATH", "IDC_BUTTON_BROWSE",
                                     "IDC_BUTTON_OUTPUT", "IDC_LIST_STYLES", "IDC_BUTTON_CONTACT",
                                     "IDC_BUTTON_ACTIONS", "IDCANCEL"}));
    }

    void browse_data() {
        QTest::addColumn<QString>("before");  // file loaded first, if any
        QTest::addColumn<QString>("chosen");  // empty: the file dialog is cancelled
        QTest::addColumn<QString>("message"); // what the load reports
        QTest::addColumn<QString>("rowsOf");  // the file whose rows the list shows afterwards

        // A null string stands for "none" in every column: no earlier load, a cancelled dialog, no
        // message, or no rows.
        const QString none;
        // clang-format off
        QTest::newRow("cancelled at start")        << none        << none          << none                                       << none;
        QTest::newRow("cancelled after a load")    << "named.stb" << none          << none                                       << "named.stb";
        QTest::newRow("good file")                 << none        << "colour.ctb"  << none                                       << "colour.ctb";
        QTest::newRow("second file replaces first")<< "named.stb" << "colour.ctb"  << none                                       << "colour.ctb";
        // A failed load still shows the chosen path in the field while the earlier rows stay.
        QTest::newRow("missing file at start")     << none        << "missing.ctb" << "Could not open file to read."             << none;
        QTest::newRow("missing file keeps rows")   << "named.stb" << "missing.ctb" << "Could not open file to read."             << "named.stb";
        QTest::newRow("empty file keeps rows")     << "named.stb" << "empty.ctb"   << "Could not create file mapping object."    << "named.stb";
        QTest::newRow("damaged file keeps rows")   << "named.stb" << "damaged.stb" << "The file is not a valid plot style table." << "named.stb";
        // clang-format on
    }

    void browse() {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        QFETCH(QString, rowsOf);

        // The earlier load has to succeed silently, otherwise its message would mix with the one
        // being checked.
        if (!before.isEmpty()) {
            Browse(File(before.toLatin1()));
            QCOMPARE(Messages(), QStringList());
        }
        const QString pathBefore = PathField()->text();
        Browse(chosen.isEmpty() ? std::nullopt : std::optional(File(chosen.toLatin1())));

        QCOMPARE(m_ui->FileNameAnswers().Pending(), 0);
        // A cancel keeps the old path. Any answer, even a file that fails to load, puts the chosen
        // path in the field.
        QCOMPARE(PathField()->text(), chosen.isEmpty() ? pathBefore : File(chosen.toLatin1()));
        QCOMPARE(Messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // Every load failure in this table is reported with the warning icon.
        for (const CQtUi::ShownMessage& shown : m_ui->ShownMessages())
            QCOMPARE(shown.m_icon, ui::MessageIcon::Warning);
        const Rows expected = rowsOf.isEmpty() ? Rows() : ExpectedRows(File(rowsOf.toLatin1()));
        QCOMPARE(ListRows(), expected);
        QVERIFY(m_window->isVisible());
    }

    // Loading a second table replaces the rows with one model reset: no row-by-row inserts and no
    // change signals. Both the selection and a width set by the user survive this in different
    // ways: the selection is cleared, the width is kept.
    void listIsRebuiltInOneGo() {
        Browse(File("named.stb"));
        List()->selectRow(3);
        // A width the user chose stays through the next table.
        List()->horizontalHeader()->resizeSection(0, 150);
        QSignalSpy resets(List()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(List()->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(List()->model(), &QAbstractItemModel::dataChanged);
        Browse(File("colour.ctb"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count() + changed.count(), 0);
        QCOMPARE(List()->model()->rowCount(), 255);
        QVERIFY(!List()->selectionModel()->hasSelection());
        QCOMPARE(List()->horizontalHeader()->sectionSize(0), 150);
    }

    // A table that loads but whose rows the list has no memory for: the list is emptied, the user
    // is told, and the dialog goes on. The loaded table needs no single allocation of 64 KiB; the
    // list's 20,000 row positions do.
    void listWithoutMemoryForTheRowsIsEmptied() {
        Browse(File("named.stb"));
        {
            // The limit is scoped to this block, so the later Browse of colour.ctb runs without
            // it.
            const CAllocationLimit limit(64 << 10);
            Browse(File("large.stb"));
        }
        // The table itself loaded in full; only the list could not hold its rows.
        QCOMPARE(m_shown->dlg.GetPlotStyleTable().m_arrStyles.GetSize(), std::size_t{20000});
        QCOMPARE(Messages(), QStringList{"The file is not a valid plot style table."});
        QCOMPARE(m_ui->ShownMessages().back().m_icon, ui::MessageIcon::Warning);
        QCOMPARE(Q(m_ui->ShownMessages().back().m_strDetail),
                 QStringLiteral("large.stb (the table needs more memory than allowed)"));
        QCOMPARE(List()->model()->rowCount(), 0);
        // The failed file's path stays in the field even though the list is empty.
        QCOMPARE(PathField()->text(), File("large.stb"));
        // A normal load afterwards works, so the failure left no broken state behind.
        Browse(File("colour.ctb"));
        QCOMPARE(ListRows(), ExpectedRows(File("colour.ctb")));
        QVERIFY(m_window->isVisible());
    }

    void clicksSelectRowsAndTitlesSort() {
        Browse(File("named.stb"));
        const Rows rows = ListRows();
        QTableView& list = *List();
        // Aims at column 1, since column 0 lies under the Name overlay (see nameColumnStaysInView)
        // and a click there would reach the overlay rather than the list.
        const auto rowCenter = [&](int row) {
            return list.visualRect(list.model()->index(row, 1)).center();
        };
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCenter(1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(4));
        // Sorted because selectedRows does not promise any order.
        const auto selectedRows = [&] {
            QList<int> selected;
            for (const QModelIndex& index : list.selectionModel()->selectedRows())
                selected << index.row();
            std::sort(selected.begin(), selected.end());
            return selected;
        };
        QCOMPARE(selectedRows(), (QList<int>{1, 4}));

        // A click on a title sorts by its column, the next one the other way, the third gives
        // back the file's order; the indicator shows which.
        QHeaderView& header = *list.horizontalHeader();
        // Ten pixels in from the section's left edge is inside the title and away from the resize
        // handle between sections.
        const auto clickTitle = [&](int column) {
            const QPoint title(header.sectionViewportPosition(column) + 10, header.height() / 2);
            QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, title);
        };
        const auto names = [&] {
            QStringList shown;
            for (const QStringList& row : ListRows())
                shown << row.front();
            return shown;
        };
        clickTitle(0);
        QVERIFY(header.isSortIndicatorShown());
        QCOMPARE(header.sortIndicatorSection(), 0);
        QCOMPARE(header.sortIndicatorOrder(), Qt::AscendingOrder);
        // Names are sorted by number and not by plain text: "Style 2" comes right after "Style 1",
        // whereas a plain text sort would put "Style 10" there.
        QCOMPARE(names().mid(0, 4), (QStringList{"Normal", "Style 1", "Style 2", "Style 3"}));
        clickTitle(0);
        QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(names().mid(0, 3), (QStringList{"Style 19", "Style 18", "Style 17"}));
        // Sorting drops the selection made before it.
        QVERIFY(selectedRows().isEmpty());
        clickTitle(0);
        QVERIFY(!header.isSortIndicatorShown());
        // The third click removes the sort and brings back exactly the file's row order.
        QCOMPARE(ListRows(), rows);
    }

    // The titles are no tab stop (the tab order stays the template's), but Up on the first row
    // moves onto them: Left and Right choose one, which a screen reader hears, Space sorts by it
    // as a click does, Down goes back to the rows in that column, and Enter still ends the run.
    void titlesTakeTheKeyboardFromTheFirstRow() {
        Browse(File("named.stb"));
        const Rows rows = ListRows();
        auto& list = *static_cast<CStyleTableView*>(List());
        CStyleHeaderView& titles = list.Titles();
        list.setFocus();
        // Starts on row 1, so the first Up only reaches row 0 and the second leaves the rows.
        list.selectionModel()->setCurrentIndex(list.model()->index(1, 0),
                                               QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(list.currentIndex().row(), 0);
        QCOMPARE(QApplication::focusWidget(), &list);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), &titles);
        QCOMPARE(titles.FocusedSection(), 0);
        // The accessible name follows the focused section, so a screen reader hears the title.
        QCOMPARE(titles.accessibleName(), QStringLiteral("Name"));

        const auto names = [&] {
            QStringList shown;
            for (const QStringList& row : ListRows())
                shown << row.front();
            return shown;
        };
        QTest::keyClick(&titles, Qt::Key_Space);
        QCOMPARE(titles.sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(names().mid(0, 4), (QStringList{"Normal", "Style 1", "Style 2", "Style 3"}));
        // Two more presses step from ascending to descending and then to the file's order, as
        // mouse clicks do.
        QTest::keyClick(&titles, Qt::Key_Space);
        QTest::keyClick(&titles, Qt::Key_Space);
        QCOMPARE(ListRows(), rows);

        // Left on the first section stays there rather than wrapping.
        QTest::keyClick(&titles, Qt::Key_Left);
        QCOMPARE(titles.FocusedSection(), 0);
        QTest::keyClick(&titles, Qt::Key_End);
        QCOMPARE(titles.FocusedSection(), 12);
        QCOMPARE(titles.accessibleName(), QStringLiteral("Line Join Style"));
        // The chosen title is scrolled into view beside the Name column.
        QVERIFY(titles.sectionViewportPosition(12) + titles.sectionSize(12) <=
                titles.viewport()->width());
        // Down returns to the list in the column of the focused title, here column 12.
        QTest::keyClick(&titles, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), &list);
        QCOMPARE(list.currentIndex().column(), 12);

        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), &titles);
        QSignalSpy finished(m_window, &QDialog::finished);
        // Return on the titles still ends the dialog with IDOK, as it does from the list.
        QTest::keyClick(&titles, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.front().front().toInt(), int(IDOK));
    }

    // The Name column stays in view while the list scrolls sideways: a view of its own over the
    // list's left edge, in step with the list's rows, selection, width and titles.
    void nameColumnStaysInView() {
        Browse(File("colour.ctb"));
        auto& list = *static_cast<CStyleTableView*>(List());
        QTableView& names = list.FrozenColumn();
        QVERIFY(names.isVisible());
        // The overlay shares the list's model and selection model, so rows and selection cannot
        // drift apart; it takes no focus of its own.
        QCOMPARE(names.model(), list.model());
        QCOMPARE(names.selectionModel(), list.selectionModel());
        QCOMPARE(names.focusPolicy(), Qt::NoFocus);

        // Scrolled fully sideways and 100 rows down, the overlay must still sit at the list's left
        // edge, inside its frame.
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
        list.verticalScrollBar()->setValue(100);
        QVERIFY(list.horizontalScrollBar()->value() > 0);
        QCOMPARE(names.mapTo(&list, QPoint(0, 0)).x(), list.frameWidth());
        QCOMPARE(names.width(), list.columnWidth(0));
        const QPoint first(5, 5);
        // At the same height the overlay and the list show the same row and the same name.
        QCOMPARE(names.indexAt(first).row(), list.rowAt(first.y()));
        QCOMPARE(names.indexAt(first).data().toString(),
                 list.model()->index(list.rowAt(first.y()), 0).data().toString());

        // A column that the keys move to comes out from under the names.
        list.selectionModel()->setCurrentIndex(list.model()->index(list.rowAt(first.y()), 1),
                                               QItemSelectionModel::ClearAndSelect);
        QVERIFY(list.columnViewportPosition(1) >= names.width());

        // A wider Name column, a click on a name and on its title work the list.
        list.horizontalHeader()->resizeSection(0, 150);
        QCOMPARE(names.width(), 150);
        // Two rows below the topmost row shown, which is known to be visible.
        const QModelIndex third = names.model()->index(names.rowAt(first.y()) + 2, 0);
        QTest::mouseClick(names.viewport(), Qt::LeftButton, {}, names.visualRect(third).center());
        // A click on the overlay selects the row in the list and hands the focus to the list,
        // since the overlay has NoFocus.
        QCOMPARE(list.selectionModel()->selectedRows(), QModelIndexList{third});
        QCOMPARE(QApplication::focusWidget(), &list);
        QHeaderView& nameTitle = *names.horizontalHeader();
        // A click on the overlay's title sorts the list, and both headers show the indicator.
        QTest::mouseClick(nameTitle.viewport(), Qt::LeftButton, {},
                          QPoint(10, nameTitle.height() / 2));
        QVERIFY(list.horizontalHeader()->isSortIndicatorShown());
        QVERIFY(nameTitle.isSortIndicatorShown());
        QCOMPARE(nameTitle.sortIndicatorSection(), 0);
    }

    // Find shows a field whose text filters the rows as it is typed; Ctrl+C and the status line
    // take the rows as shown, Output the whole table in the file's order.
    void findFiltersAsTyped() {
        Browse(File("named.stb"));
        const Rows all = ListRows();
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_F, Qt::ControlModifier);
        auto* find = Control<QLineEdit>("IDC_EDIT_FIND");
        // The query selects "Style 1" and "Style 10" to "Style 19", that is 11 of the 20 names;
        // `expected` keeps the file's order because no sort is active yet.
        QTest::keyClicks(find, QStringLiteral("name~\"style 1\""));
        Rows expected;
        for (const QStringList& row : all)
            if (row.front().startsWith(QStringLiteral("Style 1")))
                expected << row;
        QCOMPARE(ListRows(), expected);
        QCOMPARE(expected.size(), 11);
        auto* status = Control<QLabel>("IDC_STATIC_STATUS");
        QVERIFY(status->text().startsWith(QStringLiteral("11 of 20 plot styles")));

        // Sorted while filtered; the copy has the rows as shown.
        QTest::mouseClick(List()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, List()->horizontalHeader()->height() / 2));
        QTest::mouseClick(List()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, List()->horizontalHeader()->height() / 2));
        QCOMPARE(ListRows().front().front(), QStringLiteral("Style 19"));
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
        // Each copied line ends in '\n', so splitting also yields an empty last element after the
        // final line.
        const QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(copied.size(), 13); // titles, 11 rows, the end
        QCOMPARE(copied[1], ListRows().front().join(u'\t'));

        // Output ignores the filter and the sort. That gives 21 CRLF line ends, one title line
        // plus 20 rows, and the file order puts Normal on the first data line.
        Output(File("out/filtered.csv"));
        const QByteArray whole = ReadAll(File("out/filtered.csv"));
        QCOMPARE(whole.count("\r\n"), 21);
        QVERIFY(whole.split('\n').value(1).startsWith("Normal "));

        // A term that cannot be read filters nothing away and says why.
        find->setText(QStringLiteral("lineweight<thin"));
        QCOMPARE(ListRows().size(), 20);
        QVERIFY(status->text().contains(QStringLiteral("thin")));

        // Esc empties and hides the field: every row again.
        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(find->isHidden());
        QCOMPARE(ListRows().size(), 20);
        QVERIFY(m_window->isVisible());
    }

    void fileDialogs() {
        // Both answers are cancels, so only the two requests are recorded.
        Browse(std::nullopt);
        Output(std::nullopt);
        QCOMPARE(m_ui->FileNameAnswers().Requests().size(), std::size_t(2));

        // Builds a real QFileDialog from the recorded request without running it, so its settings
        // can be inspected.
        const auto open = CQtUi::MakeFileDialog(m_window, m_ui->FileNameAnswers().Requests()[0]);
        QCOMPARE(open->parentWidget(), m_window);
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->nameFilters(),
                 (QStringList{"Plot Style Table Files (*.ctb *.stb)", "All Files (*)"}));
        QCOMPARE(open->defaultSuffix(), QString());
        // With no file chosen yet, the only selected entry is the starting folder itself.
        QCOMPARE(open->selectedFiles().value(0), open->directory().absolutePath());
        // A typed name of a file that does not exist is accepted.
        open->setDirectory(m_files.path());
        open->selectFile(QStringLiteral("nothere.ctb"));
        static_cast<QDialog*>(open.get())->accept(); // QFileDialog::accept, as OK would
        QCOMPARE(open->result(), int(QDialog::Accepted));
        // The open dialog accepts a typed name that does not exist yet; the load reports a missing
        // file afterwards.
        QCOMPARE(open->selectedFiles(), QStringList{File("nothere.ctb")});

        const auto save = CQtUi::MakeFileDialog(m_window, m_ui->FileNameAnswers().Requests()[1]);
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->nameFilters(), (QStringList{"CSV Files (*.csv)", "All Files (*)"}));
        // Overwriting an existing file has to be confirmed in the dialog.
        QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(save->defaultSuffix(), QStringLiteral("csv"));

        for (ui::MessageIcon icon : {ui::MessageIcon::Warning, ui::MessageIcon::Stop}) {
            // The text is shown as plain text, so the tags appear literally rather than as markup.
            const auto box = m_ui->MakeMessageBox(m_window, u"<b>a.csv</b>", icon);
            QCOMPARE(box->windowTitle(), QStringLiteral("dovadude"));
            QCOMPARE(box->icon(),
                     icon == ui::MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->parentWidget(), m_window);
        }
    }

    void outputMatchesTheCli_data() {
        QTest::addColumn<QString>("loaded");
        QTest::newRow("nothing loaded") << QString();
        QTest::newRow("colour-dependent") << "colour.ctb";
        QTest::newRow("named") << "named.stb";
    }

    void outputMatchesTheCli() {
        QFETCH(QString, loaded);
        QByteArray expected;
        // With no table, the expected file is the titles alone, built by the same CSV writer; 353
        // bytes pins its exact form.
        if (loaded.isEmpty()) {
            std::vector<std::u16string> titles;
            for (const CStyleColumn& column : StyleColumns)
                titles.emplace_back(column.m_strTitle);
            expected = QByteArray::fromStdString(content::CsvFile(titles, {}));
            QCOMPARE(expected.size(), 353);
        } else {
            Browse(File(loaded.toLatin1()));
            QProcess cli;
            // DOVADUDE_CLI is the build's path to the command-line program; its standard output is
            // the reference bytes.
            cli.start(QStringLiteral(DOVADUDE_CLI), {"csv", File(loaded.toLatin1())});
            QVERIFY(cli.waitForFinished());
            QCOMPARE(cli.exitCode(), 0);
            expected = cli.readAllStandardOutput();
        }

        // The selection, rows and path are recorded before the export, so any change caused by it
        // would show.
        List()->selectRow(0);
        const QModelIndexList selected = List()->selectionModel()->selectedIndexes();
        const Rows rows = ListRows();
        const QString path = PathField()->text();

        const QString target = File("out/list.csv");
        Output(target);
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(ReadAll(target), expected);

        // A second export to the same file gives the same bytes, and nothing in the dialog moved.
        Output(target);
        QCOMPARE(ReadAll(target), expected);
        QCOMPARE(ListRows(), rows);
        QCOMPARE(PathField()->text(), path);
        QCOMPARE(List()->selectionModel()->selectedIndexes(), selected);
    }

    // Export for spreadsheets: its own save dialog proposing the table's name; a name of one of
    // the offered types decides the format, any other the type chosen in the dialog (0: CSV,
    // 1: tab-separated), whose extension a bare name gets; the bytes are the CLI's.
    void exportMatchesTheCli_data() {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("format");
        // clang-format off
        QTest::newRow("CSV")                   << "colour.ctb" << "out/colour.csv" << 0 << "out/colour.csv" << "rfc4180";
        // The extension decides the format regardless of letter case: ".TSV" gives tab-separated
        // even when CSV is chosen.
        QTest::newRow("TSV by its type")       << "named.stb"  << "out/named.TSV"  << 0 << "out/named.TSV"  << "tsv";
        QTest::newRow("any other type is CSV") << "named.stb"  << "out/named.txt"  << 0 << "out/named.txt"  << "rfc4180";
        QTest::newRow("bare name, CSV chosen") << "named.stb"  << "out/bare"       << 0 << "out/bare.csv"   << "rfc4180";
        QTest::newRow("bare name, TSV chosen") << "named.stb"  << "out/bare"       << 1 << "out/bare.tsv"   << "tsv";
        QTest::newRow("other type, TSV chosen")<< "named.stb"  << "out/tabs.txt"   << 1 << "out/tabs.txt"   << "tsv";
        QTest::newRow("CSV by its type, TSV chosen") << "colour.ctb" << "out/c.csv" << 1 << "out/c.csv"     << "rfc4180";
        // clang-format on
    }

    void exportMatchesTheCli() {
        QFETCH(QString, loaded);
        QFETCH(QString, target);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QString, format);
        Browse(File(loaded.toLatin1()));
        QProcess cli;
        cli.start(QStringLiteral(DOVADUDE_CLI),
                  {"csv", "--format=" + format, File(loaded.toLatin1())});
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitCode(), 0);
        const QByteArray expected = cli.readAllStandardOutput();

        // The filter index is queued with the name, as if the user had picked that type in the
        // dialog.
        m_ui->FileNameAnswers().Queue(File(target.toLatin1()).toStdU16String(),
                                      static_cast<std::size_t>(filter));
        // Ctrl+E works while the focus is on Browse, so the shortcut does not depend on the list
        // having the focus.
        QTest::keyClick(Button("IDC_BUTTON_BROWSE"), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(ReadAll(File(written.toLatin1())), expected);

        const ui::FileDialogRequest& request = m_ui->FileNameAnswers().Requests().back();
        const auto save = CQtUi::MakeFileDialog(m_window, request);
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->nameFilters(), (QStringList{"CSV UTF-8 (*.csv)", "Tab-separated (*.tsv)"}));
        QVERIFY(!save->testOption(QFileDialog::DontConfirmOverwrite));
        // completeBaseName strips only the last suffix, so "colour.ctb" gives a proposed
        // "colour.csv".
        QCOMPARE(Q(request.m_strFileName), QFileInfo(loaded).completeBaseName() + ".csv");
        // The dialog gives a bare name the chosen type's extension, as the export would.
        QCOMPARE(save->defaultSuffix(), QStringLiteral("csv"));
        // This object name belongs to Qt's own file dialog widget; the check fails if that combo
        // box is not there.
        auto* const types = save->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // Down moves from type 0 to type 1, and the default suffix changes with it.
        QTest::keyClick(types, Qt::Key_Down); // the user picks "Tab-separated"
        QCOMPARE(save->selectedNameFilter(), save->nameFilters().at(1));
        QCOMPARE(save->defaultSuffix(), QStringLiteral("tsv"));
    }

    // The export takes the rows as the list shows them, filtered and sorted; a failed one says
    // why and leaves the file that was there.
    void exportTakesTheShownRows() {
        Browse(File("named.stb"));
        QTest::keyClick(List(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(Control<QLineEdit>("IDC_EDIT_FIND"), QStringLiteral("name~\"style 1\""));
        for (int click = 0; click < 2; ++click) // descending by name
            QTest::mouseClick(List()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(10, List()->horizontalHeader()->height() / 2));
        const CDovadudeDlg& dlg = m_shown->dlg;
        std::string expected;
        // The expected bytes come from the same writer over the dialog's shown rows. The sink
        // returns true for every chunk so the whole table is written.
        QVERIFY(content::WriteTableData(dlg.GetPlotStyleTable(), dlg.GetShownRows(),
                                        content::DataFormat::Tsv, [&](std::string_view bytes) {
                                            expected += bytes;
                                            return true;
                                        }));

        const QString target = File("out/shown.tsv");
        m_ui->FileNameAnswers().Queue(target.toStdU16String());
        QTest::keyClick(List(), Qt::Key_E, Qt::ControlModifier);
        const QList<QByteArray> lines = ReadAll(target).split('\n');
        QCOMPARE(ReadAll(target), QByteArray::fromStdString(expected));
        QCOMPARE(lines.size(), 13); // the titles, 11 rows, the end
        for (int row = 0; row < 11; ++row)
            QCOMPARE(QString::fromUtf8(lines[row + 1].split('\t').front()),
                     ListRows()[row].front());
        QVERIFY(lines[1].startsWith("Style 19\t"));

        // Into a folder that does not exist: Output's message, and nothing written.
        const QString nowhere = File("nowhere/shown.csv");
        m_ui->FileNameAnswers().Queue(nowhere.toStdU16String());
        QTest::keyClick(List(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(Messages(), QStringList{nowhere + " contains an incorrect path."});
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    // "Code page" reloads the shown table in the chosen page: a Japanese name reads as the CLI's
    // --codepage 932 gives it; the choice carries a check mark.
    void codePageReloadsTheTable() {
        std::string text = sample::NamedText(3);
        const std::string name = "name=\"Style 1\n";
        // Swaps the name of the second style for raw bytes that only a matching code page reads
        // correctly.
        text.replace(text.find(name), name.size(), "name=\"\x93\xfa\x8c\xea\n");
        QVERIFY(sample::WriteFile(File("japanese.stb").toStdString(), sample::MakeFile(text)));
        QProcess cli;
        cli.start(QStringLiteral(DOVADUDE_CLI),
                  {"csv", "--codepage", "932", "--format=tsv", File("japanese.stb")});
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitCode(), 0);
        const QString japanese =
            QString::fromUtf8(cli.readAllStandardOutput().split('\n').value(2).split('\t').front());
        QCOMPARE(japanese, QString::fromUtf8("\xe6\x97\xa5\xe8\xaa\x9e"));

        Browse(File("japanese.stb"));
        // Automatic detection does not read the bytes as the CLI does with that page.
        QVERIFY(ListRows()[1].front() != japanese);
        // The submenu's texts, and which of them is checked; `choose` is triggered on the way.
        const auto codePages = [&](const QString& choose) {
            const std::unique_ptr<QMenu> menu = m_window->MakeActionMenu();
            QStringList texts;
            QStringList checked;
            for (QAction* action : menu->actions())
                if (action->menu() != nullptr && action->text() == QStringLiteral("Code page"))
                    for (QAction* item : action->menu()->actions()) {
                        texts << item->text();
                        if (item->isChecked())
                            checked << item->text();
                        if (item->text() == choose)
                            item->trigger();
                    }
            return std::pair(texts, checked);
        };
        const auto [texts, checked] = codePages({});
        QCOMPARE(texts.size(), 15);
        QCOMPARE(texts.value(0), QStringLiteral("Automatic"));
        QCOMPARE(checked, QStringList{"Automatic"});
        const QString page = QStringLiteral("932 Japanese (Shift JIS)");
        QVERIFY(texts.contains(page));

        codePages(page);
        // QTRY_COMPARE waits, because the reload may finish after trigger returns.
        QTRY_COMPARE(ListRows()[1].front(), japanese);
        QCOMPARE(ListRows().size(), 3);
        QCOMPARE(Messages(), QStringList());
        // A menu built afterwards shows the new page checked, so the dialog keeps the choice
        // rather than the menu.
        QCOMPARE(codePages({}).second, QStringList{page});
    }

    void outputFailures_data() {
        QTest::addColumn<QString>("target"); // empty: the save dialog is cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");

        // A 300-character file name is longer than a single name may be on common Linux file
        // systems, so the open fails.
        const QString tooLong = File("out/") + QString(300, u'x') + ".csv";
        const int warning = int(ui::MessageIcon::Warning);
        // clang-format off
        QTest::newRow("cancelled")      << QString()                 << QString()                                     << 0;
        QTest::newRow("missing folder") << File("nowhere/list.csv")  << File("nowhere/list.csv") + " contains an incorrect path." << warning;
        QTest::newRow("a directory")    << File("out")               << "Access to " + File("out") + " was denied."  << warning;
        QTest::newRow("path too long")  << tooLong                   << tooLong + " contains an incorrect path."     << warning;
        // Writes to /dev/full always fail with "no space left on device"; that failure gets the
        // Stop icon rather than a warning.
        QTest::newRow("disk full")      << "/dev/full"               << "Disk full while accessing /dev/full."       << int(ui::MessageIcon::Stop);
        // clang-format on
    }

    void outputFailures() {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(int, icon);

        Browse(File("named.stb"));
        const Rows rows = ListRows();
        // The folder listing before and after proves that no file, temporary or final, is left
        // behind.
        const QStringList before =
            QDir(File("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        // The icon column is not used when there is no message.
        Output(target.isEmpty() ? std::nullopt : std::optional(target));

        QCOMPARE(m_ui->FileNameAnswers().Pending(), 0);
        QCOMPARE(Messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(int(m_ui->ShownMessages().front().m_icon), icon);
        QCOMPARE(QDir(File("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
        QCOMPARE(ListRows(), rows);
        QCOMPARE(PathField()->text(), File("named.stb"));
        QVERIFY(m_window->isVisible());
    }

    // A write that fails part way, here at a file size limit, says so and leaves the file that
    // was there whole, with no temporary file beside it.
    void failedOutputKeepsTheOldFile() {
        Browse(File("named.stb"));
        const QString target = File("out/kept.csv");
        // The old contents are longer than the 1000-byte limit set below, and the export must also
        // pass that limit for its write to fail.
        const QByteArray old(3000, 'o');
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        const auto entries = [&] {
            return QDir(File("out"))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        };
        const QStringList before = entries();

        // The current limits are kept so they can be restored right after the export.
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        rlimit small = limit;
        small.rlim_cur = 1000;
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
        // ending the process.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Output(target);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, signal);

        // A write stopped by the size limit is reported as a full disk, with the Stop icon.
        QCOMPARE(Messages(), QStringList{"Disk full while accessing " + target + "."});
        QCOMPARE(m_ui->ShownMessages().front().m_icon, ui::MessageIcon::Stop);
        QCOMPARE(ReadAll(target), old);
        // Hidden files are listed as well, so a leftover dot-file temporary would be seen.
        QCOMPARE(entries(), before);
        QVERIFY(QFile::remove(target));
    }

    void contactUsHandsOverTheLink() {
        LinkCatcher catcher;
        // While this handler is set, mailto links go to the catcher instead of a mail program; it
        // is removed before the catcher goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
        Browse(File("named.stb"));
        const Rows rows = ListRows();

        // Two clicks must give two links; the first leaves nothing that blocks the second.
        QTest::mouseClick(Button("IDC_BUTTON_CONTACT"), Qt::LeftButton);
        QTest::mouseClick(Button("IDC_BUTTON_CONTACT"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

        // The link's address, and its body with each %0a%0d a line feed and a carriage return.
        const QString link = Q(content::BuildSupportMailLink());
        const qsizetype query = link.indexOf(u'?');
        // Offset 7 skips "mailto:", so the address is everything up to the '?'.
        const QString address = link.mid(7, query - 7);
        QString body = link.mid(query + 1);
        // Each "%0a%0d" in the built link is replaced by the two characters it encodes, so `body`
        // matches what the decoded query should read.
        body.replace(QStringLiteral("%0a%0d"), QStringLiteral("\n\r"));
        QCOMPARE(catcher.m_urls.size(), 2);
        for (const QUrl& url : catcher.m_urls) {
            QVERIFY(url.isValid());
            QCOMPARE(url.scheme(), QStringLiteral("mailto"));
            QCOMPARE(url.path(), address);
            QCOMPARE(url.query(QUrl::FullyDecoded), body);
        }
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(ListRows(), rows);
        QCOMPARE(PathField()->text(), File("named.stb"));
    }

    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");   // what the dialog ended with, or kStillOpen
        // Browse in keys() already made one request, so this counts only the requests made by the
        // key.
        QTest::addColumn<int>("requests"); // file dialogs the key opened

        // clang-format off
        QTest::newRow("Enter in the path field")   << "IDC_EDIT_PATH"     << int(Qt::Key_Return) << IDOK       << 0;
        QTest::newRow("keypad Enter in the field") << "IDC_EDIT_PATH"     << int(Qt::Key_Enter)  << IDOK       << 0;
        QTest::newRow("Enter in the list")         << "IDC_LIST_STYLES"   << int(Qt::Key_Return) << IDOK       << 0;
        QTest::newRow("Enter on Browse")           << "IDC_BUTTON_BROWSE" << int(Qt::Key_Return) << kStillOpen << 1;
        QTest::newRow("Space on Browse")           << "IDC_BUTTON_BROWSE" << int(Qt::Key_Space)  << kStillOpen << 1;
        QTest::newRow("Enter on Output")           << "IDC_BUTTON_OUTPUT" << int(Qt::Key_Return) << kStillOpen << 1;
        // Enter and Space on Close end with IDCANCEL, not IDOK.
        QTest::newRow("Enter on Close")            << "IDCANCEL"          << int(Qt::Key_Return) << IDCANCEL   << 0;
        QTest::newRow("Space on Close")            << "IDCANCEL"          << int(Qt::Key_Space)  << IDCANCEL   << 0;
        QTest::newRow("Esc in the path field")     << "IDC_EDIT_PATH"     << int(Qt::Key_Escape) << IDCANCEL   << 0;
        QTest::newRow("Esc in the list")           << "IDC_LIST_STYLES"   << int(Qt::Key_Escape) << IDCANCEL   << 0;
        // clang-format on
    }

    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(int, requests);

        Browse(File("named.stb"));
        // A current row is set so that Enter and Esc in the list act with a current item.
        List()->setCurrentIndex(List()->model()->index(2, 0));
        QWidget* target = Control<QWidget>(focus.toLatin1());
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        // One cancel answer is queued, so a key that opens a file dialog returns at once without
        // loading anything.
        m_ui->FileNameAnswers().Queue(std::nullopt);

        QTest::keyClick(target, Qt::Key(key));

        // The window is hidden exactly when the row expects a result other than kStillOpen.
        QCOMPARE(m_window->isVisible(), result == kStillOpen);
        if (result != kStillOpen)
            QCOMPARE(m_window->result(), result);
        // For example, Enter on Browse leaves two requests in total, the load and the key's, which
        // minus one gives the expected 1.
        QCOMPARE(int(m_ui->FileNameAnswers().Requests().size()) - 1, requests);
        // Whatever the key did, the 20 loaded rows are still there.
        QCOMPARE(ListRows().size(), 20);
    }

    void colourSwatches_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(kColourStyles)); ++row)
            QTest::newRow(kColourStyles[row].text) << row;
    }

    // A square of the colour before the unchanged text; none for the object's colour.
    void colourSwatches() {
        QFETCH(int, row);
        const ColourStyle& style = kColourStyles[row];
        Browse(File("colours.stb"));
        // The rows of colours.stb come in kColourStyles order, so `row` indexes both.
        const QModelIndex cell = List()->model()->index(row, kColorColumn);
        QCOMPARE(cell.data().toString(), QString::fromLatin1(style.text));
        const QVariant decoration = cell.data(Qt::DecorationRole);
        // Only the "Object" entry has 0xC3 as its top byte, and it must have no decoration at all.
        if (StoredColour(style) >> 24 == 0xC3) {
            QVERIFY(!decoration.isValid());
            return;
        }
        const QImage swatch = decoration.value<QPixmap>().toImage();
        QVERIFY(swatch.width() >= 8);
        // The low 24 bits of the stored value are the RGB compared with the swatch.
        const QColor colour = QColor::fromRgb(StoredColour(style) & 0xFFFFFF);
        QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), colour);
        // A point near the bottom-left corner, inside the border, must be filled too.
        QCOMPARE(swatch.pixelColor(2, swatch.height() - 3), colour);
        // The border sets even a white square apart from a white row.
        QVERIFY(swatch.pixelColor(0, 0) != colour);
        QVERIFY(qGray(swatch.pixel(0, 0)) < 160);

        // On screen too: the square's middle shows the colour, left of the text.
        const QImage shown = List()->viewport()->grab().toImage();
        const QRect rect = List()->visualRect(cell);
        bool found = false;
        for (int x = rect.left(); x < rect.center().x() && !found; ++x)
            found = shown.pixelColor(x * shown.devicePixelRatio(),
                                     rect.center().y() * shown.devicePixelRatio()) == colour;
        QVERIFY(found);
    }

    void drawingColourSwatches_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("nameColour"); // -1: no square
        QTest::addColumn<int>("colorColour");
        // AciPaletteRgb returns something that is dereferenced here; the red and yellow entries
        // feed the first rows.
        const int red = int(*AciPaletteRgb(1));
        const int yellow = int(*AciPaletteRgb(2));
        // Row i of colour.ctb stands for colour number i + 1, so row 250 is colour 251.
        QTest::newRow("colour 1, a colour of its own") << "colour.ctb" << 0 << red << 0x000000;
        QTest::newRow("colour 2, the object's") << "colour.ctb" << 1 << yellow << yellow;
        QTest::newRow("colour 8, the object's") << "colour.ctb" << 7 << 0x808080 << 0x808080;
        QTest::newRow("colour 251, the object's") << "colour.ctb" << 250 << 0x505050 << 0x505050;
        // -1 in both columns means a named table draws no squares at all.
        QTest::newRow("named table") << "named.stb" << 0 << -1 << -1;
    }

    // In a colour-dependent table the Name cell shows the drawing colour the style stands for, and
    // a style that uses the object's colour shows that colour in its Color cell; texts unchanged.
    void drawingColourSwatches() {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(int, nameColour);
        QFETCH(int, colorColour);
        Browse(File(file.toLatin1()));
        const Rows expected = ExpectedRows(File(file.toLatin1()));
        // The same cell texts as a direct load in both columns, with or without a square.
        for (const int column : {0, kColorColumn}) {
            const int colour = column == 0 ? nameColour : colorColour;
            const QModelIndex cell = List()->model()->index(row, column);
            QCOMPARE(cell.data().toString(), expected[row][column]);
            const QVariant decoration = cell.data(Qt::DecorationRole);
            // A decoration is present exactly when a colour is expected.
            QCOMPARE(decoration.isValid(), colour >= 0);
            if (colour < 0)
                continue;
            const QImage swatch = decoration.value<QPixmap>().toImage();
            QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2),
                     QColor::fromRgb(QRgb(colour)));
        }
    }

    // Until the user sets widths, each column fits its title and the table's texts within a
    // limit, so that more columns show at the window's first size than at 120 pixels each; fitted
    // widths are not kept, and the next run fits them to its own table.
    void columnsFitTheirContents() {
        Browse(File("colour.ctb"));
        auto& list = *static_cast<CStyleTableView*>(List());
        const QHeaderView& titles = *list.horizontalHeader();
        int whole = 0;
        for (int column = 0; column < titles.count(); ++column) {
            QVERIFY(!list.IsTitleCut(column));
            // Checking every 17th row samples rows 0 to 238 without drawing all 255.
            for (int row = 0; row < 255; row += 17)
                QVERIFY2(!list.IsCellTextCut(list.model()->index(row, column)),
                         qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
            // A column counts as whole only if its right edge lies inside the viewport.
            if (titles.sectionViewportPosition(column) + titles.sectionSize(column) <=
                list.viewport()->width())
                ++whole;
        }
        // For example, a 700-pixel viewport would hold 5 columns of 120 pixels, so at least 6 must
        // show whole.
        QVERIFY2(whole > list.viewport()->width() / 120, qPrintable(QString::number(whole)));

        // The sorted column's title keeps room for the sort indicator beside its whole text.
        ui::IListControl& control = m_window->GetListControl(IDC_LIST_STYLES);
        const std::u16string_view dithering = StyleColumns[3].m_strTitle;
        QCOMPARE(titles.sectionSize(3), control.NeededTitleWidth(dithering, false));
        // Sorting by column 3 widens its title just enough to hold the indicator beside the text.
        m_shown->dlg.OnColumnClick(IDC_LIST_STYLES, 3);
        QCOMPARE(titles.sectionSize(3), control.NeededTitleWidth(dithering, true));
        QVERIFY(control.NeededTitleWidth(dithering, true) >
                control.NeededTitleWidth(dithering, false));

        // A long name is cut at the limit: the widest text the program writes itself.
        const int limit = m_window->GetListControl(IDC_LIST_STYLES)
                              .NeededCellWidth(u"Use object lineweight", true);
        Browse(File("long-name.stb"));
        // The 5,000-character name is cut and its column stays within the limit.
        QVERIFY(list.IsCellTextCut(list.model()->index(0, 0)));
        QVERIFY(titles.sectionSize(0) <= limit);

        // Esc closes the dialog; fitted widths must not be written to the settings.
        QTest::keyClick(Button("IDC_BUTTON_OUTPUT"), Qt::Key_Escape);
        QVERIFY(
            !QSettings(QSettings::UserScope, QStringLiteral("Dezeziri"), QStringLiteral("Dovadude"))
                 .contains(QStringLiteral("Window/ColumnWidths")));
    }

    // Hovering a cut text shows all of it; a text that fits shows nothing.
    void cutTextsShowWholeAsTooltip() {
        Browse(File("colours.stb"));
        CStyleTableView& list = *static_cast<CStyleTableView*>(List());
        // Hides any earlier tooltip and waits until it is gone, then sends a tooltip event
        // straight to the widget. It returns the text now shown, or an empty string when no
        // tooltip appears.
        const auto hover = [](QWidget* widget, QPoint at) {
            QToolTip::hideText();
            (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
            QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
            QCoreApplication::sendEvent(widget, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // Column 1 holds kLongDescription, which does not fit its cell.
        const QModelIndex description = list.model()->index(0, 1);
        QVERIFY(list.IsCellTextCut(description));
        QCOMPARE(hover(list.viewport(), list.visualRect(description).center()),
                 QString::fromLatin1(kLongDescription));
        const QModelIndex name = list.model()->index(0, 0);
        QVERIFY(!list.IsCellTextCut(name));
        QCOMPARE(hover(list.viewport(), list.visualRect(name).center()), QString());

        // A title cut short by a narrow column.
        QHeaderView& titles = *list.horizontalHeader();
        // At 40 pixels, the "Enable dithering" title of column 3 no longer fits.
        titles.resizeSection(3, 40);
        const QPoint title(titles.sectionViewportPosition(3) + 20, titles.height() / 2);
        QCOMPARE(hover(titles.viewport(), title), QStringLiteral("Enable dithering"));
        // 60 pixels into the Name title, whose text fits, so no tooltip appears.
        const QPoint wide(titles.sectionViewportPosition(0) + 60, titles.height() / 2);
        QCOMPARE(hover(titles.viewport(), wide), QString());
        QToolTip::hideText();
    }

    // `dovadude FILE` through the real modal run: FILE as Browse would load it.
    void fileFromTheCommandLine_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("a table") << "named.stb" << QString();
        QTest::newRow("a table in ./") << "./named.stb" << QString();
        QTest::newRow("missing") << "missing.ctb"
                                 << "Could not open file to read.";
    }

    void fileFromTheCommandLine() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString previous = QDir::currentPath();
        // The current folder is the sample folder, so "./named.stb" and "missing.ctb" are found
        // relative to it.
        QDir::setCurrent(m_files.path());
        CQtUi ui;
        ui.CaptureMessages();
        const QString target = File("out/start.csv");
        QFile::remove(target);
        ui.FileNameAnswers().Queue(target.toStdU16String());
        // The style option and its value go to Qt and are not taken as a file. Only the first file
        // name is loaded; "other.ctb" leaves no trace in the checks.
        theApp.InitFramework(ui, u"/usr/bin/dovadude",
                             {u"-style", u"fusion", file.toStdU16String(), u"other.ctb"},
                             CQtUi::QtOptionsWithValue());
        QString path;
        Rows rows;
        // Runs inside the modal loop that InitInstance starts, since that call does not return
        // until the dialog ends.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog != nullptr);
            // The file is loaded once the window is shown, before anything else.
            QTRY_VERIFY(!ui.ShownMessages().empty() ||
                        dialog->findChild<QTableView*>()->model()->rowCount() > 0);
            path = dialog->findChild<QLineEdit*>(QStringLiteral("IDC_EDIT_PATH"))->text();
            const QAbstractItemModel& model = *dialog->findChild<QTableView*>()->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < model.columnCount(); ++column)
                    cells << model.index(row, column).data().toString();
                rows << cells;
            }
            // Output uses the answer queued before the run, writing to out/start.csv.
            dialog->findChild<QPushButton*>(QStringLiteral("IDC_BUTTON_OUTPUT"))->click();
            // Esc ends the modal run, so InitInstance returns and the checks below can run.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        theApp.InitInstance();
        QDir::setCurrent(previous);

        // cleanPath drops "./", so both spellings of the same file give the same path.
        QCOMPARE(path, QDir::cleanPath(File(file.toLatin1())));
        QStringList messages;
        for (const CQtUi::ShownMessage& shown : ui.ShownMessages())
            messages << Q(shown.m_strText);
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        // A failed load leaves the list empty; a good one gives the same rows as a direct load.
        QCOMPARE(rows, message.isEmpty() ? ExpectedRows(File(file.toLatin1())) : Rows());
        if (message.isEmpty()) {
            QProcess cli;
            cli.start(QStringLiteral(DOVADUDE_CLI), {"csv", File(file.toLatin1())});
            QVERIFY(cli.waitForFinished());
            // The export from the run must equal the command-line program's bytes for the same
            // file.
            QCOMPARE(ReadAll(target), cli.readAllStandardOutput());
        }
    }

    void droppedFileLoads() {
        Browse(File("colour.ctb"));
        QMimeData data;
        // Two files are dropped, and only the first, named.stb, is loaded.
        data.setUrls(
            {QUrl::fromLocalFile(File("named.stb")), QUrl::fromLocalFile(File("colour.ctb"))});
        const QPoint at = List()->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &enter);
        // The drag must be accepted on entry before a drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &drop);
        QVERIFY(drop.isAccepted());
        // QTRY_COMPARE waits, as the load may follow the drop event.
        QTRY_COMPARE(PathField()->text(), File("named.stb"));
        QCOMPARE(ListRows(), ExpectedRows(File("named.stb")));

        // Text or a web link is not taken.
        QMimeData text;
        // A remote link is refused at drag entry, even with a table's extension.
        text.setUrls({QUrl(QStringLiteral("https://example.com/a.ctb"))});
        QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &refused);
        QVERIFY(!refused.isAccepted());
    }

    void copySelectedRowsAsTabSeparatedText() {
        Browse(File("named.stb"));
        QTableView& list = *List();
        list.setFocus();
        QClipboard& clipboard = *QGuiApplication::clipboard();
        clipboard.setText(QStringLiteral("before"));
        // Builds the text Copy must give: the titles line, then each given row, with cells joined
        // by tabs and every line ending in '\n'.
        const auto expected = [&](const QList<int>& rows) {
            QStringList titles;
            for (const CStyleColumn& column : StyleColumns)
                titles << Q(column.m_strTitle);
            QString text = titles.join(u'\t') + u'\n';
            const Rows all = ListRows();
            for (int row : rows)
                text += all[row].join(u'\t') + u'\n';
            return text;
        };

        // Nothing selected: the clipboard keeps what it had.
        list.clearSelection();
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard.text(), QStringLiteral("before"));

        // Picked in another order, copied in list order.
        const auto rowCenter = [&](int row) {
            return list.visualRect(list.model()->index(row, 1)).center();
        };
        // Rows picked in the order 7, 2, 4 are copied in list order 2, 4, 7.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCenter(7));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(2));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(4));
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard.text(), expected({2, 4, 7}));

        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        // Select all gives rows 0 to 19.
        QList<int> all(20);
        std::iota(all.begin(), all.end(), 0);
        QCOMPARE(clipboard.text(), expected(all));
        QVERIFY(m_window->isVisible());
    }

    void longTextsShowTheirBeginning_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("length");
        QTest::newRow("5,000 characters") << "long-name.stb" << 5000;
        QTest::newRow("50 million characters") << "huge-name.stb" << 50'000'000;
    }

    // A cell, its tooltip and what a screen reader reads show the bounded beginning of a long
    // text, so the list draws at once; the copied row and Output keep the whole text.
    void longTextsShowTheirBeginning() {
        QFETCH(QString, file);
        QFETCH(int, length);
        Browse(File(file.toLatin1()));
        QCOMPARE(List()->model()->rowCount(), 1);
        const QModelIndex name = List()->model()->index(0, 0);
        const QString shown = name.data().toString();
        // The shown text is kShownTextLimit characters followed by one ellipsis character.
        QCOMPARE(shown.size(), qsizetype(ui::kShownTextLimit) + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QString whole(length, u'a');
        // The padded name cycles through a to z; the shown text must be its first kShownTextLimit
        // characters.
        for (int i = 0; i < length; ++i)
            whole[i] = QChar(u'a' + i % 26);
        QCOMPARE(shown.chopped(1), whole.left(qsizetype(ui::kShownTextLimit)));
        // The tooltip and the screen-reader text show the same bounded beginning, not the whole
        // text.
        QCOMPARE(name.data(Qt::ToolTipRole).toString(), shown);
        QVERIFY(!List()->viewport()->grab().isNull());
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(List());
        QVERIFY(table != nullptr && table->tableInterface() != nullptr);
        QCOMPARE(table->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), shown);
        // Past a million characters the copy and export paths are skipped, so the run does not
        // build and write 50 million characters.
        if (length > 1'000'000)
            return; // the whole text's way out is the same for any length
        List()->setFocus();
        List()->selectRow(0);
        QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        // The first field of the copied data line has the full length.
        QCOMPARE(lines.value(1).section(u'\t', 0, 0).size(), length);
        Output(File("out/long.csv"));
        // The exported CSV holds the whole name followed by the field separator.
        QVERIFY(ReadAll(File("out/long.csv")).contains(whole.toLatin1() + ','));
    }

    // The action menu: its items, their accessible names, and which need a loaded table.
    void actionMenu() {
        const QStringList texts{"Copy",
                                "Select all",
                                "Find\u2026",
                                "Compare with\u2026",
                                "Pen chart\u2026",
                                "Print\u2026",
                                "Export for spreadsheets\u2026",
                                "Code page",
                                "About Dovadude"};
        // Reads the menu through its accessibility interface, skipping separators. It returns
        // every item's name and, separately, the names of the enabled ones.
        const auto items = [&] {
            const std::unique_ptr<QMenu> menu = m_window->MakeActionMenu();
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(menu.get());
            QStringList enabled;
            QStringList names;
            for (int i = 0; i < shown->childCount(); ++i) {
                QAccessibleInterface* item = shown->child(i);
                if (item->role() == QAccessible::Separator)
                    continue;
                names << item->text(QAccessible::Name);
                if (!item->state().disabled)
                    enabled << item->text(QAccessible::Name);
            }
            return std::pair(names, enabled);
        };
        for (const QString& text : texts)
            QVERIFY2(items().first.contains(text), qPrintable(text));
        // With no table loaded, only the About item is enabled.
        QCOMPARE(items().second, QStringList{"About Dovadude"});

        Browse(File("named.stb"));
        QStringList enabled = texts;
        // After a load every other item is enabled; Copy waits for a selection.
        enabled.removeOne(QStringLiteral("Copy")); // nothing selected yet
        for (const QString& text : enabled)
            QVERIFY2(items().second.contains(text), qPrintable(text));
        QVERIFY(!items().second.contains(QStringLiteral("Copy")));
        List()->selectRow(2);
        QVERIFY(items().second.contains(QStringLiteral("Copy")));
    }

    void menuOpensFromTheListAndTheButton_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"right button", "Menu key", "Shift+F10", "Actions button"})
            QTest::newRow(how) << how;
    }

    void menuOpensFromTheListAndTheButton() {
        QFETCH(QString, how);
        Browse(File("named.stb"));
        QTableView& list = *List();
        list.setFocus();
        list.setCurrentIndex(list.model()->index(3, 0));
        QStringList seen;
        QTimer closer;
        // The menu runs its own loop and blocks the caller, so a timer polls every 20 ms. It
        // records the open popup's items and closes it.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : popup->actions())
                    if (!action->isSeparator())
                        seen << action->text();
                popup->close();
            }
        });
        closer.start(20);
        if (how == "right button") {
            const QPoint at = list.viewport()->mapTo(
                m_window, list.visualRect(list.model()->index(3, 1)).center());
            // The right click goes through the window handle at the point mapped from the cell,
            // the way the window system delivers a real one.
            QTest::mouseClick(m_window->windowHandle(), Qt::RightButton, {}, at);
        } else if (how == "Menu key") {
            // The window system turns the key into this event.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                   list.viewport()->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(list.viewport(), &menu);
        } else if (how == "Shift+F10")
            QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::mouseClick(Button("IDC_BUTTON_ACTIONS"), Qt::LeftButton);
        // Waits until a popup was seen that contains Print.
        QTRY_VERIFY(seen.contains(QStringLiteral("Print\u2026")));
        QVERIFY(m_window->isVisible());
    }

    // The shortcuts act from anywhere in the window; Esc closes the find field first.
    void shortcutsWorkAnywhere() {
        Browse(File("named.stb"));
        auto* find = Control<QLineEdit>("IDC_EDIT_FIND");
        QVERIFY(find->isHidden());
        Button("IDC_BUTTON_BROWSE")->setFocus();
        // Ctrl+F works while the focus is on Browse, and the find field then sits above the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find->isVisible());
        QCOMPARE(QApplication::focusWidget(), find);
        QVERIFY(List()->geometry().top() > find->geometry().bottom());
        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(find->isHidden());
        QVERIFY(m_window->isVisible());

        Button("IDC_BUTTON_OUTPUT")->setFocus();
        // Ctrl+A and Ctrl+C act on the list while Output has the focus; 21 line ends mean the
        // titles and all 20 rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(List()->selectionModel()->selectedRows().size(), 20);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().count(u'\n'), 21);

        // Ctrl+P opens the print dialog.
        QString modal;
        QTimer closer;
        // Closes any modal window other than the dialog and records its class, since the print
        // dialog would otherwise block.
        connect(&closer, &QTimer::timeout, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (shown != nullptr && shown != m_window) {
                modal = QString::fromLatin1(shown->metaObject()->className());
                shown->close();
            }
        });
        closer.start(20);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(modal, QStringLiteral("QPrintDialog"));
        // Stopped before the chart step, so the chart window is not closed by the timer.
        closer.stop();

        // The menu's Pen chart… opens the chart's window over the dialog, and nothing else.
        const std::unique_ptr<QMenu> menu = m_window->MakeActionMenu();
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Pen chart\u2026"))
                action->trigger();
        QTRY_VERIFY(m_ui->ChartTool().Window() != nullptr);
        QCOMPARE(Messages(), QStringList());
        // The chart window is closed and the dialog made active again, so the Esc below reaches
        // it.
        m_ui->ChartTool().Window()->close();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));

        // With the find field hidden, Esc closes the dialog.
        QTest::keyClick(Button("IDC_BUTTON_OUTPUT"), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }

    // Print: every row in the shown order and every title on each page, in a PDF of the list.
    void printsTheWholeList() {
        Browse(File("colour.ctb"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setOutputFileName(File("out/list.pdf"));
        const CDovadudeDlg& dlg = m_shown->dlg;
        const std::u16string path = File("colour.ctb").toStdU16String();
        QVERIFY(PrintStyleList(printer,
                               ui::ShownTable{dlg.GetPlotStyleTable(), path, dlg.GetShownRows()}));
        // Extracts one page's text with an external text extractor. A failed run or a page past
        // the end gives an empty string.
        const auto pageText = [&](int page) {
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"),
                            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                             QString::number(page), File("out/list.pdf"), QStringLiteral("-")});
            pdftotext.waitForFinished(30000);
            return pdftotext.exitCode() == 0 ? QString::fromUtf8(pdftotext.readAllStandardOutput())
                                             : QString();
        };
        QString all;
        int pages = 0;
        // The loop stops at the first empty page. With 3 pages, for example, pages 1 to 3 are
        // read, page 4 is empty, and pages ends at 3.
        for (QString text = pageText(1); !text.isEmpty(); text = pageText(++pages + 1)) {
            for (const CStyleColumn& column : StyleColumns)
                QVERIFY2(text.contains(Q(column.m_strTitle)), qPrintable(Q(column.m_strTitle)));
            all += text;
        }
        QVERIFY(pages > 1);
        // The last page's footer reads "page N of N", with N the count found above.
        QVERIFY(all.contains(QStringLiteral("page %1 of %1").arg(pages)));
        QVERIFY(all.contains(QStringLiteral("colour.ctb")));
        // Every name once, in the list's order.
        qsizetype from = 0;
        for (int colour = 1; colour <= 255; ++colour) {
            // The word boundaries keep "Color_1" from matching inside "Color_10"; each search
            // starts at the last match, so the names must appear in list order.
            const QRegularExpression name(QStringLiteral("\\bColor_%1\\b").arg(colour));
            const qsizetype at = all.indexOf(name, from);
            QVERIFY2(at >= 0, qPrintable(name.pattern()));
            from = at;
        }
    }

    // A long print shows its progress and Cancel stops it, then or for want of memory: the PDF
    // that was there stays as it was, with no partial file beside it.
    void printingStopsCleanly() {
        Browse(File("large.stb"));
        const QString target = File("out/stopped.pdf");
        QFile before(target);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("before");
        before.close();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        const std::u16string path = File("large.stb").toStdU16String();
        const ui::ShownTable shown{m_shown->dlg.GetPlotStyleTable(), path,
                                   m_shown->dlg.GetShownRows()};
        // After a stopped print the old PDF is unchanged, no other file starting with "stopped"
        // exists, and the printer still holds the target name.
        const auto unchanged = [&] {
            QFile after(target);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), QByteArray("before"));
            QCOMPARE(QDir(File("out")).entryList({QStringLiteral("stopped*")}, QDir::Files),
                     QStringList{QStringLiteral("stopped.pdf")});
            QCOMPARE(printer.outputFileName(), target);
        };

        // Cancelled once pages are being printed.
        QTimer canceller;
        // Polls every 10 ms and presses the progress dialog's button only once its label shows
        // pages being printed, so the cancel comes mid-print.
        connect(&canceller, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (progress == nullptr || !progress->isVisible())
                return;
            if (progress->labelText().startsWith(QStringLiteral("Printing page ")))
                progress->findChild<QPushButton*>()->click();
        });
        canceller.start(10);
        QCOMPARE(PrintStyleListWithProgress(printer, shown, m_window), ui::PrintOutcome::Cancelled);
        canceller.stop();
        unchanged();
        QVERIFY(m_window->isVisible());

        ui::PrintOutcome outcome = ui::PrintOutcome::Printed;
        {
            // Under the 64 KiB limit the print must report OutOfMemory and still leave the old
            // file intact.
            const CAllocationLimit limit(64 << 10);
            outcome = PrintStyleList(printer, shown, {});
        }
        QCOMPARE(outcome, ui::PrintOutcome::OutOfMemory);
        unchanged();
    }

    // The window's size and the column widths come back in the next run, as the user left them.
    void layoutIsRemembered() {
        // 120 by 80 pixels larger than the template size.
        const QSize grown = m_window->size() + QSize(120, 80);
        m_window->resize(grown);
        const int nameWidth = List()->horizontalHeader()->sectionSize(0);
        List()->horizontalHeader()->resizeSection(1, 231);
        // Esc closes the dialog, and closing is what stores the layout.
        QTest::keyClick(Button("IDC_BUTTON_OUTPUT"), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());

        // A second dialog in the same test reads the stored size and widths; the Name column's
        // fitted width is kept too once widths were set.
        CShownDialog next;
        QVERIFY(next.Show());
        QCOMPARE(next.window->size(), grown);
        QCOMPARE(next.List().horizontalHeader()->sectionSize(1), 231);
        QCOMPARE(next.List().horizontalHeader()->sectionSize(0), nameWidth);
    }

    void messagesNameTheFileAndWhy_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("missing") << "missing.ctb"
                                 << "Could not open file to read."
                                 << "missing.ctb (No such file or directory)";
        QTest::newRow("a folder") << "out"
                                  << "Could not open file to read."
                                  << "out (Is a directory)";
        QTest::newRow("empty") << "empty.ctb"
                               << "Could not create file mapping object."
                               << "empty.ctb (empty file)";
        QTest::newRow("damaged") << "damaged.stb"
                                 << "The file is not a valid plot style table."
                                 << "damaged.stb (the compressed data ends early)";
        QTest::newRow("no header") << "short.ctb"
                                   << "The file is not a valid plot style table."
                                   << "short.ctb (no plot style table header)";
    }

    // The fixed sentence stays; the detail names the file and, where it is known, why.
    void messagesNameTheFileAndWhy() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        Browse(File(file.toLatin1()));
        QCOMPARE(Messages(), QStringList{message});
        // The detail names the file and, in brackets, the reason.
        QCOMPARE(Q(m_ui->ShownMessages().front().m_strDetail), detail);
        // A box built with a detail shows the fixed sentence as its text and the detail as its
        // informative text.
        const auto box = m_ui->MakeMessageBox(m_window, message.toStdU16String(),
                                              ui::MessageIcon::Warning, detail.toStdU16String());
        QCOMPARE(box->text(), message);
        QCOMPARE(box->informativeText(), detail);
        QCOMPARE(box->windowTitle(), QStringLiteral("dovadude"));
    }

    void statusLine_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("status");
        QTest::newRow("colour-dependent")
            << "colour.ctb"
            << QString::fromUtf8("255 plot styles \u00B7 colour-dependent \u00B7 lineweights in "
                                 "inches");
        QTest::newRow("named") << "named.stb"
                               << QString::fromUtf8("20 plot styles \u00B7 named \u00B7 "
                                                    "lineweights in millimetres");
        QTest::newRow("one style")
            << "long-name.stb"
            << QString::fromUtf8("1 plot style \u00B7 named \u00B7 lineweights in inches");
    }

    void statusLine() {
        QFETCH(QString, file);
        QFETCH(QString, status);
        auto* line = Control<QLabel>("IDC_STATIC_STATUS");
        // The status line is empty before any load.
        QCOMPARE(line->text(), QString());
        Browse(File(file.toLatin1()));
        QCOMPARE(line->text(), status);
        // The line sits below the list and above the Close button.
        QVERIFY(line->geometry().top() >= List()->geometry().bottom());
        QVERIFY(line->geometry().bottom() < Button("IDCANCEL")->geometry().top());
    }

    void accessibleNamesAndVisibleFocus() {
        QAccessibleInterface* path = QAccessible::queryAccessibleInterface(PathField());
        QVERIFY(path != nullptr);
        QCOMPARE(path->text(QAccessible::Name), QStringLiteral("CTB File:"));
        // The field has exactly one label relation, pointing at the static label.
        const auto labelled = path->relations(QAccessible::Label);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.front().first->object(), Control<QLabel>("IDC_STATIC"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List());
        QVERIFY(list != nullptr);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Plot styles"));

        // Close has the focus, and the style is told to draw it, before any key was pressed.
        QPushButton* close = Button("IDCANCEL");
        QVERIFY(close->hasFocus());
        QStyleOptionButton option;
        option.initFrom(close);
        QVERIFY(option.state & QStyle::State_HasFocus);
        // KeyboardFocusChange set at start means the focus frame is drawn before any key is
        // pressed.
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
    }

    void typeAheadFindsByName_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("from the last column") << 12;
        QTest::newRow("from the Color column") << kColorColumn;
        QTest::newRow("from the Name column") << 0;
    }

    // Typing finds a style by its name, whichever column the keyboard is in.
    void typeAheadFindsByName() {
        QFETCH(int, column);
        Browse(File("named.stb"));
        QTableView& list = *List();
        list.setFocus();
        // Ctrl+End from the first cell moves to the last column.
        if (column == 12) {
            list.setCurrentIndex(list.model()->index(0, 0));
            QTest::keyClick(&list, Qt::Key_End, Qt::ControlModifier);
        } else {
            list.setCurrentIndex(list.model()->index(0, column));
        }
        QCOMPARE(list.currentIndex().column(), column);
        // Typed text is matched against the Name column even when the current cell is elsewhere;
        // "Style 5" is row 5 because Normal is row 0.
        QTest::keyClicks(&list, QStringLiteral("Style 5"));
        QCOMPARE(list.currentIndex().row(), 5);
        QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list.selectionModel()->selectedRows().front().row(), 5);
        // Waiting past the keyboard input interval starts a new search, so "norm" finds Normal
        // instead of extending "Style 5".
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(&list, QStringLiteral("norm"));
        QCOMPARE(list.currentIndex().row(), 0);
    }

    void helpAndVersionPrintWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // Only the first line of the usage text is compared.
        const QString usage = Q(UsageText(u"dovadude")).section(u'\n', 0, 0);
        QTest::newRow("--help") << QStringList{"--help"} << usage;
        QTest::newRow("-h after a file") << QStringList{"x.ctb", "-h"} << usage;
        QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("dovadude 1.2.0");
        QTest::newRow("after a Qt option")
            << QStringList{"-style", "fusion", "--version"} << QStringLiteral("dovadude 1.2.0");
    }

    // No window system is needed: the program answers on standard output and ends.
    void helpAndVersionPrintWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QProcess viewer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With every display variable removed, the program could open no window, so a zero exit
        // shows that it never tried to.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        viewer.setProcessEnvironment(environment);
        viewer.start(QStringLiteral(DOVADUDE_VIEWER), arguments);
        QVERIFY(viewer.waitForFinished(20000));
        QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(viewer.readAllStandardOutput()).section(u'\n', 0, 0), expected);
        // Nothing may be written to standard error.
        QCOMPARE(viewer.readAllStandardError(), QByteArray());
    }

    void closeBoxAndCloseButtonCancel() {
        // The close box ends the dialog with IDCANCEL.
        m_window->close();
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), IDCANCEL);

        // Shown again so the Close button can be clicked, which gives the same result.
        m_window->show();
        QTest::mouseClick(Button("IDCANCEL"), Qt::LeftButton);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), IDCANCEL);
    }

    void initInstanceRunsTheDialogToItsEnd() {
        // The real modal run: Esc in the dialog ends it, InitInstance returns false.
        CQtUi ui;
        // The application name is taken from the last part of the program path.
        theApp.InitFramework(ui, u"/usr/local/bin/dovadude");
        QCOMPARE(theApp.GetAppName(), std::u16string(u"dovadude"));
        QString shownTitle;
        // Runs once the modal loop has started; it records the title and ends the run with Esc.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog != nullptr);
            shownTitle = dialog->windowTitle();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(theApp.InitInstance(), false);
        QCOMPARE(shownTitle, QStringLiteral("Dezeziri Dovadude 1.2"));
    }
};

// QTEST_MAIN provides main(). The moc include is needed because this file declares its own
// Q_OBJECT classes.
QTEST_MAIN(DovadudeDlgTest)
#include "DovadudeDlgTest.moc"
