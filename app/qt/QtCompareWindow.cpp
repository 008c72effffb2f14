#include "QtCompareWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"

namespace {

QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CQtCompareWindow::CQtCompareWindow(QWidget* owner, std::unique_ptr<ui::CComparison> comparison)
    : QDialog(owner), m_comparison(std::move(comparison)), m_strAll(Q(m_comparison->m_strAll)),
      m_strVisible(Q(m_comparison->m_strVisible)), m_pText(new QPlainTextEdit(this)),
      m_pVisibleOnly(new QCheckBox(tr("Visible only"), this)),
      m_pCopy(new QPushButton(tr("Copy"), this)) {
    setWindowTitle(Q(m_comparison->m_strTitle));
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
    std::unique_ptr<ui::CComparison> comparison = ui::AskAndCompare(m_ui, owner, shown);
    if (!comparison)
        return;
    if (m_pWindow)
        m_pWindow->close();
    m_pWindow = new CQtCompareWindow(dynamic_cast<QWidget*>(&owner), std::move(comparison));
    m_pWindow->show();
    m_pWindow->activateWindow();
}
