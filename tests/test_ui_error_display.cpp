// The default error display: one application-modal box, whichever way an error escapes.
#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <cerrno>
#include <new>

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

TEST(ErrorDisplayTest, AnErrorEscapingAnEventIsShownAndNeverReachesQt) {
    ModalAnswerer answerer;
    FailingObject failing;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Cannot open file \"x\". Permission denied.");
}

}  // namespace
