#include "main_window.h"

#include <sys/stat.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include "about_window.h"
#include "app_fonts.h"
#include "box_palette.h"
#include "conversion_run.h"
#include "dropped_table.h"
#include "editor_wrap.h"
#include "error_display.h"
#include "label_hash.h"
#include "row_table_view.h"
#include "ui_main_window.h"
#include "version.h"
#include "window_placement.h"

TMain* Main = nullptr;

namespace {

// Painting follows the display's pace: at most one frame in this many milliseconds.
constexpr qint64 kFrameMilliseconds = 16;

QString FromBytes(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QString MainWindowTitle() {
    return QString::fromUtf8(kApplicationTitle) + QStringLiteral(" v") +
           QString::fromUtf8(kVersion);
}

TMain::TMain(std::string toolDirectory, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TMain>()),
      toolDirectory_(std::move(toolDirectory)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(813, 604);
    new FirstShowingCentred(*this);
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    ApplyFonts();
    KeepReadableWhenDisabled(*ui_->edtText);
    KeepReadableWhenDisabled(*ui_->edtHash);
    // A table dropped anywhere on the window starts a run, also over the text boxes, which
    // would otherwise take the drop as text.
    setAcceptDrops(true);
    for (QWidget* child : findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
    // The caption editor is made anew for each edit; it is watched from its first showing.
    ui_->FLV->viewport()->installEventFilter(this);
    ui_->btnOpen->setFocus(Qt::OtherFocusReason);
    ConnectHandlers();
    Guarded([this] { FormCreate(); });
}

TMain::~TMain() = default;

void TMain::ApplyFonts() {
    // Pixel heights, which a form file cannot state: -11 at 96 pixels per inch.
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    ui_->FLV->setFont(FormFont(QStringLiteral("Tahoma"), 11));
    ui_->nStrEdit->setFont(FormFont(QStringLiteral("Verdana"), 11));
}

void TMain::ConnectHandlers() {
    connect(ui_->btnOpen, &QPushButton::clicked, this, &TMain::OpenClicked);
    ConnectGuarded(ui_->btnExit, &QPushButton::clicked, this, &TMain::btnExitClick);
    ConnectGuarded(ui_->btnAbout, &QPushButton::clicked, this, &TMain::btnAboutClick);
    ConnectGuarded(ui_->FLV, &RowTableView::rowsAreaClicked, this, &TMain::FLVClick);
    ConnectGuarded(ui_->edtText, &QLineEdit::textChanged, this, &TMain::edtTextChange);
}

void TMain::FormCreate() {
    setWindowTitle(MainWindowTitle());
    // Whether it exists already, is made now or cannot be made, start-up goes on.
    (void)::mkdir((toolDirectory_ + "Parsed/").c_str(), 0777);
}

void TMain::OpenClicked() {
    Guarded([this] { btnOpenClick(); });
    if (closeRequested_) {
        closeRequested_ = false;
        close();
    }
}

void TMain::OpenFile(const std::string& path) {
    if (!Idle()) return;
    pendingFile_ = path;
    OpenClicked();
    pendingFile_.reset();
}

bool TMain::Idle() const {
    return !running_ && QApplication::activeModalWidget() == nullptr;
}

bool TMain::TakeDrag(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);  // enter and move events are drop events too
    const std::optional<std::string> table = DroppedTable(*drag->mimeData());
    if (!table) return false;
    if (!Idle() || !(drag->possibleActions() & Qt::CopyAction)) {
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) {
        // Started after the drop has returned, so the program the file came from is not kept
        // waiting for the end of the run.
        QTimer::singleShot(0, this, [this, path = *table] { OpenFile(path); });
    }
    return true;
}

void TMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!TakeDrag(event)) event->ignore();
}

void TMain::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakeDrag(event)) event->ignore();
}

void TMain::dropEvent(QDropEvent* event) {
    if (!TakeDrag(event)) event->ignore();
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return TakeDrag(event);
        case QEvent::ChildPolished:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
                child != nullptr && child->acceptDrops())
                child->installEventFilter(this);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void TMain::btnOpenClick() {
    running_ = true;
    struct Finish {
        bool& running;
        ~Finish() { running = false; }
    } finish{running_};
    RunConversion(*this, labels_, toolDirectory_);
}

void TMain::btnExitClick() {
    close();
}

void TMain::btnAboutClick() {
    if (About != nullptr) About->exec();
}

void TMain::FLVClick() {
    const RowTableView& list = *ui_->FLV;
    const int row = list.SelectedRow();
    ui_->nStrEdit->clear();
    if (row < 0) {
        ui_->grpDebug->setTitle(QStringLiteral("[Editing Label] : Idle"));
        return;
    }
    const QString text = FromBytes(list.Rows().Text(row)) + u'\n';
    ui_->nStrEdit->setWordWrapMode(EditorWrapMode(text));
    ui_->nStrEdit->setPlainText(text);
    ui_->grpDebug->setTitle(QStringLiteral("[Editing Label] : ") +
                            OneLine(FromBytes(list.Rows().Label(row))));
}

void TMain::edtTextChange() {
    const QByteArray text = ui_->edtText->text().toUtf8();
    if (text.isEmpty()) {
        ui_->edtHash->clear();
        return;
    }
    const std::string digits =
        PlainDigits(HashLabel({text.constData(), static_cast<std::size_t>(text.size())}));
    ui_->edtHash->setText(QString::fromStdString(digits));
}

std::unique_ptr<QFileDialog> TMain::MakeOpenDialog(const std::string& startDirectory) {
    auto dialog =
        std::make_unique<QFileDialog>(this, QString(), QFile::decodeName(startDirectory.c_str()));
    dialog->setObjectName(QStringLiteral("OD"));
    // Qt's own dialog: it matches the filter without regard to case on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);  // a typed name of a missing file passes
    dialog->setNameFilter(QString::fromUtf8(kFileFilter));
    return dialog;
}

std::optional<std::string> TMain::ChooseFile(const std::string& startDirectory) {
    if (pendingFile_) {
        std::optional<std::string> file = std::move(pendingFile_);
        pendingFile_.reset();
        return file;
    }
    const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(startDirectory);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QFile::encodeName(files.first()).toStdString();
}

void TMain::ClearView() {
    // Removing the rows deletes a caption editor open on one, and the focus it holds would
    // pass on to the next control. It goes back to the list first, as closing the editor
    // gives it, so that the run returns it there.
    if (ui_->FLV->isAncestorOf(focusWidget())) ui_->FLV->setFocus(Qt::OtherFocusReason);
    ui_->nStrEdit->clear();
    ui_->FLV->Rows().Clear();
}

void TMain::SetBusy(bool busy) {
    if (busy && !busy_) focusBeforeBusy_ = focusWidget();
    for (QWidget* control :
         {static_cast<QWidget*>(ui_->btnOpen), static_cast<QWidget*>(ui_->btnExit),
          static_cast<QWidget*>(ui_->btnAbout), static_cast<QWidget*>(ui_->nStrEdit),
          static_cast<QWidget*>(ui_->edtText), static_cast<QWidget*>(ui_->edtHash),
          static_cast<QWidget*>(ui_->FLV)})
        control->setEnabled(!busy);
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        frameClock_.invalidate();
        HoldPaint();
    } else {
        if (focusBeforeBusy_) focusBeforeBusy_->setFocus();
        ShowFrame();
        ui_->pBar->ResumePaint();
        ui_->sBar->ResumePaint();
    }
}

void TMain::SetStatusText(int panel, std::string_view text) {
    ui_->sBar->SetText(panel, text);
}

void TMain::SetProgress(std::int32_t position) {
    ui_->pBar->setValue(position);
    Turn();
}

void TMain::ResetProgress(std::int32_t maximum) {
    ui_->pBar->setRange(0, maximum);
    ui_->pBar->setValue(0);
}

void TMain::AddRow(std::string_view labelText, std::string_view displayText) {
    ui_->FLV->Rows().Append(labelText, displayText);
}

void TMain::ShowDone() {
    ShowFrame();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Done"), QString::fromUtf8(kDoneText),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("doneBox"));
    box.exec();
}

std::string TMain::Title() const {
    return windowTitle().toStdString();
}

void TMain::SetTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

void TMain::ProcessMessages() {
    Turn();
}

void TMain::Turn() {
    if (!busy_) {
        QCoreApplication::processEvents();
        return;
    }
    const bool frame = !frameClock_.isValid() || frameClock_.elapsed() >= kFrameMilliseconds;
    if (!frame) {
        QCoreApplication::processEvents();
        return;
    }
    frameClock_.start();
    ShowFrame();
    QCoreApplication::processEvents();
    HoldPaint();
}

void TMain::ShowFrame() {
    ui_->FLV->Rows().Publish();
    ui_->pBar->PaintHeld();
    ui_->sBar->PaintHeld();
}

void TMain::HoldPaint() {
    ui_->pBar->HoldPaint();
    ui_->sBar->HoldPaint();
}

void TMain::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run goes on to its end; the window closes once it has returned.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
