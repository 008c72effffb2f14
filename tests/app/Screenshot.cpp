// Renders the main dialog with a sample named table loaded into a PNG, headless:
//   dovadude-screenshot OUT.png [WIDTHxHEIGHT [scrolled]]
// at the template's size or the one given, with the list scrolled sideways to its end if asked.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include <cstdio>
#include <string>

#include "DialogTemplate.h"
#include "DovadudeDlg.h"
#include "QtDialogWindow.h"
#include "QtUi.h"
#include "SampleTables.h"
#include "ShownDialog.h"

namespace {

struct Style {
    const char* name;
    const char* description;
    unsigned color; // 0xRRGGBB; 0xFFFFFFFF: the object's colour
    int policy, pen, virtualPen, screen, linetype, adaptive, lineweight, end, join;
};

// An architectural table; descriptions in the files' 8-bit code page, as such files are.
// clang-format off
const Style kStyles[] = {
    {"Normal",          "",                          0xFFFFFFFF, 1, 0, 0,  100, 31, 1, 0,  4, 5},
    {"Outline",         "Building outlines",         0x000000,   1, 1, 1,  100, 31, 1, 12, 0, 0},
    {"Walls Cut",       "Cut walls, heavy",          0x000000,   1, 1, 1,  100, 31, 1, 16, 2, 2},
    {"Walls Beyond",    "Walls in elevation",        0x404040,   1, 2, 2,  100, 31, 1, 9,  4, 5},
    {"Doors",           "Door swings and leaves",    0x000000,   1, 3, 3,  100, 31, 0, 6,  1, 1},
    {"Windows",         "Glazing",                   0x0000FF,   1, 3, 3,  100, 31, 0, 5,  4, 5},
    {"Furniture",       "Fixtures and furniture",    0x808080,   3, 4, 4,  80,  31, 1, 4,  4, 5},
    {"Hatch Light",     "Floor finishes",            0xC0C0C0,   2, 0, 0,  40,  31, 1, 2,  0, 0},
    {"Hatch Dark",      "Poch\xe9, solid fills",     0x404040,   2, 0, 0,  70,  31, 1, 0,  4, 5},
    {"Dimensions",      "Dimensions and leaders",    0xFF0000,   1, 5, 5,  100, 31, 1, 3,  2, 2},
    {"Text Small",      "2.5 mm text",               0x000000,   1, 5, 5,  100, 31, 1, 3,  4, 5},
    {"Text Titles",     "Titles and labels",         0x000000,   1, 6, 6,  100, 31, 1, 8,  4, 5},
    {"Grid Lines",      "Structural grid",           0x00FFFF,   1, 7, 7,  100, 10, 0, 2,  4, 5},
    {"Hidden",          "Hidden edges, dashed",      0x808080,   1, 7, 7,  100, 2,  1, 3,  0, 1},
    {"Centre Lines",    "Axes and centres",          0xFF00FF,   1, 8, 8,  100, 10, 1, 2,  2, 2},
    {"Site Boundary",   "Property line",             0x00FF00,   1, 8, 8,  100, 13, 1, 13, 2, 0},
    {"Landscape",       "Planting, screened",        0x00A000,   0, 9, 9,  50,  31, 1, 4,  4, 5},
    {"Revisions",       "Clouds and triangles",      0xFF8000,   1, 9, 9,  100, 31, 1, 7,  2, 2},
    {"Title Block",     "Sheet border",              0x000000,   1, 1, 1,  100, 31, 1, 20, 1, 1},
    {"Viewport Frames", "Not plotted in practice",   0xFFFF00,   1, 0, 0,  0,   31, 1, 0,  4, 5},
};
// clang-format on

std::string SampleText() {
    std::string text = "description=\"Architectural sample\naci_table_available=FALSE\n"
                       "scale_factor=1.0\napply_factor=FALSE\n"
                       "custom_lineweight_display_units=0\nplot_style{\n";
    int index = 0;
    for (const Style& style : kStyles) {
        const long color =
            style.color == 0xFFFFFFFF
                ? static_cast<long>(static_cast<std::int32_t>(0xC3FFFFFFu))
                : static_cast<long>(static_cast<std::int32_t>(0xC2000000u | style.color));
        char record[1024];
        std::snprintf(record, sizeof record,
                      " %d{\n  name=\"%s\n  localized_name=\"%s\n  description=\"%s\n"
                      "  color=%ld\n  mode_color=%ld\n  color_policy=%d\n"
                      "  physical_pen_number=%d\n  virtual_pen_number=%d\n  screen=%d\n"
                      "  linepattern_size=0.5\n  linetype=%d\n  adaptive_linetype=%s\n"
                      "  lineweight=%d\n  fill_style=73\n  end_style=%d\n  join_style=%d\n }\n",
                      index++, style.name, style.name, style.description, color, color,
                      style.policy, style.pen, style.virtualPen, style.screen, style.linetype,
                      style.adaptive ? "TRUE" : "FALSE", style.lineweight, style.end, style.join);
        text += record;
    }
    text += "}\ncustom_lineweight_table{\n";
    const char* const weights[] = {"0.00", "0.05", "0.09", "0.10", "0.13", "0.15", "0.18",
                                   "0.20", "0.25", "0.30", "0.35", "0.40", "0.45", "0.50",
                                   "0.53", "0.60", "0.65", "0.70", "0.80", "0.90", "1.00"};
    int position = 0;
    for (const char* weight : weights) {
        char line[32];
        std::snprintf(line, sizeof line, " %d=%s\n", position++, weight);
        text += line;
    }
    text += "}\n";
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: dovadude-screenshot OUT.png [WIDTHxHEIGHT [scrolled]]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The picture shows a first run, whatever layout this machine's user has kept.
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QSettings::UserScope, QStringLiteral("Dezeziri"), QStringLiteral("Dovadude")).clear();

    // A fixed, readable path, since the path field shows it.
    const QString folder = QDir::tempPath() + QStringLiteral("/Plot Styles");
    const QString file = folder + QStringLiteral("/Architectural.stb");
    QDir().mkpath(folder);
    if (!sample::WriteFile(file.toStdString(), sample::MakeFile(SampleText()))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }

    CShownDialog shown;
    if (!shown.Show())
        return 1;
    shown.ui.FileNameAnswers().Queue(file.toStdU16String());
    shown.dlg.OnBnClickedBrowse();
    shown.List().selectRow(2);
    if (argc >= 3) {
        const QStringList size = QString::fromLocal8Bit(argv[2]).split(u'x');
        if (size.size() == 2)
            shown.window->resize(size[0].toInt(), size[1].toInt());
    }
    QCoreApplication::processEvents();
    if (argc == 4) {
        QScrollBar& sideways = *shown.List().horizontalScrollBar();
        sideways.setValue(sideways.maximum());
        QCoreApplication::processEvents();
    }

    const bool saved = shown.window->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    QFile::remove(file);
    QDir().rmdir(folder);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
