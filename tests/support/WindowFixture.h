// The fixture of every test of the main window: message boxes answered and
// recorded through the message seam, the window made and shown, its controls found
// by object name, and List run to its end.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/MainWindow.h"
#include "window/MessageBoxes.h"
#include "window/OutputView.h"

namespace tavrin::test {

// A message box as the seam was asked to show it.
struct SeenBox {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    qsizetype linesShown = -1;  // the listing's line count while the box was up (-1: no window)
};

// Answers every message box with `answer` and keeps what it was asked, for the
// life of the object; the real boxes come back after it.
class BoxRecorder {
  public:
    explicit BoxRecorder(std::function<qsizetype()> linesShown = {})
        : linesShown_(std::move(linesShown)) {
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back({request.owner, request.caption, request.text, request.buttons,
                             linesShown_ ? linesShown_() : -1});
            if (onBox) onBox(boxes.back());
            return answer;
        });
    }
    ~BoxRecorder() { SetMessageBoxHandler({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QStringList captions() const {
        QStringList result;
        for (const SeenBox& box : boxes) result << box.caption;
        return result;
    }

    std::vector<SeenBox> boxes;
    MessageBoxAnswer answer = MessageBoxAnswer::Ok;
    std::function<void(const SeenBox&)> onBox;  // called after each box is recorded

  private:
    std::function<qsizetype()> linesShown_;
};

// The main window, shown (and active, where the platform has windows to activate),
// its message boxes recorded.
class WindowFixture {
  public:
    explicit WindowFixture(std::string timeSeparator = ":")
        : boxes([this] { return form_ ? listing()->lineCount() : -1; }),
          form_(std::make_unique<TtavForm1>(std::move(timeSeparator))) {
        form_->show();
        if (QTest::qWaitForWindowExposed(form_.get())) {
            QApplication::setActiveWindow(form_.get());
            (void)QTest::qWaitForWindowActive(form_.get());
        }
    }
    ~WindowFixture() { form_.reset(); }

    TtavForm1& form() { return *form_; }
    TtavForm1* get() { return form_.get(); }
    template <typename T = QWidget>
    T* control(const QString& name) const {
        return form_->findChild<T*>(name);
    }
    OutputView* listing() const { return control<OutputView>(QStringLiteral("tavMemo1")); }
    QLineEdit* folderBox() const { return control<QLineEdit>(QStringLiteral("tavDirectoryEdit1")); }
    QComboBox* showBox() const { return control<QComboBox>(QStringLiteral("tavComboBox1")); }
    QCheckBox* scanBox() const { return control<QCheckBox>(QStringLiteral("tavCheckBox1")); }
    // The "Additional Options" in column order: full path, size, date.
    QCheckBox* option(int i) const {
        return control<QCheckBox>(QStringLiteral("tavCheckGroup2Item%1").arg(i));
    }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    QString status() const {
        return control<QStatusBar>(QStringLiteral("tavStatusBar"))->currentMessage();
    }
    QStringList lines() const {
        QStringList result;
        for (qsizetype i = 0; i < listing()->lineCount(); ++i) result << listing()->lineText(i);
        return result;
    }

    // Clicks `name`; for List, waits until the listing has ended.
    void click(const QString& name) {
        QTest::mouseClick(button(name), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isListing(), 60000);
    }
    // Types nothing: puts `folder` in the folder box and clicks List.
    void list(const QString& folder) {
        folderBox()->setText(folder);
        click(QStringLiteral("tavList"));
    }

    BoxRecorder boxes;

  private:
    std::unique_ptr<TtavForm1> form_;
};

}  // namespace tavrin::test
