// The About window: its texts and icon, its results, the link's hover and click, its placement.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "about_window.h"
#include "error_display.h"
#include "test_ui_support.h"
#include "window_placement.h"

namespace {

// Drives a fresh TAbout in each test through its child widgets, which are looked up by object
// name, so renaming a control breaks the tests that use it. Closing is tested by running the
// window modally and acting on it from inside its event loop; hover and click are sent straight to
// the link label. Clicked addresses go to a recording function set with SetUrlOpener, so no
// browser is started. The placement test shows one window twice, because the second showing must
// remember the first.
QLabel& Label(const TAbout& about, const char* name) {
    return Control<QLabel>(about, name);
}

TEST(AboutTest, ShowsTheNameIconAuthorAndWebAddress) {
    TAbout about;
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(308, 113));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    // The masked value is zero only if both buttons are absent; either one alone fails the check.
    EXPECT_FALSE(about.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(Label(about, "lblAppName").text(), "Velmora ZELT Parser");
    EXPECT_TRUE(Label(about, "lblAppName").font().bold());
    EXPECT_EQ(Label(about, "lblMail").text(), "Web :");
    EXPECT_FALSE(Label(about, "lblCopyright").text().isEmpty());
    const QLabel& link = Label(about, "lblEmail");
    EXPECT_EQ(link.text(), ZELT_WEB_ADDRESS);
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    const QPixmap icon = Label(about, "imgIcon").pixmap();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(Label(about, "imgIcon").geometry(), QRect(16, 16, 32, 32));
    EXPECT_EQ(Control<QPushButton>(about, "btnOK").geometry(), QRect(224, 80, 75, 25));
}

struct ResultCase {
    const char* name;
    // Gets the window while exec() is running and must bring that call to an end, or the test
    // hangs.
    std::function<void(TAbout&)> act;
    int result;
};

// Lets GoogleTest print the case by name; it could otherwise show only the raw bytes of the
// struct.
void PrintTo(const ResultCase& c, std::ostream* out) {
    *out << c.name;
}

class AboutResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(AboutResultTest, EndsTheShowingWithItsResult) {
    TAbout about;
    // Queued before exec(), which blocks until the window closes; the zero timer fires once its
    // event loop runs. Acting before exec() would reach a window not yet shown, and a line after
    // it would come too late.
    QTimer::singleShot(0, &about, [&] { GetParam().act(about); });
    EXPECT_EQ(about.exec(), GetParam().result);
    EXPECT_FALSE(about.isVisible());
}

// Escape ends with kResultOk just as Enter and the button do; of these four ways, only closing the
// window itself gives kResultCancel.
INSTANTIATE_TEST_SUITE_P(
    Closing, AboutResultTest,
    testing::Values(ResultCase{"OkButton",
                               [](TAbout& a) {
                                   QTest::mouseClick(&Control<QPushButton>(a, "btnOK"),
                                                     Qt::LeftButton);
                               },
                               TAbout::kResultOk},
                    ResultCase{"Enter", [](TAbout& a) { QTest::keyClick(&a, Qt::Key_Return); },
                               TAbout::kResultOk},
                    ResultCase{"Escape", [](TAbout& a) { QTest::keyClick(&a, Qt::Key_Escape); },
                               TAbout::kResultOk},
                    ResultCase{"TitleBarClose", [](TAbout& a) { a.close(); },
                               TAbout::kResultCancel}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST(AboutTest, HoverUnderlinesTheLinkAndLeavingRemovesIt) {
    TAbout about;
    about.show();
    QLabel& link = Label(about, "lblEmail");
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers before it returns, so the font can be checked at once, wherever the real
    // pointer is.
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.font().underline());
    EXPECT_FALSE(link.font().bold() || link.font().italic() || link.font().strikeOut());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.font().underline());
    // The link must still be blue after its font has been changed twice.
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST(AboutTest, ClickOpensOnlyWebAddresses) {
    struct Case {
        const char* address;
        bool opened;
    };
    // The scheme decides, whatever its case: http and https open, while file, mailto and an
    // address with no scheme do not.
    const Case cases[] = {
        {"https://velmora.example.org/", true}, {"http://velmora.example.org/zelt", true},
        {"HTTPS://velmora.example.org/", true}, {"file:///etc/passwd", false},
        {"mailto:someone@example.org", false},  {"velmora.example.org", false}};
    TAbout about;
    about.show();
    QStringList opened;
    // Records into a list captured by reference, which is emptied for each address so that the
    // count belongs to one click.
    about.SetUrlOpener([&](const QUrl& url) { opened << url.toString(); });
    QLabel& link = Label(about, "lblEmail");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        link.setText(c.address);
        // Fits the label to its new text, so that the click at (2, 2) lands inside it.
        link.adjustSize();
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
        // Exactly one call for an accepted address: opening it twice would fail too.
        EXPECT_EQ(opened.size(), c.opened ? 1 : 0);
        EXPECT_TRUE(about.isVisible());
    }
}

TEST(AboutTest, FirstShowingIsCentredAndLaterShowingsKeepTheMovedPosition) {
    TAbout about;
    about.show();
    // The frame's size is dependable only once the window is on screen, and the centring below is
    // computed from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Centred over the virtual geometry, which spans all the screens of the desktop, and by the
    // frame, title bar included.
    EXPECT_EQ(about.frameGeometry().topLeft(),
              DesktopCentre(about.screen()->virtualGeometry(), about.frameGeometry().size()));
    // A place away from the centre, so that centring again on the second show() would be noticed.
    // Both move() and pos() count from the frame's corner, so the values compare directly.
    about.move(40, 30);
    about.hide();
    about.show();
    EXPECT_EQ(about.pos(), QPoint(40, 30));
}

}  // namespace
