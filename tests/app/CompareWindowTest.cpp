/*
 * Drives the compare window opened from the main dialog and checks its summary text, its
 * visible-only filter, copying, the side-by-side lists and their stepping, keyboard order, load
 * failures and code page handling. init shows a fresh dialog and loads three.stb as the first
 * table; CompareWith queues the second file's path and issues the compare command, which takes
 * that answer and returns the window, or null when loading fails or the dialog is cancelled. Many
 * checks read the window through the accessibility interface, as a screen reader would, not only
 * through widget calls. The sample tables are written once into a temporary directory all tests
 * share.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnsiCodePages.h"
#include "DialogActions.h"
#include "QtCompareWindow.h"
#include "SampleTables.h"
#include "ShownDialog.h"

// "Compare with…" from the main dialog, the second table's file dialog answered ahead.
class CompareWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds every sample table; missing.stb is never written, which makes it the file that cannot
    // be opened.
    QTemporaryDir m_files;
    std::unique_ptr<CShownDialog> m_shown;

    // File names here are plain ASCII, so reading them as Latin-1 is exact.
    QString File(const char* name) const { return m_files.filePath(QString::fromLatin1(name)); }

    // The queued path answers the file dialog that the Browse click opens, loading that table as
    // the shown one.
    void Open(const char* first) {
        m_shown->ui.FileNameAnswers().Queue(File(first).toStdU16String());
        QTest::mouseClick(m_shown->window->findChild<QPushButton*>("IDC_BUTTON_BROWSE"),
                          Qt::LeftButton);
    }
    // The result is the compare tool's window, or null when no window opened.
    CQtCompareWindow* CompareWith(const char* second) {
        m_shown->ui.FileNameAnswers().Queue(File(second).toStdU16String());
        m_shown->dlg.OnCommand(ID_FILE_COMPARE);
        return m_shown->ui.CompareTool().Window();
    }
    // The control with this accessible name, found through the accessibility interface.
    static QAccessibleInterface* Accessible(QWidget* window, const QString& name) {
        // Breadth-first walk over the accessible tree from the window; the first item with the
        // name is returned, and nullptr when nothing matches.
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        QList<QAccessibleInterface*> todo{root};
        while (!todo.isEmpty()) {
            QAccessibleInterface* item = todo.takeFirst();
            // The root is skipped because the window's own name could equal the one sought.
            if (item->text(QAccessible::Name) == name && item != root)
                return item;
            for (int i = 0; i < item->childCount(); ++i)
                todo << item->child(i);
        }
        return nullptr;
    }
    // Reads the Differences control's whole text, from character 0 to its count; empty when the
    // control or its text interface is missing.
    static QString AccessibleText(QWidget* window) {
        QAccessibleInterface* text = Accessible(window, QStringLiteral("Differences"));
        if (text == nullptr || text->textInterface() == nullptr)
            return {};
        QAccessibleTextInterface& content = *text->textInterface();
        return content.text(0, content.characterCount());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        const auto write = [this](const char* name, const std::string& text) {
            QVERIFY(sample::WriteFile(File(name).toStdString(), sample::MakeFile(text)));
        };
        write("three.stb", sample::NamedText(3));
        // One style more, and a description of its own: a change the list does not show.
        std::string four = sample::NamedText(4);
        const std::string description = "Named sample table";
        // Replacing the description changes only the table settings, a change the style list does
        // not show.
        four.replace(four.find(description), description.size(), "Four styles");
        write("four.stb", four);
        std::string japanese = sample::NamedText(3);
        const std::string name = "name=\"Style 1\n";
        // The first named style's name line gets raw bytes in place of its name; they are read
        // later in the code page chosen for the shown table.
        japanese.replace(japanese.find(name), name.size(), "name=\"\x93\xfa\x8c\xea\n");
        write("japanese.stb", japanese);
        std::vector<unsigned char> damaged = sample::MakeFile(sample::NamedText(3));
        // Cutting the last 10 bytes leaves compressed data that ends early, the reason the failed
        // load reports.
        damaged.resize(damaged.size() - 10);
        QVERIFY(sample::WriteFile(File("damaged.stb").toStdString(), damaged));
        // A zero-byte file, the empty-file case.
        QVERIFY(sample::WriteFile(File("empty.stb").toStdString(), {}));
        // Style 1 removed, Style 2 at another screening, Extra added after it.
        write("side.stb", sample::ChangedNamedText(3));
    }

    void init() {
        m_shown = std::make_unique<CShownDialog>();
        m_shown->ui.CaptureMessages();
        QVERIFY(m_shown->Show());
        // Every test starts with three.stb as the first table.
        Open("three.stb");
    }
    void cleanup() { m_shown.reset(); }

    void showsGroupedTextAndSwitchesAndCopies() {
        CQtCompareWindow* window = CompareWith("four.stb");
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The title reads first table, arrow, second table.
        QCOMPARE(window->windowTitle(), QStringLiteral("three.stb \u2192 four.stb"));

        const QString full = AccessibleText(window);
        // Against four.stb the full text has the summary line first, then each change: the
        // description and the added Style 3.
        QVERIFY2(full.startsWith("0 styles changed, 1 added, 0 removed; lineweight table "
                                 "unchanged; table settings changed\n"),
                 qPrintable(full));
        QVERIFY2(full.contains("description: \"Named sample table\" \u2192 \"Four styles\"\n"),
                 qPrintable(full));
        QVERIFY2(full.contains("Style \"Style 3\" added\n"), qPrintable(full));
        QVERIFY(!full.contains("not visible in the list"));

        QCheckBox* visibleOnly = window->findChild<QCheckBox*>();
        QCOMPARE(visibleOnly->text(), QStringLiteral("Visible only"));
        visibleOnly->setFocus();
        // Space toggles the box; with visible only set, the description line goes and a closing
        // line counts it as not visible in the list.
        QTest::keyClick(visibleOnly, Qt::Key_Space);
        const QString visible = window->Text();
        QVERIFY2(!visible.contains("description"), qPrintable(visible));
        QVERIFY(visible.contains("Style \"Style 3\" added\n"));
        QVERIFY2(visible.contains("and 1 change not visible in the list\n"), qPrintable(visible));
        // The accessible text follows the filter, not the full text.
        QCOMPARE(AccessibleText(window), visible);

        // Clearing first means the QTRY passes only once the copy has written.
        QGuiApplication::clipboard()->clear();
        QAccessibleInterface* copy = Accessible(window, QStringLiteral("Copy"));
        QVERIFY(copy != nullptr && copy->actionInterface() != nullptr);
        // The press goes through the accessibility action, the way assistive tools trigger it.
        copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), visible);
    }

    // Side by side: row against row by name, added and removed rows against an empty one, the
    // differing cells marked; N and P step between the changes in both lists, which scroll
    // together.
    void sideBySidePairsRowsAndStepsBetweenChanges() {
        CQtCompareWindow* window = CompareWith("side.stb");
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCheckBox* side = nullptr;
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (box->text() == QStringLiteral("Side by side"))
                side = box;
        QVERIFY(side != nullptr);
        side->setFocus();
        QTest::keyClick(side, Qt::Key_Space);
        // false picks the first table's view, true the second's.
        QTableView* first = window->SideView(false);
        QTableView* second = window->SideView(true);
        QTRY_VERIFY(first->isVisible() && second->isVisible());
        QCOMPARE(first->accessibleName(), QStringLiteral("First table"));
        QCOMPARE(second->accessibleName(), QStringLiteral("Second table"));

        // three.stb: Normal, Style 1, Style 2. side.stb: Normal, Style 2 (a new screening),
        // Extra, which follows Style 2; Style 1 is gone.
        const auto cell = [](QTableView* view, int row, int column, int role = Qt::DisplayRole) {
            return view->model()->index(row, column).data(role);
        };
        // Rows pair by name: four rows in all, an empty name where one table lacks the style.
        const QStringList names = {"Normal", "Style 1", "Style 2", ""};
        const QStringList secondNames = {"Normal", "", "Style 2", "Extra"};
        QCOMPARE(first->model()->rowCount(), 4);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(cell(first, row, 0).toString(), names[row]);
            QCOMPARE(cell(second, row, 0).toString(), secondNames[row]);
        }
        // Marks come through the accessible description role: removed or added on the side that
        // has the row, "not in this table" on its empty partner.
        const QStringList marks = {"", "removed", "", "not in this table"};
        const QStringList secondMarks = {"", "not in this table", "", "added"};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(cell(first, row, 0, Qt::AccessibleDescriptionRole).toString(), marks[row]);
            QCOMPARE(cell(second, row, 0, Qt::AccessibleDescriptionRole).toString(),
                     secondMarks[row]);
        }
        // The Screening column is found by its header text, so the check does not depend on column
        // order.
        int screening = -1;
        for (int column = 0; column < first->model()->columnCount(); ++column)
            if (first->model()->headerData(column, Qt::Horizontal).toString() == "Screening")
                screening = column;
        QVERIFY(screening >= 0);
        // In Style 2's row of the second table only the screening cell is marked changed.
        for (int column = 0; column < first->model()->columnCount(); ++column)
            QCOMPARE(cell(second, 2, column, Qt::AccessibleDescriptionRole).toString(),
                     column == screening ? QStringLiteral("changed") : QString());
        // The changed cell has a background and the unchanged Normal row's cell has none.
        QVERIFY(cell(second, 2, screening, Qt::BackgroundRole).isValid());
        QVERIFY(!cell(second, 0, screening, Qt::BackgroundRole).isValid());

        // Keys go to whichever widget has the focus, starting with the first list.
        first->setFocus();
        QList<int> steps;
        // The changes are rows 1, 2 and 3: N goes to 1, 2 and 3, stays on 3 with no later change,
        // and P goes back to 2.
        for (Qt::Key key : {Qt::Key_N, Qt::Key_N, Qt::Key_N, Qt::Key_N, Qt::Key_P}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            // Both lists keep the same current row at every step.
            QCOMPARE(second->currentIndex().row(), first->currentIndex().row());
            steps << first->currentIndex().row();
        }
        QCOMPARE(steps, (QList<int>{1, 2, 3, 3, 2}));
        // From row 2 one step forward reaches 3 and returns true; the next finds nothing and
        // returns false.
        QVERIFY(window->StepToChange(true));
        QVERIFY(!window->StepToChange(true)); // Extra is the last change

        // Maxima are raised so 1 is a valid value on both bars; setting the second's value moves
        // the first's.
        second->verticalScrollBar()->setMaximum(100);
        first->verticalScrollBar()->setMaximum(100);
        second->verticalScrollBar()->setValue(1);
        QCOMPARE(first->verticalScrollBar()->value(), 1);
    }

    void isKeyboardUsable() {
        // Comparing three.stb with itself.
        QPointer<CQtCompareWindow> window = CompareWith("three.stb");
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Identical tables: the summary says so.
        QCOMPARE(window->Text(),
                 QStringLiteral("0 styles changed, 0 added, 0 removed; lineweight table "
                                "unchanged\n"));
        QWidget* text = window->findChild<QPlainTextEdit*>();
        // The differences text has the focus first.
        QTRY_COMPARE(QApplication::focusWidget(), text);
        QStringList order;
        // Five Tab presses pass the four other controls and wrap back to the text.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(order,
                 (QStringList{"Visible only", "Side by side", "Copy", "Close", "Differences"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window || !window->isVisible());
    }

    // The main dialog's message for the second table: the fixed sentence, and as its detail the
    // file's name and why.
    void failedLoadShowsTheViewersMessage() {
        // Each failing load returns no window and adds one warning, in call order, with the file
        // name and reason as detail.
        QCOMPARE(CompareWith("empty.stb"), nullptr);
        QCOMPARE(CompareWith("missing.stb"), nullptr);
        QCOMPARE(CompareWith("damaged.stb"), nullptr);
        const auto& shown = m_shown->ui.ShownMessages();
        QCOMPARE(shown.size(), std::size_t(3));
        QCOMPARE(shown[0].m_strText, u"Could not create file mapping object.");
        QCOMPARE(shown[0].m_strDetail, u"empty.stb (empty file)");
        QCOMPARE(shown[1].m_strText, u"Could not open file to read.");
        QCOMPARE(shown[1].m_strDetail, u"missing.stb (No such file or directory)");
        QCOMPARE(shown[2].m_strText, u"The file is not a valid plot style table.");
        QCOMPARE(shown[2].m_strDetail, u"damaged.stb (the compressed data ends early)");
        for (const auto& message : shown)
            QCOMPARE(message.m_icon, ui::MessageIcon::Warning);
        // Cancelling the file dialog does nothing.
        m_shown->ui.FileNameAnswers().Queue(std::nullopt);
        m_shown->dlg.OnCommand(ID_FILE_COMPARE);
        QCOMPARE(m_shown->ui.CompareTool().Window(), nullptr);
        QCOMPARE(m_shown->ui.ShownMessages().size(), std::size_t(3));
    }

    // The second table is read in the code page chosen for the shown one: a Japanese table
    // compared with itself has no differences.
    void secondTableIsReadInTheShownTablesCodePage() {
        Open("japanese.stb");
        // Finds the entry numbered 932; code page command IDs run from ID_CODEPAGE_FIRST by index
        // in that list.
        const auto page = std::find_if(
            plotstyle::AnsiCodePages.begin(), plotstyle::AnsiCodePages.end(),
            [](const plotstyle::AnsiCodePageEntry& entry) { return entry.number == 932; });
        QVERIFY(page != plotstyle::AnsiCodePages.end());
        m_shown->dlg.OnCommand(ID_CODEPAGE_FIRST +
                               static_cast<int>(page - plotstyle::AnsiCodePages.begin()));
        // The shown table's style at index 1 is now read in that code page.
        QCOMPARE(m_shown->dlg.GetPlotStyleTable().m_arrStyles.GetAt(1).m_strName.View(),
                 u"\u65E5\u8A9E");
        // Comparing with the same file shows no differences only if the second copy is read in the
        // same code page.
        CQtCompareWindow* window = CompareWith("japanese.stb");
        QVERIFY(window != nullptr);
        QVERIFY2(window->Text().startsWith("0 styles changed, 0 added, 0 removed;"),
                 qPrintable(window->Text()));
    }
};

// Generates main, which runs each test slot between init and cleanup.
QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
