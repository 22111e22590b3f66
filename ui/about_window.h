#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
namespace Ui {
class TAbout;
}

// The About window: the tool's name, icon, author line and web address, shown modally.
class TAbout : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;

    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    void FormCreate();
    void lblEmailClick(QLabel* sender);
    void lblEmailMouseEnter(QLabel* sender);
    void lblEmailMouseLeave(QLabel* sender);

    // The title bar's close ends the showing with Cancel.
    void reject() override;

    // What opens an http or https address; the desktop's default handler unless replaced.
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::unique_ptr<Ui::TAbout> ui_;
    std::function<void(const QUrl&)> openUrl_;
};

// The one About window, set by start-up.
extern TAbout* About;
