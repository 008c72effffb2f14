/*
 * Turns a DialogTemplate into a Qt dialog and forwards its input to an IDialogEvents sink. The
 * template's font is measured for base units, and each control is created, converted from dialog
 * units to pixels and recorded in m_placed, m_controls and, for lists, m_lists. When the template
 * has IDC_LIST_STYLES, CreateExtras adds a find field, a status line, an Actions button, the
 * list's context menu and window-wide shortcuts, all built from GetActions. Buttons, Enter, Esc,
 * menus and shortcuts all end in OnCommand, while dropped files are handed on after the drop.
 * PlaceControls recomputes every recorded rectangle on resize, and EndDialog saves the window
 * geometry that RestoreLayout reads back.
 */
#include "QtDialogWindow.h"

#include <functional>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "DialogExtras.h"
#include "QtListControl.h"
#include "Resource.h"
#include "StyleTableView.h"

namespace {

Qt::WindowFlags WindowFlags(std::uint32_t nStyle) {
    // A top-level window rather than a dialog window: it gets its own taskbar entry.
    Qt::WindowFlags flags = (nStyle & ui::kAppWindow) ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint turns off the default decorations, so only the hints below appear; e.g.
    // caption plus system menu gives a title bar and close box but no minimize or maximize button.
    flags |= Qt::CustomizeWindowHint;
    if (nStyle & ui::kCaption)
        flags |= Qt::WindowTitleHint;
    if (nStyle & ui::kSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (nStyle & ui::kMinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (nStyle & ui::kMaximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QRect ToQRect(const ui::PixelRect& rect) {
    return QRect(rect.x, rect.y, rect.cx, rect.cy);
}

QString ToQString(std::u16string_view text) {
    // char16_t and QChar are both 16-bit, so the buffer is taken as it is, with an explicit
    // length.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// The item with this id anywhere in the menu, or null.
const ui::MenuItem* FindAction(const std::vector<ui::MenuItem>& items, int nId) {
    for (const ui::MenuItem& item : items) {
        // A submenu holder is never itself a match; it is only searched.
        if (!item.m_submenu.empty()) {
            if (const ui::MenuItem* found = FindAction(item.m_submenu, nId))
                return found;
        } else if (item.m_nId == nId && !item.m_strText.empty()) {
            return &item;
        }
    }
    return nullptr;
}

// Every item that has a shortcut, submenus included.
void CollectShortcuts(const std::vector<ui::MenuItem>& items,
                      std::vector<const ui::MenuItem*>& found) {
    for (const ui::MenuItem& item : items) {
        // Stores pointers into `items`, which must outlive `found`.
        if (!item.m_strShortcut.empty())
            found.push_back(&item);
        // Submenus are searched even under an item that has a shortcut of its own.
        CollectShortcuts(item.m_submenu, found);
    }
}

// The local files among dropped links, in their order.
std::vector<std::u16string> DroppedFiles(const QMimeData* data) {
    std::vector<std::u16string> files;
    if (data == nullptr)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdU16String());
    return files;
}

} // namespace

QFont DialogFont(const ui::DialogTemplate& dialog, int nDotsPerInch) {
    QFont font;
    // Arial is the sans-serif whose letters come closest to the template's face; Liberation
    // Sans has Arial's metrics.
    font.setFamilies({QString::fromStdU16String(std::u16string(dialog.m_strFontFace)),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Pixel size is computed from the template's points and the screen's DPI, so the layout
    // follows the display.
    font.setPixelSize(ui::PointsToPixels(dialog.m_nFontPointSize, nDotsPerInch));
    // The template's weight is cast unchanged, so it must already be on QFont::Weight's scale.
    font.setWeight(static_cast<QFont::Weight>(dialog.m_nFontWeight));
    return font;
}

ui::DialogBaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString sample = QString::fromStdU16String(std::u16string(ui::kAverageWidthSample));
    // The horizontal unit comes from the sample's total advance via AverageCharWidth, and the
    // vertical unit is the font's line height; DialogUnitsToPixels uses both.
    return {ui::AverageCharWidth(metrics.horizontalAdvance(sample)), metrics.height()};
}

CQtDialogWindow::CQtDialogWindow(const ui::DialogTemplate& dialog, ui::IDialogEvents& events)
    : QDialog(nullptr, WindowFlags(dialog.m_nStyle)), m_dialog(dialog), m_events(events) {
    setWindowTitle(QString::fromStdU16String(std::u16string(dialog.m_strCaption)));
    const QFont font = DialogFont(dialog, logicalDpiY());
    // Set before the children exist, so they inherit it, and before measuring, so the base units
    // match what is drawn.
    setFont(font);
    m_baseUnits = MeasureBaseUnits(font);

    const ui::PixelRect client = ui::DialogUnitsToPixels(dialog.m_rect, m_baseUnits);
    // A resizable dialog may grow but never shrinks below the template's size; any other dialog
    // keeps exactly that size.
    if (dialog.m_nStyle & ui::kSizingBorder) {
        setMinimumSize(client.cx, client.cy);
        resize(client.cx, client.cy);
    } else {
        setFixedSize(client.cx, client.cy);
    }
    setAcceptDrops(true);

    QLabel* pLabel = nullptr; // a static text waiting for the control it names
    for (const ui::ControlTemplate& control : dialog.m_controls) {
        QWidget* widget = CreateControl(control);
        // A static text followed by another control becomes that control's buddy, so its mnemonic
        // moves the focus there; a second label in a row replaces the one waiting.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            pLabel = label;
        } else if (pLabel != nullptr) {
            pLabel->setBuddy(widget);
            pLabel = nullptr;
        }
        m_placed.emplace_back(&control, widget);
        widget->setObjectName(QString::fromLatin1(
            control.m_strName.data(), static_cast<qsizetype>(control.m_strName.size())));
        widget->setGeometry(ToQRect(ui::DialogUnitsToPixels(control.m_rect, m_baseUnits)));
        if (control.m_nStyle & ui::kTabStop) {
            // Tab stops take both Tab and click focus; the first in template order is kept for
            // FirstTabStop.
            widget->setFocusPolicy(Qt::StrongFocus);
            if (m_pFirstTabStop == nullptr)
                m_pFirstTabStop = widget;
        } else if (widget->focusPolicy() != Qt::NoFocus) {
            // Focusable controls that are not tab stops keep click focus only, so Tab passes them
            // by.
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        // Many controls share IDC_STATIC, so none of them can be looked up by id.
        if (control.m_nId != IDC_STATIC)
            m_controls[control.m_nId] = widget;
    }
    // Needs m_controls filled, so it runs after the loop.
    CreateExtras();
}

// Does nothing unless the template has IDC_LIST_STYLES. Each extra widget is recorded in m_placed
// against a static template, so PlaceControls positions it like any other control.
void CQtDialogWindow::CreateExtras() {
    const auto list = m_controls.find(IDC_LIST_STYLES);
    if (list == m_controls.end())
        return;
    // CreateControl builds a CStyleTableView for every list kind, so the cast holds for this id.
    m_pStyleList = static_cast<QTableView*>(list->second);

    m_pFindField = new QLineEdit(this);
    m_pFindField->setObjectName(
        QString::fromLatin1(ui::kFindField.m_strName.data(), ui::kFindField.m_strName.size()));
    m_pFindField->setAccessibleName(QStringLiteral("Find"));
    m_pFindField->setClearButtonEnabled(true);
    // Hidden until ShowFindField(true).
    m_pFindField->hide();
    connect(m_pFindField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_events.OnFindTextChanged(text.toStdU16String()); });
    // Down from the field goes into the list, as in a search box over results.
    m_placed.emplace_back(&ui::kFindField, m_pFindField);

    m_pStatusLine = new QLabel(this);
    m_pStatusLine->setObjectName(
        QString::fromLatin1(ui::kStatusLine.m_strName.data(), ui::kStatusLine.m_strName.size()));
    m_pStatusLine->setTextFormat(Qt::PlainText);
    m_placed.emplace_back(&ui::kStatusLine, m_pStatusLine);

    m_pActionsButton = new QPushButton(ToQString(ui::kActionsButton.m_strText), this);
    m_pActionsButton->setObjectName(QString::fromLatin1(ui::kActionsButton.m_strName.data(),
                                                        ui::kActionsButton.m_strName.size()));
    m_pActionsButton->setAutoDefault(false);
    m_pActionsButton->setFocusPolicy(Qt::StrongFocus);
    m_pActionsButton->setAccessibleName(ToQString(ui::kActionsButton.m_strText));
    connect(m_pActionsButton, &QPushButton::clicked, this, [this] {
        ShowActionMenu(m_pActionsButton->mapToGlobal(QPoint(0, m_pActionsButton->height())));
    });
    m_placed.emplace_back(&ui::kActionsButton, m_pActionsButton);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pFindField), static_cast<QWidget*>(m_pStatusLine),
          static_cast<QWidget*>(m_pActionsButton)})
        widget->setFont(font());

    // A click on a title sorts by its column.
    connect(m_pStyleList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_events.OnColumnClick(IDC_LIST_STYLES, column); });

    // The list's context menu: the right button, the Menu key (both a context menu event) and
    // Shift+F10.
    m_pStyleList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pStyleList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowActionMenu(m_pStyleList->viewport()->mapToGlobal(at));
    });
    // Scoped to the list and its children, so Shift+F10 opens the menu only while the focus is in
    // the list.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_pStyleList);
    menuKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QModelIndex current = m_pStyleList->currentIndex();
        // Opens at the centre of the current cell, or at the viewport's top-left corner when there
        // is none.
        const QPoint at =
            current.isValid() ? m_pStyleList->visualRect(current).center() : QPoint(0, 0);
        ShowActionMenu(m_pStyleList->viewport()->mapToGlobal(at));
    });

    // The shortcuts work wherever the focus is in the window; a text field keeps its own keys
    // (Ctrl+C there copies its text).
    std::vector<const ui::MenuItem*> shortcuts;
    const std::vector<ui::MenuItem> items = m_events.GetActions();
    CollectShortcuts(items, shortcuts);
    for (const ui::MenuItem* item : shortcuts) {
        auto* action = new QAction(this);
        // PortableText reads the item's text in Qt's portable form, e.g. "Ctrl+F".
        action->setShortcut(
            QKeySequence(ToQString(item->m_strShortcut), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = item->m_nId;
        // RunAction checks, at the moment the key is pressed, whether the item is still enabled.
        connect(action, &QAction::triggered, this, [this, id] { RunAction(id); });
        addAction(action);
    }
}

// Fetches the actions again so that the enabled state is current; an unknown id or a disabled item
// runs nothing.
void CQtDialogWindow::RunAction(int nId) {
    const std::vector<ui::MenuItem> items = m_events.GetActions();
    const ui::MenuItem* item = FindAction(items, nId);
    if (item != nullptr && item->m_bEnabled)
        m_events.OnCommand(nId);
}

std::unique_ptr<QMenu> CQtDialogWindow::MakeActionMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // A std::function lets the lambda call itself for submenus.
    const std::function<void(QMenu&, const std::vector<ui::MenuItem>&)> fill =
        [&](QMenu& into, const std::vector<ui::MenuItem>& items) {
            for (const ui::MenuItem& item : items) {
                if (item.m_strText.empty()) {
                    into.addSeparator();
                    continue;
                }
                // Plain text: a '&' in a name is a character, not a mnemonic.
                QString text = ToQString(item.m_strText);
                // E.g. "Save & Close" becomes "Save && Close" and is shown with a single '&'.
                text.replace(u'&', QStringLiteral("&&"));
                if (!item.m_submenu.empty()) {
                    QMenu* submenu = into.addMenu(text);
                    submenu->setEnabled(item.m_bEnabled);
                    // Disables both the submenu and the entry that opens it.
                    submenu->menuAction()->setEnabled(item.m_bEnabled);
                    fill(*submenu, item.m_submenu);
                    continue;
                }
                QAction* action = into.addAction(text);
                action->setEnabled(item.m_bEnabled);
                if (!item.m_strShortcut.empty())
                    action->setShortcut(
                        QKeySequence(ToQString(item.m_strShortcut), QKeySequence::PortableText));
                // Shown in the menu only; the window's own actions take the keys.
                action->setShortcutContext(Qt::WidgetShortcut);
                // Only checked items become checkable, so unchecked ones show no check box.
                if (item.m_bChecked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                const int id = item.m_nId;
                // Run once the menu has closed, as a menu command arrives after its menu.
                connect(action, &QAction::triggered, this,
                        [this, id] { QTimer::singleShot(0, this, [this, id] { RunAction(id); }); });
            }
        };
    fill(*menu, m_events.GetActions());
    return menu;
}

void CQtDialogWindow::ShowActionMenu(const QPoint& globalPos) {
    // The menu is rebuilt on each showing, so enabled and checked states are current; exec blocks,
    // and the unique_ptr deletes the menu once it returns.
    const std::unique_ptr<QMenu> menu = MakeActionMenu();
    menu->exec(globalPos);
}

void CQtDialogWindow::SetStatusText(std::u16string_view text) {
    // A window without the style list has no status line, and the call does nothing.
    if (m_pStatusLine != nullptr)
        m_pStatusLine->setText(ToQString(text));
}

void CQtDialogWindow::ShowFindField(bool bShow) {
    if (m_pFindField == nullptr)
        return;
    // Clearing emits textChanged, so the sink gets an empty find text before the field hides.
    if (!bShow)
        m_pFindField->clear();
    m_pFindField->setVisible(bShow);
    // Moves the list down for the field, or back up.
    PlaceControls();
    if (bShow) {
        m_pFindField->setFocus(Qt::ShortcutFocusReason);
        m_pFindField->selectAll();
    } else if (m_pStyleList != nullptr) {
        m_pStyleList->setFocus(Qt::OtherFocusReason);
    }
}

CQtDialogWindow::~CQtDialogWindow() = default;

QWidget* CQtDialogWindow::CreateControl(const ui::ControlTemplate& control) {
    const QString text = QString::fromStdU16String(std::u16string(control.m_strText));
    switch (control.m_kind) {
    case ui::ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        // The dialog has no default button; Enter is handled in keyPressEvent.
        button->setAutoDefault(false);
        button->setDefault(false);
        const int id = control.m_nId;
        connect(button, &QPushButton::clicked, this, [this, id] { m_events.OnCommand(id); });
        return button;
    }
    case ui::ControlKind::StaticText: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((control.m_nStyle & ui::kLeftAligned)
                                ? Qt::AlignLeft | Qt::AlignTop
                                : Qt::AlignHCenter | Qt::AlignTop);
        return label;
    }
    case ui::ControlKind::EditField: {
        auto* edit = new QLineEdit(text, this);
        edit->setReadOnly((control.m_nStyle & ui::kReadOnly) != 0);
        // A file dropped on a read-only field goes to the window instead.
        edit->setAcceptDrops(!edit->isReadOnly());
        edit->setFrame((control.m_nStyle & ui::kBorder) != 0);
        return edit;
    }
    case ui::ControlKind::ListView: {
        auto* view = new CStyleTableView(this);
        view->SetCommandSink([this](int id) { m_events.OnCommand(id); });
        if (!(control.m_nStyle & ui::kBorder))
            view->setFrameShape(QFrame::NoFrame);
        // The adapter wraps the view by reference; the view itself belongs to the dialog.
        m_lists[control.m_nId] = std::make_unique<CQtListControl>(*view);
        return view;
    }
    }
    // A kind not handled above gets an empty placeholder widget.
    return new QWidget(this);
}

ui::IListControl& CQtDialogWindow::GetListControl(int nId) {
    // at() throws for an id that is not a list.
    return *m_lists.at(nId);
}

void CQtDialogWindow::SetControlText(int nId, std::u16string_view text) {
    // at() throws for an unknown id; a widget that is not an edit, button or label is left
    // unchanged.
    QWidget* widget = m_controls.at(nId);
    const QString value = QString::fromStdU16String(std::u16string(text));
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
        // Show the beginning of a long path, as a freshly set edit field does.
        edit->setCursorPosition(0);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    }
}

std::u16string CQtDialogWindow::GetControlText(int nId) const {
    const QWidget* widget = m_controls.at(nId);
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().toStdU16String();
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text().toStdU16String();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().toStdU16String();
    // Other widget kinds give an empty string.
    return {};
}

void CQtDialogWindow::SetIcon(ui::IconHandle icon, bool /*bBigIcon*/) {
    // One QIcon carries every size; the window system picks the big and the small picture.
    if (icon.m_pIcon != nullptr)
        setWindowIcon(*static_cast<const QIcon*>(icon.m_pIcon));
}

void CQtDialogWindow::SetAccessibleName(int nId, std::u16string_view name) {
    m_controls.at(nId)->setAccessibleName(QString::fromStdU16String(std::u16string(name)));
}

void CQtDialogWindow::PlaceControls() {
    for (const auto& [control, widget] : m_placed) {
        QRect rect =
            ToQRect(ui::ControlRectForClient(*control, m_dialog, m_baseUnits, width(), height()));
        // isHidden reflects an explicit hide even before the window is shown, when isVisible would
        // be false for every widget.
        if (widget == m_pStyleList && m_pFindField != nullptr && !m_pFindField->isHidden()) {
            // The find field's room is given in dialog units and converted through the vertical
            // base unit alone.
            const int room = ui::DialogUnitsToPixels({0, 0, 0, ui::kFindFieldRoom}, m_baseUnits).cy;
            rect.setTop(rect.top() + room);
        }
        widget->setGeometry(rect);
    }
}

void CQtDialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Styles draw the focus only once the keyboard has moved it; a dialog used from the keyboard
    // needs to show where it is from its first frame.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void CQtDialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void CQtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts only when at least one local file is among the links.
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CQtDialogWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::u16string> files = DroppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // Loaded once the drop has ended: a message box must not hold up the program it came from.
    QTimer::singleShot(0, this, [this, files] { m_events.OnDropFiles(files); });
}

void CQtDialogWindow::EndDialog(int nResult) {
    // Saved before done(), while the window still has its geometry.
    SaveLayout();
    QDialog::done(nResult);
}

namespace {

// The settings key under which the window geometry is stored.
constexpr char kGeometryKey[] = "Window/Geometry";

} // namespace

void CQtDialogWindow::RestoreLayout() {
    // Qt moves a window whose screen has gone onto one that is there.
    const QByteArray geometry = UserSettings().value(QLatin1String(kGeometryKey)).toByteArray();
    // Nothing is stored on first use, so the template's size stands.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void CQtDialogWindow::SaveLayout() const {
    UserSettings().setValue(QLatin1String(kGeometryKey), saveGeometry());
}

QSettings UserSettings() {
    // Per-user settings under fixed organisation and application names.
    return QSettings(QSettings::UserScope, QStringLiteral("Dezeziri"), QStringLiteral("Dovadude"));
}

QWidget* CQtDialogWindow::FirstTabStop() const {
    return m_pFirstTabStop;
}

// Hands OK to the sink instead of closing; the dialog does not end here by itself.
void CQtDialogWindow::accept() {
    m_events.OnCommand(IDOK);
}

void CQtDialogWindow::reject() {
    // Esc, the close box and the window menu's Close all arrive here.
    m_events.OnCommand(IDCANCEL);
}

void CQtDialogWindow::keyPressEvent(QKeyEvent* event) {
    // Esc first closes the find field; without it, Esc ends the program as ever.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_pFindField != nullptr && !m_pFindField->isHidden()) {
        ShowFindField(false);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off so it counts like Return.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Reaches the dialog only when the focused control left the key alone.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            m_events.OnCommand(IDOK);
        event->accept();
        return;
    }
    // Other keys, including a bare Esc, go to QDialog, which sends Esc to reject.
    QDialog::keyPressEvent(event);
}
