// The fixture of every test of the main window, as a base of the test class:
// message boxes answered and recorded through the message seam, the window made
// and shown, its controls found by object name, and List run to its end.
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
#include <QTranslator>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/input/FolderBox.h"
#include "window/view/OutputView.h"

namespace tavrin::test {

// A message box as the seam was asked to show it.
struct SeenBox {
    QWidget* owner = nullptr;
    QString caption;
    QString text;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    qsizetype linesShown = -1;  // the listing's line count while the box was up (-1: no window)
    bool whileHandlingAnException = false;  // shown from a catch block (as an escaped error is)
    bool offeredDontShowAgain = false;      // it offered "Don't show this again"
};

// Where `control` stands in the coordinates of `form`.
inline QRect ClientRect(const QWidget* form, const QWidget* control) {
    return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}

class WindowFixture {
  protected:
    // Answers every message box with boxAnswer_ (and boxTicksDontShowAgain_) and
    // records it in boxes_ (emptied first); then, with `window`, makes the main window and shows
    // it, active where the platform has windows to activate.
    void openWindow(bool window = true, std::string timeSeparator = ":") {
        boxes_.clear();
        boxAnswer_ = MessageBoxAnswer::Ok;
        boxTicksDontShowAgain_ = false;
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes_.push_back({request.owner, request.caption, request.text, request.buttons,
                              form_ ? listing()->lineCount() : -1,
                              std::current_exception() != nullptr,
                              request.dontShowAgain != nullptr});
            if (request.dontShowAgain) *request.dontShowAgain = boxTicksDontShowAgain_;
            if (onBox_) onBox_(boxes_.back());
            return boxAnswer_;
        });
        if (!window) return;
        form_ = std::make_unique<TtavForm1>(std::move(timeSeparator));
        form_->show();
        if (QTest::qWaitForWindowExposed(form_.get())) {
            QApplication::setActiveWindow(form_.get());
            (void)QTest::qWaitForWindowActive(form_.get());
        }
    }
    // The window gone, the real message boxes back, the window's texts English again.
    void closeWindow() {
        form_.reset();
        onBox_ = nullptr;
        SetMessageBoxHandler({});
        if (catalogue_) QCoreApplication::removeTranslator(catalogue_.get());
        catalogue_.reset();
    }

#ifdef TAVRIN_BUILD_TRANSLATIONS_DIR
    // The folder of this build's catalogues of the window's texts.
    static QString catalogueFolder() { return QStringLiteral(TAVRIN_BUILD_TRANSLATIONS_DIR); }
    // Makes the window speak `language` ("de"; "en" is the source text) with this
    // build's catalogue, until closeWindow(); call it before openWindow(). False
    // when the build has no catalogue of that language.
    bool useLanguage(const QString& language) {
        if (language == QStringLiteral("en")) return true;
        auto catalogue = std::make_unique<QTranslator>();
        if (!catalogue->load(QStringLiteral("tavrin-utility_") + language, catalogueFolder()))
            return false;
        QCoreApplication::installTranslator(catalogue.get());
        catalogue_ = std::move(catalogue);
        return true;
    }
#endif

    template <typename T = QWidget>
    T* control(const char* name) const {
        return form_->findChild<T*>(QString::fromLatin1(name));
    }
    OutputView* listing() const { return control<OutputView>("tavMemo1"); }
    FolderBox* folderBox() const { return control<FolderBox>("tavDirectoryEdit1"); }
    QComboBox* showBox() const { return control<QComboBox>("tavComboBox1"); }
    QCheckBox* scanBox() const { return control<QCheckBox>("tavCheckBox1"); }
    // The "Additional Options" in column order: full path, size, date.
    QCheckBox* option(int i) const {
        return form_->findChild<QCheckBox*>(QStringLiteral("tavCheckGroup2Item%1").arg(i));
    }
    QString statusText() const { return control<QStatusBar>("tavStatusBar")->currentMessage(); }
    QStringList listedLines() const {
        QStringList result;
        for (qsizetype i = 0; i < listing()->lineCount(); ++i) result << listing()->lineText(i);
        return result;
    }
    QStringList boxCaptions() const {
        QStringList result;
        for (const SeenBox& box : boxes_) result << box.caption;
        return result;
    }
    // Clicks the button `name`; for List, also waits until the listing has ended.
    void clickButton(const char* name) {
        QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isListing(), 60000);
    }
    // Puts `folder` in the folder box and clicks List.
    void listFolder(const QString& folder) {
        folderBox()->setText(folder);
        clickButton("tavList");
    }

    std::unique_ptr<TtavForm1> form_;
    std::vector<SeenBox> boxes_;
    MessageBoxAnswer boxAnswer_ = MessageBoxAnswer::Ok;
    bool boxTicksDontShowAgain_ = false;         // how a box offering the choice is left
    std::function<void(const SeenBox&)> onBox_;  // called after each box is recorded
    std::unique_ptr<QTranslator> catalogue_;     // the language useLanguage() chose
};

}  // namespace tavrin::test
