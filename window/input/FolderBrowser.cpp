#include "window/input/FolderBrowser.h"

#include <QFileDialog>
#include <utility>

namespace tavrin {
namespace {

FolderChooser& installedChooser() {
    static FolderChooser chooser;
    return chooser;
}

}  // namespace

QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) {
    if (const FolderChooser& chooser = installedChooser())
        return chooser(owner, title, startFolder);
    return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
    return std::exchange(installedChooser(), std::move(chooser));
}

}  // namespace tavrin
