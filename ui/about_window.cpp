/*
 * Builds a fixed-size dialog: the constructor sets fonts and texts, connects the signals and runs
 * FormCreate last. The link label's signals go through Guarded, so a standard exception from a
 * handler ends in an error box instead of leaving the slot. A showing ends through accept, from
 * the OK button or plain Esc, with result 1, or through reject with result 2.
 */
#include "about_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>

#include "app_fonts.h"
#include "error_display.h"
#include "link_label.h"
#include "ui_about_window.h"
#include "window_placement.h"

TAbout* About = nullptr;

namespace {

// Starts from the label's current font, so face and pixel size stay, while bold, italic and
// strike-out are cleared on entering and on leaving alike.
void ApplyFontStyle(QLabel& label, bool underline) {
    QFont font = label.font();
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    font.setUnderline(underline);
    label.setFont(font);
}

}  // namespace

TAbout::TAbout(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TAbout>()),
      openUrl_([](const QUrl& url) { (void)QDesktopServices::openUrl(url); }) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(308, 113);
    new FirstShowingCentred(*this);
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    setFont(FormFont(QStringLiteral("MS Sans Serif"), 11));
    for (QLabel* label :
         {ui_->lblAppName, ui_->lblMail, static_cast<QLabel*>(ui_->lblEmail), ui_->lblCopyright})
        label->setFont(FormFont(QStringLiteral("Tahoma"), 11, label == ui_->lblAppName));
    ui_->lblEmail->setText(QStringLiteral(ZELT_WEB_ADDRESS));
    // Sized once font and text are both set; lblAppName gets its text, and so its size, in
    // FormCreate.
    for (QLabel* label : {ui_->lblMail, static_cast<QLabel*>(ui_->lblEmail), ui_->lblCopyright})
        label->adjustSize();

    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->lblEmail, &LinkLabel::clicked, this,
            [this](QLabel* sender) { Guarded([&] { lblEmailClick(sender); }); });
    connect(ui_->lblEmail, &LinkLabel::mouseEntered, this,
            [this](QLabel* sender) { Guarded([&] { lblEmailMouseEnter(sender); }); });
    connect(ui_->lblEmail, &LinkLabel::mouseLeft, this,
            [this](QLabel* sender) { Guarded([&] { lblEmailMouseLeave(sender); }); });
    Guarded([this] { FormCreate(); });
}

// Defined here because unique_ptr needs the complete Ui::TAbout to delete it.
TAbout::~TAbout() = default;

void TAbout::FormCreate() {
    ui_->lblAppName->setText(QString::fromUtf8(kApplicationTitle));
    ui_->lblAppName->adjustSize();
    ui_->imgIcon->setPixmap(QIcon(QStringLiteral(":/MAINICON")).pixmap(32, 32));
    ui_->imgIcon->adjustSize();
}

void TAbout::lblEmailClick(QLabel* sender) {
    QCoreApplication::processEvents();
    // A text without a scheme yields an empty one and opens nothing.
    const QUrl address(sender->text());
    const QString scheme = address.scheme().toLower();
    // Only web addresses go to the desktop; whether it opened them is not reported.
    if (address.isValid() && (scheme == u"http" || scheme == u"https")) openUrl_(address);
}

void TAbout::lblEmailMouseEnter(QLabel* sender) {
    ApplyFontStyle(*sender, true);
}

void TAbout::lblEmailMouseLeave(QLabel* sender) {
    ApplyFontStyle(*sender, false);
}

void TAbout::reject() {
    // QDialog's own reject would end with 0, not with 2.
    done(kResultCancel);
}

void TAbout::keyPressEvent(QKeyEvent* event) {
    // OK is the cancel button too: Esc presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The click runs accept, so Esc gives 1; QDialog's handling would call reject.
        ui_->btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
