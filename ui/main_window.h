#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "conversion_view.h"
#include "label_dictionary.h"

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

    // One run of the table at path, as if it had been picked in the dialog; only while idle.
    void OpenFile(const std::string& path);
    // Whether a dropped table or a file from the command line can start a run now.
    bool Idle() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<QFileDialog> MakeOpenDialog(const std::string& startDirectory);
    void ConnectHandlers();
    void ApplyFonts();
    void OpenClicked();  // the run, its error display, then a close recorded meanwhile
    void Turn();         // one turn of message processing, painting at most once a frame
    void ShowFrame();
    void HoldPaint();
    // A drag of a table, wherever in the window it is: true when it was taken.
    bool TakeDrag(QEvent* event);

    std::unique_ptr<Ui::TMain> ui_;
    std::string toolDirectory_;
    LabelDictionary labels_;                  // kept from one run to the next
    std::optional<std::string> pendingFile_;  // the next ChooseFile's answer, without a dialog
    QElapsedTimer frameClock_;
    QPointer<QWidget> focusBeforeBusy_;  // disabling drops the focus; a run gives it back
    bool busy_ = false;
    bool running_ = false;
    bool closeRequested_ = false;
};

// The main window's title: the application title and the version.
QString MainWindowTitle();

// The one main window, set by start-up.
extern TMain* Main;
