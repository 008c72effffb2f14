#pragma once

#include <QIcon>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "DovadudeUi.h"
#include "FileNameAnswers.h"

class QFileDialog;
class QMessageBox;
class QWidget;
class CQtChartTool;
class CQtCompareTool;
class CQtDialogWindow;

// The UI layer on Qt 6 Widgets. Needs a QApplication for its whole life.
class CQtUi : public ui::IUiLayer {
public:
    CQtUi();
    ~CQtUi() override;

    void SetAppName(std::u16string_view name) override;
    ui::IconHandle LoadIconResource(int nResourceId) override;
    int DoModal(const ui::DialogTemplate& dialog, ui::IDialogEvents& events) override;
    void ShowMessage(ui::IDialogWindow* owner, std::u16string_view text,
                     ui::MessageIcon icon) override;
    void ShowMessageWithDetail(ui::IDialogWindow* owner, std::u16string_view text,
                               std::u16string_view detail, ui::MessageIcon icon) override;
    std::optional<ui::ChosenFile> ChooseFile(ui::IDialogWindow* owner,
                                             const ui::FileDialogRequest& request) override;
    void ShellOpen(std::u16string_view target) override;
    void SetClipboardText(ui::IDialogWindow& owner, std::u16string_view text) override;
    std::u16string FullPathName(std::u16string_view path) const override;
    std::filesystem::path SystemPath(std::u16string_view path) const override;
    ui::IViewerTool* GetViewerTool(int nCommandId) override;
    // In the user's settings (QSettings), where the window keeps its size and place too.
    std::optional<std::u16string> ReadSetting(std::u16string_view key) const override;
    void WriteSetting(std::u16string_view key, std::u16string_view value) override;
    // ShowMessage and GetFileName over a window of the layer's own, such as the chart's.
    void ShowMessageOver(QWidget* owner, std::u16string_view text, ui::MessageIcon icon,
                         std::u16string_view detail = {});
    std::optional<std::u16string> GetFileNameOver(QWidget* owner,
                                                  const ui::FileDialogRequest& request);
    std::optional<ui::ChosenFile> ChooseFileOver(QWidget* owner,
                                                 const ui::FileDialogRequest& request);

    // Qt's own command-line options that take the next word as their value, which the program
    // ignores with them.
    static std::span<const std::u16string_view> QtOptionsWithValue();

    // The pieces of DoModal, ShowMessage and GetFileName up to the point where they would run
    // modally. CreateDialogWindow has called OnInitDialog and given the focus as it asked, shown
    // from the first frame.
    std::unique_ptr<CQtDialogWindow> CreateDialogWindow(const ui::DialogTemplate& dialog,
                                                        ui::IDialogEvents& events);
    std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, std::u16string_view text,
                                                ui::MessageIcon icon,
                                                std::u16string_view detail = {}) const;
    static std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner,
                                                       const ui::FileDialogRequest& request);

    // Tests answer the modal steps ahead instead of opening windows: file dialogs from the
    // queue, and message boxes, once captured, are recorded instead of shown.
    ui::CFileNameAnswers& FileNameAnswers() { return m_fileNameAnswers; }
    struct ShownMessage {
        std::u16string m_strText;
        ui::MessageIcon m_icon;
        std::u16string m_strDetail;
    };
    void CaptureMessages() { m_bCaptureMessages = true; }
    const std::vector<ShownMessage>& ShownMessages() const { return m_shownMessages; }
    CQtCompareTool& CompareTool() { return *m_pCompareTool; }
    CQtChartTool& ChartTool() { return *m_pChartTool; }

private:
    std::unique_ptr<CQtCompareTool> m_pCompareTool;
    std::unique_ptr<CQtChartTool> m_pChartTool;
    std::unique_ptr<ui::IViewerTool> m_pPrintTool;
    QString m_strAppName;
    QIcon m_icon;
    ui::CFileNameAnswers m_fileNameAnswers;
    bool m_bCaptureMessages = false;
    std::vector<ShownMessage> m_shownMessages;
};
