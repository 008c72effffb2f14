#include "QtCompareWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <new>
#include <optional>

#include "ChangeText.h"
#include "PlotStyleFile.h"
#include "QtUi.h"

namespace {

// The grouped differences, the summary line first.
QString GroupedText(const CPlotStyleTable& first, const CPlotStyleTable& second, bool visibleOnly) {
    return QString::fromStdString(compare::text::GroupedText(first, second, visibleOnly));
}

QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CQtCompareWindow::CQtCompareWindow(QWidget* owner, const QString& title, QString all,
                                   QString visible)
    : QDialog(owner), m_strAll(std::move(all)), m_strVisible(std::move(visible)),
      m_pText(new QPlainTextEdit(this)), m_pVisibleOnly(new QCheckBox(tr("Visible only"), this)),
      m_pCopy(new QPushButton(tr("Copy"), this)) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    m_pText->setReadOnly(true);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pText->setTabChangesFocus(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pText->setAccessibleName(tr("Differences"));
    m_pVisibleOnly->setAccessibleName(tr("Visible only"));
    m_pVisibleOnly->setAccessibleDescription(tr("Leave out what the list does not show"));
    m_pCopy->setAccessibleName(tr("Copy"));
    m_pCopy->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_pCopy, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setAccessibleName(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pVisibleOnly, &QCheckBox::toggled, this, [this] { ShowText(); });
    connect(m_pCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Text()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pVisibleOnly);
    layout->addWidget(buttons);
    setTabOrder(m_pText, m_pVisibleOnly);
    setTabOrder(m_pVisibleOnly, m_pCopy);
    setTabOrder(m_pCopy, close);
    resize(720, 420);
    ShowText();
    m_pText->setFocus();
}

QString CQtCompareWindow::Text() const {
    return m_pText->toPlainText();
}

void CQtCompareWindow::ShowText() {
    m_pText->setPlainText(m_pVisibleOnly->isChecked() ? m_strVisible : m_strAll);
}

void CQtCompareTool::Open(ui::IDialogWindow& owner, const ui::ShownTable& shown) {
    const std::optional<std::u16string> path = m_ui.GetFileName(&owner, ui::kOpenTableRequest);
    if (!path)
        return;
    CPlotStyleTable second;
    plotstyle::LoadOutcome outcome;
    QString all, visible;
    try {
        outcome = plotstyle::LoadPlotStyleFile(m_ui.SystemPath(*path), second);
        if (outcome == plotstyle::LoadOutcome::Loaded) {
            all = GroupedText(shown.m_table, second, false);
            visible = GroupedText(shown.m_table, second, true);
        }
    } catch (const std::bad_alloc&) {
        // Too large to compare in the memory there is: told as a table that cannot be read.
        outcome = plotstyle::LoadOutcome::NotPlotStyleTable;
    }
    if (outcome != plotstyle::LoadOutcome::Loaded) {
        m_ui.ShowMessage(&owner, plotstyle::LoadOutcomeMessage(outcome), ui::MessageIcon::Warning);
        return;
    }
    const QString title = QFileInfo(Q(shown.m_strPath)).fileName() + QStringLiteral(" \u2192 ") +
                          QFileInfo(Q(*path)).fileName();
    if (m_pWindow)
        m_pWindow->close();
    m_pWindow = new CQtCompareWindow(dynamic_cast<QWidget*>(&owner), title, std::move(all),
                                     std::move(visible));
    m_pWindow->show();
    m_pWindow->activateWindow();
}
