/*
 * Carries the program's UI layer on Qt: settings, the icon, message boxes, file dialogs, the
 * clipboard, paths and the viewer tools. A dialog window gets OnInitDialog before its layout is
 * restored and its first tab stop focused, and DoModal queues OnShown for the start of the modal
 * run. Messages and file choices each have a bypass: with m_bCaptureMessages set, messages are
 * recorded rather than shown, and m_fileNameAnswers can answer a request before any dialog opens.
 * Filters and extensions written as "*.ext;*.ext" are turned into the forms QFileDialog takes.
 */
#include "QtUi.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <array>

#include "DialogActions.h"
#include "QtChartWindow.h"
#include "QtCompareWindow.h"
#include "QtDialogWindow.h"
#include "QtListPrint.h"
#include "Resource.h"

namespace {

// char16_t and QChar are both 16-bit UTF-16 units, so the text is taken as it is, copied into the
// QString.
QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// Null when the owner is not a widget; a dialog then opens without a parent.
QWidget* OwnerWidget(ui::IDialogWindow* owner) {
    return dynamic_cast<QWidget*>(owner);
}

// Qt separates a filter's patterns with spaces, and its "*.*" wants a dot in the name; "*"
// is what the system's "*.*" means.
QStringList QtPatterns(std::u16string_view pattern) {
    QStringList patterns;
    // Empty parts are skipped: "*.ctb;*.*;" becomes "*.ctb" and "*".
    for (const QString& one : ToQString(pattern).split(u';', Qt::SkipEmptyParts))
        patterns << (one == QStringLiteral("*.*") ? QStringLiteral("*") : one);
    return patterns;
}

QString QtNameFilter(const ui::FileFilter& filter) {
    const QString shown = ToQString(filter.m_strShown);
    const QString listed = u'(' + ToQString(filter.m_strPattern) + u')';
    // A label already ending in its own patterns loses them so they are not listed twice: "Pen
    // tables (*.ctb;*.stb)" with pattern "*.ctb;*.stb" becomes "Pen tables (*.ctb *.stb)".
    const QString label = shown.endsWith(listed) ? shown.chopped(listed.size()).trimmed() : shown;
    return label + QStringLiteral(" (") + QtPatterns(filter.m_strPattern).join(u' ') + u')';
}

// "*.csv" is a default extension Qt can append; "*.ctb;*.stb" names no single one.
QString QtDefaultSuffix(std::u16string_view extension) {
    // "*.csv" gives "csv"; "*.ctb;*.stb" or anything left with a wildcard gives an empty suffix,
    // which sets none.
    QString suffix = ToQString(extension);
    if (suffix.startsWith(QStringLiteral("*.")))
        suffix.remove(0, 2);
    if (suffix.contains(u';') || suffix.contains(u'*') || suffix.contains(u'?'))
        return {};
    return suffix;
}

} // namespace

CQtUi::CQtUi()
    : m_pCompareTool(std::make_unique<CQtCompareTool>(*this)),
      m_pChartTool(std::make_unique<CQtChartTool>(*this)) {}

CQtUi::~CQtUi() = default;

void CQtUi::SetAppName(std::u16string_view name) {
    m_strAppName = ToQString(name);
}

ui::IconHandle CQtUi::LoadIconResource(int nResourceId) {
    // Only the main frame icon is known; any other id gives an empty handle.
    if (nResourceId != IDR_MAINFRAME)
        return {};
    // The icon is filled on the first request and kept; the handle points at m_icon, so it lasts
    // as long as this object.
    if (m_icon.isNull()) {
        // The pictures rendered at each size, so that no size depends on an SVG plugin.
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            m_icon.addFile(QStringLiteral(":/icons/dovadude-%1.png").arg(size), QSize(size, size));
    }
    return {&m_icon};
}

std::optional<std::u16string> CQtUi::ReadSetting(std::u16string_view key) const {
    const QVariant value = UserSettings().value(ToQString(key));
    // A text with commas in it may come back from the settings file as a list of texts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',').toStdU16String();
    // A missing key gives an invalid QVariant, which has no value to return.
    if (!value.canConvert<QString>() || value.isNull())
        return std::nullopt;
    return value.toString().toStdU16String();
}

void CQtUi::WriteSetting(std::u16string_view key, std::u16string_view value) {
    UserSettings().setValue(ToQString(key), ToQString(value));
}

std::unique_ptr<CQtDialogWindow> CQtUi::CreateDialogWindow(const ui::DialogTemplate& dialog,
                                                           ui::IDialogEvents& events) {
    auto window = std::make_unique<CQtDialogWindow>(dialog, events);
    // OnInitDialog's result says whether the first tab stop takes the focus; it runs before the
    // saved layout is restored.
    const bool focus = events.OnInitDialog(*window);
    window->RestoreLayout();
    if (focus && window->FirstTabStop() != nullptr)
        window->FirstTabStop()->setFocus(Qt::OtherFocusReason);
    return window;
}

int CQtUi::DoModal(const ui::DialogTemplate& dialog, ui::IDialogEvents& events) {
    const std::unique_ptr<CQtDialogWindow> window = CreateDialogWindow(dialog, events);
    // The first thing the modal run does, with the window shown.
    QTimer::singleShot(0, window.get(), [&events] { events.OnShown(); });
    return window->exec();
}

std::unique_ptr<QMessageBox> CQtUi::MakeMessageBox(QWidget* owner, std::u16string_view text,
                                                   ui::MessageIcon icon,
                                                   std::u16string_view detail) const {
    // Any icon other than Stop or Information shows as a warning.
    QMessageBox::Icon shown = QMessageBox::Warning;
    if (icon == ui::MessageIcon::Stop)
        shown = QMessageBox::Critical;
    else if (icon == ui::MessageIcon::Information)
        shown = QMessageBox::Information;
    auto box =
        std::make_unique<QMessageBox>(shown, m_strAppName, ToQString(text), QMessageBox::Ok, owner);
    // Paths and file texts are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    if (!detail.empty()) {
        box->setInformativeText(ToQString(detail));
        // The detail names a file: plain text too, whatever Qt guesses from its characters.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    return box;
}

void CQtUi::ShowMessage(ui::IDialogWindow* owner, std::u16string_view text, ui::MessageIcon icon) {
    ShowMessageWithDetail(owner, text, {}, icon);
}

void CQtUi::ShowMessageWithDetail(ui::IDialogWindow* owner, std::u16string_view text,
                                  std::u16string_view detail, ui::MessageIcon icon) {
    ShowMessageOver(OwnerWidget(owner), text, icon, detail);
}

void CQtUi::ShowMessageOver(QWidget* owner, std::u16string_view text, ui::MessageIcon icon,
                            std::u16string_view detail) {
    // In capture mode the message is recorded and nothing is shown.
    if (m_bCaptureMessages) {
        m_shownMessages.push_back({std::u16string(text), icon, std::u16string(detail)});
        return;
    }
    MakeMessageBox(owner, text, icon, detail)->exec();
}

std::unique_ptr<QFileDialog> CQtUi::MakeFileDialog(QWidget* owner,
                                                   const ui::FileDialogRequest& request) {
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setAcceptMode(request.m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.m_bFileMustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    // Qt's own dialog: the desktop's native open dialogs refuse a name that does not exist.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt asks before overwriting only when the request wants a prompt.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.m_bOverwritePrompt);
    QStringList filters;
    for (const ui::FileFilter& filter : request.m_filters)
        filters << QtNameFilter(filter);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QtDefaultSuffix(request.m_strDefaultExtension));
    // A name typed without an extension gets the chosen type's, not always the first type's.
    if (!dialog->defaultSuffix().isEmpty()) {
        QFileDialog* const shown = dialog.get();
        QObject::connect(
            shown, &QFileDialog::filterSelected, shown, [shown, request](const QString& filter) {
                const int index = shown->nameFilters().indexOf(filter);
                if (index < 0 || static_cast<std::size_t>(index) >= request.m_filters.size())
                    return;
                const QString suffix = QtDefaultSuffix(
                    request.m_filters[static_cast<std::size_t>(index)].m_strPattern);
                if (!suffix.isEmpty())
                    shown->setDefaultSuffix(suffix);
            });
    }
    if (!request.m_strFileName.empty())
        dialog->selectFile(ToQString(request.m_strFileName));
    return dialog;
}

std::optional<ui::ChosenFile> CQtUi::ChooseFile(ui::IDialogWindow* owner,
                                                const ui::FileDialogRequest& request) {
    return ChooseFileOver(OwnerWidget(owner), request);
}

std::optional<std::u16string> CQtUi::GetFileNameOver(QWidget* owner,
                                                     const ui::FileDialogRequest& request) {
    std::optional<ui::ChosenFile> chosen = ChooseFileOver(owner, request);
    if (!chosen)
        return std::nullopt;
    return std::move(chosen->m_strPath);
}

std::optional<ui::ChosenFile> CQtUi::ChooseFileOver(QWidget* owner,
                                                    const ui::FileDialogRequest& request) {
    // A stored answer, even an empty one standing for Cancel, is returned without opening a
    // dialog.
    if (std::optional<std::optional<ui::ChosenFile>> answer = m_fileNameAnswers.Take(request))
        return *answer;
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(owner, request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // The index of the filter in use, or 0 when it is not found among the filters.
    const int filter = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
    return ui::ChosenFile{dialog->selectedFiles().constFirst().toStdU16String(),
                          filter < 0 ? 0 : static_cast<std::size_t>(filter)};
}

void CQtUi::ShellOpen(std::u16string_view target) {
    QDesktopServices::openUrl(QUrl(ToQString(target), QUrl::TolerantMode));
}

void CQtUi::SetClipboardText(ui::IDialogWindow& /*owner*/, std::u16string_view text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

std::u16string CQtUi::FullPathName(std::u16string_view path) const {
    // "." and doubled slashes go, as in a path the file dialog returns; ".." after a link means
    // the link target's parent, so a path with ".." stays as it was given.
    const QString full = QDir::current().absoluteFilePath(ToQString(path));
    // Example with current directory /home: "a/./b//c" becomes "/home/a/b/c", while "a/../b" stays
    // "/home/a/../b".
    const bool climbs = full.split(u'/').contains(QStringLiteral(".."));
    return (climbs ? full : QDir::cleanPath(full)).toStdU16String();
}

std::span<const std::u16string_view> CQtUi::QtOptionsWithValue() {
    // Names of Qt's command-line options that take a value after them; seventeen in all.
    static constexpr std::array<std::u16string_view, 17> kOptions{
        u"platform",      u"platformpluginpath",
        u"platformtheme", u"plugin",
        u"qmljsdebugger", u"qwindowgeometry",
        u"geometry",      u"qwindowicon",
        u"icon",          u"qwindowtitle",
        u"title",         u"name",
        u"display",       u"style",
        u"stylesheet",    u"session",
        u"visual",
    };
    return kOptions;
}

std::filesystem::path CQtUi::SystemPath(std::u16string_view path) const {
    // encodeName gives the name in the file system's local 8-bit encoding, which the path is then
    // built from.
    const QByteArray name = QFile::encodeName(ToQString(path));
    return std::filesystem::path(
        std::string(name.constData(), static_cast<std::size_t>(name.size())));
}

ui::IViewerTool* CQtUi::GetViewerTool(int nCommandId) {
    if (nCommandId == ID_FILE_COMPARE)
        return m_pCompareTool.get();
    if (nCommandId == ID_VIEW_PEN_CHART)
        return m_pChartTool.get();
    if (nCommandId != ID_FILE_PRINT)
        return nullptr;
    // The print tool is made on its first request; compare and chart exist from construction, and
    // any other command gets null.
    if (!m_pPrintTool)
        m_pPrintTool = std::make_unique<CQtPrintTool>(*this);
    return m_pPrintTool.get();
}
