#include "window/commands/SaveDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <memory>

#include "lister/fs/EntryEnumeration.h"
#include "window/commands/SaveFile.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/input/FileSystemQueries.h"
#include "window/model/CountText.h"

namespace tavrin {
namespace {

// Entries shown at most: a folder of a million names is read off the GUI thread,
// but a list that long would only hold it up.
constexpr std::size_t kShownEntries = 5000;

struct FolderRead {
    std::vector<std::pair<QByteArray, bool>> entries;  // name, and whether a folder
    int error = 0;
    qsizetype more = 0;  // entries left out beyond kShownEntries
};

// On the query thread: the folder's entries (hidden ones left out), folders first,
// each group in the user's order of names.
FolderRead readFolder(const QByteArray& folder) {
    FolderRead read;
    std::unique_ptr<EntryEnumeration> enumeration = FileSystemQueries::MakeEnumeration();
    FolderIdentity identity;
    const HandleGuard handle(*enumeration, enumeration->openFolder(EntryEnumeration::kCurrentFolder,
                                                                   folder.toStdString(), identity));
    if (handle.get() < 0) {
        read.error = -handle.get();
        return read;
    }
    read.error = enumeration->start(handle.get(), EntryDetails::kKindOnly, false);
    if (read.error == 0) {
        FolderEntry entry;
        int error = 0;
        while (enumeration->next(entry, error)) {
            read.entries.emplace_back(QByteArray::fromStdString(entry.name), entry.isFolder());
        }
        read.error = error;
    }
    enumeration->close();
    std::sort(read.entries.begin(), read.entries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second;
        return QString::localeAwareCompare(QString::fromUtf8(a.first), QString::fromUtf8(b.first)) <
               0;
    });
    if (read.entries.size() > kShownEntries) {
        read.more = qsizetype(read.entries.size() - kShownEntries);
        read.entries.resize(kShownEntries);
    }
    return read;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    if (name.startsWith('/')) return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray parentOf(const QByteArray& folder) {
    const qsizetype slash = folder.lastIndexOf('/', folder.endsWith('/') ? -2 : -1);
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

QString shown(const std::string& path) {
    return ShownBytes(QByteArray::fromStdString(path)).text();
}

}  // namespace

SaveDialog::SaveDialog(const SaveDialogSetup& setup, QWidget* owner)
    : QDialog(owner), formats_(setup.formats), name_(setup.name.toUtf8()) {
    setObjectName(QStringLiteral("saveListingDialog"));
    setWindowTitle(setup.title);
    choice_.format = setup.format;
    createControls(setup);
    setFolder(setup.folder);
}

SaveDialog::~SaveDialog() = default;

void SaveDialog::createControls(const SaveDialogSetup& setup) {
    auto* grid = new QGridLayout(this);

    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("saveFolderEdit"));
    auto* folderLabel = new QLabel(tr("&Folder:"), this);
    folderLabel->setBuddy(folderEdit_);
    upButton_ = new QToolButton(this);
    upButton_->setObjectName(QStringLiteral("saveUpButton"));
    upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton_->setToolTip(tr("Parent folder (Alt+Up)"));
    upButton_->setAccessibleName(tr("Parent folder"));
    upButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(folderEdit_, 0, 1);
    grid->addWidget(upButton_, 0, 2);

    entryList_ = new QListWidget(this);
    entryList_->setObjectName(QStringLiteral("saveEntryList"));
    entryList_->setAccessibleName(tr("Entries of the folder"));
    entryList_->setUniformItemSizes(true);
    grid->addWidget(entryList_, 1, 0, 1, 3);
    folderState_ = new QLabel(this);
    folderState_->setObjectName(QStringLiteral("saveFolderState"));
    folderState_->setWordWrap(true);
    grid->addWidget(folderState_, 2, 0, 1, 3);

    nameEdit_ = new QLineEdit(name_.text(), this);
    nameEdit_->setObjectName(QStringLiteral("saveNameEdit"));
    auto* nameLabel = new QLabel(tr("File &name:"), this);
    nameLabel->setBuddy(nameEdit_);
    grid->addWidget(nameLabel, 3, 0);
    grid->addWidget(nameEdit_, 3, 1, 1, 2);

    typeBox_ = new QComboBox(this);
    typeBox_->setObjectName(QStringLiteral("saveTypeBox"));
    for (SaveFormat format : formats_) typeBox_->addItem(SaveFormatCaption(format));
    const auto chosen = std::find(formats_.begin(), formats_.end(), setup.format);
    typeBox_->setCurrentIndex(chosen == formats_.end() ? 0 : int(chosen - formats_.begin()));
    auto* typeLabel = new QLabel(tr("&Type:"), this);
    typeLabel->setBuddy(typeBox_);
    grid->addWidget(typeLabel, 4, 0);
    grid->addWidget(typeBox_, 4, 1, 1, 2);

    bomBox_ = new QCheckBox(tr("Begin with a &byte order mark (Excel reads UTF-8 by it)"), this);
    bomBox_->setObjectName(QStringLiteral("saveBomBox"));
    csvSafeBox_ = new QCheckBox(
        tr("&Protect cells from being read as formulas (a ' before =, +, - and @)"), this);
    csvSafeBox_->setObjectName(QStringLiteral("saveCsvSafeBox"));
    grid->addWidget(bomBox_, 5, 1, 1, 2);
    grid->addWidget(csvSafeBox_, 6, 1, 1, 2);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("saveButtons"));
    grid->addWidget(buttons_, 7, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    connect(buttons_, &QDialogButtonBox::accepted, this, &SaveDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &SaveDialog::reject);
    connect(upButton_, &QToolButton::clicked, this, &SaveDialog::goUp);
    connect(folderEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { folder_ = folder_.edited(text); });
    // Enter in the folder box reads the folder typed, and does not save.
    folderEdit_->installEventFilter(this);
    connect(nameEdit_, &QLineEdit::textEdited, this, &SaveDialog::nameEdited);
    connect(entryList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        activating_ = true;
        entryChosen(item);
        activating_ = false;
    });
    // A file clicked once gives its name.
    connect(entryList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!item->data(Qt::UserRole + 1).toBool()) entryChosen(item);
    });
    connect(typeBox_, &QComboBox::activated, this, &SaveDialog::typeChosen);
    connect(typeBox_, &QComboBox::currentIndexChanged, this, &SaveDialog::showTypeChoices);
    showTypeChoices();
    nameEdit_->setFocus();
    // The name selected without its extension, ready to be typed over.
    nameEdit_->setSelection(0, int(nameEdit_->text().lastIndexOf(QLatin1Char('.'))));
    // The dialog is as wide as a usual path needs.
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 30);
    updateButtons();
}

bool SaveDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == folderEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            setFolder(folder_.bytes());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SaveDialog::setFolder(const QByteArray& folder) {
    folder_ = ShownBytes(folder.isEmpty() ? QByteArray("/") : folder);
    folderEdit_->setText(folder_.text());
    entryList_->clear();
    folderState_->setText(tr("Reading the folder\u2026"));
    delete folderQuery_;
    folderQuery_ = new FileSystemQueries(this);
    waiting_ = waiting_ == Waiting::kTarget ? Waiting::kTarget : Waiting::kFolder;
    const QByteArray asked = folder_.bytes();
    askedFolder_ = asked;
    const bool started =
        folderQuery_->ask([this, asked](const std::stop_token&) -> FileSystemQueries::Answer {
            auto read = std::make_shared<FolderRead>(readFolder(asked));
            return [this, asked, read] {
                std::vector<Entry> entries;
                entries.reserve(read->entries.size());
                for (auto& [name, isFolder] : read->entries) entries.push_back({name, isFolder});
                showEntries(asked, entries, read->error, read->more);
            };
        });
    if (!started) showEntries(asked, {}, EAGAIN, 0);
    updateButtons();
}

void SaveDialog::showEntries(const QByteArray& folder, const std::vector<Entry>& entries, int error,
                             qsizetype more) {
    if (folder != askedFolder_) return;  // another folder was asked for meanwhile
    if (waiting_ == Waiting::kFolder) waiting_ = Waiting::kNothing;
    entryList_->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry& entry : entries) {
        auto* item = new QListWidgetItem(entry.folder ? folderIcon : fileIcon,
                                         ShownBytes(entry.name).text(), entryList_);
        item->setData(Qt::UserRole, entry.name);
        item->setData(Qt::UserRole + 1, entry.folder);
    }
    if (error != 0) {
        folderState_->setText(
            tr("This folder cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
    } else if (more > 0) {
        folderState_->setText(
            CountText(more, [](int n) { return tr("%Ln more entries are not shown.", "", n); }));
    } else {
        folderState_->clear();
    }
    updateButtons();
}

void SaveDialog::entryChosen(QListWidgetItem* item) {
    const QByteArray name = item->data(Qt::UserRole).toByteArray();
    if (item->data(Qt::UserRole + 1).toBool()) {
        setFolder(joined(folder_.bytes(), name));
        return;
    }
    name_ = ShownBytes(name);
    nameEdit_->setText(name_.text());
    nameEdited(nameEdit_->text());
    // A file activated (double click, Enter) is saved over, as it is chosen.
    if (activating_) accept();
}

void SaveDialog::goUp() { setFolder(parentOf(folder_.bytes())); }

void SaveDialog::nameEdited(const QString& text) {
    if (text != name_.text()) name_ = name_.edited(text);
    // A name that ends in a type's extension picks that type.
    if (const std::optional<SaveFormat> named = FormatOfName(text, formats_)) {
        const auto at = std::find(formats_.begin(), formats_.end(), *named);
        typeBox_->setCurrentIndex(int(at - formats_.begin()));
    }
    updateButtons();
}

void SaveDialog::typeChosen(int index) {
    if (index < 0 || std::size_t(index) >= formats_.size()) return;
    const QString renamed =
        NameForFormat(nameEdit_->text(), formats_[std::size_t(index)], formats_);
    if (renamed != nameEdit_->text()) {
        name_ = name_.edited(renamed);
        nameEdit_->setText(renamed);
    }
}

void SaveDialog::showTypeChoices() {
    const bool csv = currentFormat() == SaveFormat::kCsv;
    bomBox_->setVisible(csv);
    csvSafeBox_->setVisible(csv);
}

SaveFormat SaveDialog::currentFormat() const {
    const int index = typeBox_->currentIndex();
    return index >= 0 && std::size_t(index) < formats_.size() ? formats_[std::size_t(index)]
                                                              : formats_.front();
}

void SaveDialog::updateButtons() {
    QPushButton* save = buttons_->button(QDialogButtonBox::Save);
    save->setEnabled(waiting_ != Waiting::kTarget && !nameEdit_->text().isEmpty());
}

QByteArray SaveDialog::chosenPath() const {
    QByteArray name = name_.bytes();
    // A name without an extension gets the type's; the bytes of the rest stay.
    const QString typed = name_.text();
    const QString withExtension = NameForFormat(typed, currentFormat(), formats_);
    if (withExtension.startsWith(typed)) {
        name += withExtension.mid(typed.size()).toUtf8();
    } else {
        name = withExtension.toUtf8();
    }
    return joined(folder_.bytes(), name);
}

void SaveDialog::accept() {
    if (nameEdit_->text().isEmpty() || waiting_ == Waiting::kTarget) return;
    const QByteArray path = chosenPath();
    folderState_->setText(tr("Checking \"%1\"\u2026").arg(ShownBytes(path).text()));
    delete targetQuery_;
    targetQuery_ = new FileSystemQueries(this);
    waiting_ = Waiting::kTarget;
    updateButtons();
    // The name as typed first, when an extension was added to it: a folder's name
    // takes the dialog into that folder.
    const QByteArray typed = joined(folder_.bytes(), name_.bytes());
    const bool started =
        targetQuery_->ask([this, path, typed](const std::stop_token&) -> FileSystemQueries::Answer {
            if (typed != path) {
                const SaveTarget bare = ExamineSaveTarget(typed.toStdString());
                if (bare.kind == SaveTarget::Kind::kFolder)
                    return [this, typed, bare] { targetExamined(typed, bare); };
            }
            const SaveTarget target = ExamineSaveTarget(path.toStdString());
            return [this, path, target] { targetExamined(path, target); };
        });
    if (!started) {
        SaveTarget none;
        none.error = EAGAIN;
        targetExamined(path, none);
    }
}

void SaveDialog::targetExamined(const QByteArray& path, const SaveTarget& target) {
    waiting_ = Waiting::kNothing;
    folderState_->clear();
    updateButtons();
    const QString named = ShownBytes(path).text();
    switch (target.kind) {
        case SaveTarget::Kind::kFolder:
            // A folder's name was typed: into it, as file dialogs do.
            name_ = ShownBytes(QByteArray());
            nameEdit_->clear();
            setFolder(QByteArray::fromStdString(target.target));
            return;
        case SaveTarget::Kind::kRefusedLink:
            refuse(path, SaveErrorText(kSaveLinkRefused));
            return;
        case SaveTarget::Kind::kOther:
            refuse(path, SaveErrorText(kSaveNotRegularFile));
            return;
        case SaveTarget::Kind::kFailed:
            refuse(path, SaveErrorText(target.error));
            return;
        case SaveTarget::Kind::kFile: {
            const bool elsewhere = target.target != path.toStdString();
            const QString question =
                elsewhere ? tr("\"%1\" is a link to \"%2\", which already exists.\r\n\r\n"
                               "Replace \"%2\"?")
                                .arg(named, shown(target.target))
                          : tr("\"%1\" already exists.\r\n\r\nReplace it?").arg(named);
            if (ShowMessageBox({this, tr("Replace File?"), question, MessageBoxButtons::YesNo}) !=
                MessageBoxAnswer::Ok)
                return;
            break;
        }
        case SaveTarget::Kind::kMissing:
            break;
    }
    choice_.path = path;
    choice_.format = currentFormat();
    choice_.target = target.target;
    const bool csv = choice_.format == SaveFormat::kCsv;
    choice_.byteOrderMark = csv && bomBox_->isChecked();
    choice_.csvSafe = csv && csvSafeBox_->isChecked();
    QDialog::accept();
}

void SaveDialog::refuse(const QByteArray& path, const QString& reason) {
    ShowMessage(this, tr("Cannot Save"),
                tr("\"%1\" cannot be written.\r\n\r\n%2").arg(ShownBytes(path).text(), reason));
}

}  // namespace tavrin
