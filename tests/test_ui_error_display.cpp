// The default error display: one application-modal box, whichever way an error escapes.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QTest>
#include <cerrno>
#include <new>
#include <optional>

#include "error_display.h"
#include "test_ui_support.h"
#include "zelt_error.h"

namespace {

// An object whose events always fail, as a handler outside any guard might.
class FailingObject : public QObject {
  public:
    bool event(QEvent*) override { throw ZeltError::CannotOpen("x", EACCES); }
};

TEST(ErrorDisplayTest, GuardShowsTheMessageWithTheFullStopRuleAndGoesOn) {
    struct Case {
        std::function<void()> handler;
        const char* shown;
    };
    const Case cases[] = {
        {[] { throw ZeltError::Of(ErrorKind::RecordCountTooLarge, "t.ZELT", 0xFFFFFFFFu); },
         "Range check error."},
        {[] { throw ZeltError::Bad("", "Have a nice day :)"); }, "Have a nice day :)"},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ModalAnswerer answerer;
        EXPECT_NO_THROW(Guarded(c.handler));  // shown, then the caller goes on
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].text, c.shown);
        EXPECT_EQ(answerer.boxes[0].title, "Velmora ZELT Parser");
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    }
}

TEST(ErrorDisplayTest, BoxIsApplicationModalAndOwnedByNoWindow) {
    QTimer probe;
    Qt::WindowModality modality = Qt::NonModal;
    QObject* owner = nullptr;
    bool seen = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            modality = box->windowModality();
            owner = box->parent();
            seen = true;
            box->accept();
        }
    });
    probe.start(5);
    ShowDefaultError(std::string_view("abc"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(owner, nullptr);
}

TEST(ErrorDisplayTest, AMessageShowsItsCharactersAsTheyAreAlsoWhereTheyLookLikeMarkup) {
    // Paths in messages are the user's: a folder may be named so that the toolkit would take
    // the message for markup and show another path.
    const char* const messages[] = {
        "Cannot open file \"/tmp/<b>bold</b>/t.ZELT\". No such file or directory.",
        "Cannot open file \"/tmp/a<br>b/t.ZELT\". No such file or directory.",
        "Cannot open file \"/tmp/&lt;x&gt;/t.ZELT\". No such file or directory.",
    };
    for (const char* message : messages) {
        SCOPED_TRACE(message);
        QTimer probe;
        std::optional<int> shownWidth;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label != nullptr && label->text() == QString::fromUtf8(message)) {
                // The width of the one line as the label lays it out against that of the
                // same characters as plain text: markup taken as such would hide the tags.
                QLabel plain;
                plain.setFont(label->font());
                plain.setTextFormat(Qt::PlainText);
                plain.setText(label->text());
                QLabel shown;
                shown.setFont(label->font());
                shown.setTextFormat(label->textFormat());
                shown.setText(label->text());
                shownWidth = shown.sizeHint().width() - plain.sizeHint().width();
            }
            box->accept();
        });
        probe.start(5);
        ShowDefaultError(std::string_view(message));
        ASSERT_TRUE(shownWidth.has_value());
        EXPECT_EQ(*shownWidth, 0);
    }
}

TEST(ErrorDisplayTest, AnErrorEscapingAnEventIsShownAndNeverReachesQt) {
    ModalAnswerer answerer;
    FailingObject failing;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Cannot open file \"x\". Permission denied.");
}

}  // namespace
