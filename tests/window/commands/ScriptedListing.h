// Scripted listings for the tests of the window's commands: walks of generated
// entries, and walks that wait where a file system stops answering.
#pragma once

#include <QMetaType>
#include <QString>
#include <memory>
#include <string>

#include "lister/fs/EntryEnumeration.h"
#include "tests/support/GeneratedFolder.h"
#include "window/form/MainWindow.h"

namespace tavrin::test {

// Walks of `count` generated entries (-1: without end) named `prefix`N.txt, throwing
// at entry `throwAt` (-1: never), waiting at `gate` once `blockAt` entries are read.
inline TtavForm1::EnumerationFactory scripted(long long count, long long throwAt,
                                              const std::string& prefix = "file",
                                              const std::shared_ptr<Gate>& gate = nullptr,
                                              long long blockAt = -1) {
    return [=] {
        return std::make_unique<GeneratedFolderEnumeration>(count, throwAt, prefix, gate, blockAt);
    };
}

// Where a listing waits on a file system that stopped answering.
enum class BlockedIn { kFolderTest, kOpen, kRead };

// Makes `form`'s next listing wait at `gate` in `where` (after 100 lines in kRead).
inline void blockListing(TtavForm1& form, BlockedIn where, const std::shared_ptr<Gate>& gate) {
    form.setEnumerationFactory(scripted(-1, -1, "file",
                                        where == BlockedIn::kFolderTest ? nullptr : gate,
                                        where == BlockedIn::kRead ? 100 : -1));
    if (where == BlockedIn::kFolderTest) {
        form.setFolderResolver([gate](const std::string& typed) {
            gate->pass();
            return tavrin::ResolveStartFolder(typed);
        });
    }
}

// What the error box says of its buttons.
inline const QString kButtonsHelp =
    QStringLiteral("Choose OK to go on, or Cancel to end the program.");

}  // namespace tavrin::test

Q_DECLARE_METATYPE(tavrin::test::BlockedIn)
