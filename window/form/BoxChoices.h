// The choices the end-of-command boxes offer: "Don't show this again" on a box that
// says no more than the status bar. Each choice is a row of the options table
// (OptionHome::kBoxChoices), its control a check box of the window that is never
// shown, so that it is remembered with the other options; the status bar's context
// menu turns each one back on and off.
#pragma once

#include <QObject>
#include <QString>

class QStatusBar;
class QWidget;

namespace tavrin {

class BoxChoices final : public QObject {
    Q_OBJECT
  public:
    // Makes the choices' controls under `window` (hidden) and the context menu of
    // `statusBar`.
    BoxChoices(QWidget& window, QStatusBar& statusBar);

    // The box of `caption` and `text`, offering "Don't show this again", unless the
    // choice `objectName` (a row of the table) was made; a tick in the box makes it.
    // Returns whether the box was shown.
    bool showUnlessChosen(const char* objectName, const QString& caption, const QString& text);

    // The rows' object names.
    static constexpr char kListingComplete[] = "tavQuietListingComplete";
    static constexpr char kCopyComplete[] = "tavQuietCopyComplete";

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The status bar's menu at `globalPos`: a checkable item a choice.
    void showMenu(const QPoint& globalPos);

    QWidget& window_;
    QStatusBar& statusBar_;
};

}  // namespace tavrin
