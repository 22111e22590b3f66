#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "conversion_view.h"

class QFileDialog;
namespace Ui {
class TMain;
}

// The main window: the hash calculator, the list of converted entries, the editor, progress
// and status, and the view through which a conversion run drives all of them.
class TMain : public QWidget, public ConversionView {
    Q_OBJECT
  public:
    static constexpr const char* kDoneText = "Language Successfully Parsed. Have a nice day :)";
    static constexpr const char* kFileFilter = "Velmora Language (*.ZELT)";

    // toolDirectory ends in '/': the dialog starts there, and the list and exports live there.
    explicit TMain(std::string toolDirectory, QWidget* parent = nullptr);
    ~TMain() override;

    // Handlers, each connected through the error display's guard.
    void FormCreate();
    void btnOpenClick();
    void btnExitClick();
    void btnAboutClick();
    void FLVClick();
    void edtTextChange();

    // The run's view.
    std::optional<std::string> ChooseFile(const std::string& startDirectory) override;
    void ClearView() override;
    void SetBusy(bool busy) override;
    void SetStatusText(int panel, std::string_view text) override;
    void SetProgress(std::int32_t position) override;
    void ResetProgress(std::int32_t maximum) override;
    void AddRow(std::string_view labelText, std::string_view displayText) override;
    void ShowDone() override;
    std::string Title() const override;
    void SetTitle(const std::string& title) override;
    void ProcessMessages() override;

    // The open-file dialog as ChooseFile shows it.
    std::unique_ptr<QFileDialog> MakeOpenDialog(const std::string& startDirectory);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ConnectHandlers();
    void ApplyFonts();
    void OpenClicked();  // the run, its error display, then a close recorded meanwhile
    void Turn();         // one turn of message processing, painting at most once a frame
    void ShowFrame();
    void HoldPaint();

    std::unique_ptr<Ui::TMain> ui_;
    std::string toolDirectory_;
    QElapsedTimer frameClock_;
    QPointer<QWidget> focusBeforeBusy_;  // disabling drops the focus; a run gives it back
    bool busy_ = false;
    bool running_ = false;
    bool closeRequested_ = false;
    bool placed_ = false;
};

// The main window's title: the application title and the version.
QString MainWindowTitle();

// The one main window, set by start-up.
extern TMain* Main;
