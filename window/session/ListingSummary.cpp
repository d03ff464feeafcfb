/*
 * Composes the texts for an ended listing from four values fixed at construction: the request,
 * whether it was stopped, its number of lines and the findings of the walk. Each text is worked
 * out anew at the call and nothing is changed, so the methods need no order. boxDetails() and
 * saysOnlyTheCount() both rest on emptyReason(), so they agree on whether there is a reason to
 * tell; emptyReason() leaves name patterns to patternReason().
 */
#include "window/session/ListingSummary.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <cstring>
#include <utility>

#include "window/model/CountText.h"

namespace tavrin {
namespace {

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

// The request is copied: ListingSession::finish() drops the listing it came from before it asks
// for the texts.
ListingSummary::ListingSummary(const ListingRequest& request, bool stopped, qsizetype lines,
                               BackgroundListing::Findings findings)
    : request_(request), stopped_(stopped), lines_(lines), findings_(std::move(findings)) {}

QString ListingSummary::countText() const {
    return CountText(lines_, [](int n) { return tr("%Ln entries listed", "", n); });
}

// With 5 lines, 2 unreadable folders and no inaccessible entry, a stopped listing reads "Listing
// stopped: 5 entries, 2 folders could not be read"; a count of zero adds nothing.
QString ListingSummary::statusText() const {
    QString text;
    if (stopped_) {
        text = CountText(lines_, [](int n) { return tr("Listing stopped: %Ln entries", "", n); });
    } else {
        text = countText();
    }
    const std::size_t unreadable = findings_.unreadableCount;
    if (unreadable > 0)
        text += CountText(unreadable,
                          [](int n) { return tr(", %Ln folders could not be read", "", n); });
    const std::size_t inaccessible = findings_.inaccessibleCount;
    if (inaccessible > 0)
        text += CountText(inaccessible,
                          [](int n) { return tr(", %Ln entries could not be accessed", "", n); });
    return text;
}

QString ListingSummary::emptyReason() const {
    // A stopped walk may not have got to the entries asked for, so its having no lines says
    // nothing about the folder.
    if (stopped_ || lines_ > 0) return {};
    const bool files = request_.show == kShowFiles;
    const bool folders = request_.show == kShowFolders;
    if (!files && !folders && request_.show != kShowFilesAndFolders) {
        return tr(
            "No kind of entry is chosen in \"Show:\": choose \"Files\", \"Folders\" or "
            "\"Files and Folders\".");
    }
    if (findings_.startError != 0) {
        return tr("The folder could not be read: %1.").arg(reasonOf(findings_.startError));
    }
    // Without the probe holdsFiles and holdsFolders mean nothing, and a false in both must not be
    // told as an empty folder.
    if (!findings_.probed) return {};
    if (!findings_.holdsFiles && !findings_.holdsFolders) {
        return tr("The folder is empty (names starting with \".\" are not listed).");
    }
    // Comes before the advice by kind: with patterns the folder may well hold files, only none
    // with a matching name, so "holds no files" could be untrue.
    if (!request_.namePatterns.empty()) return patternReason();
    if (files && !request_.scanSubFolders) {
        return tr(
            "The folder holds no files: choose \"Folders\" or \"Files and Folders\" in "
            "\"Show:\", or \"Scan Sub-folders\".");
    }
    if (files) {
        return tr(
            "Neither the folder nor its sub-folders hold any files: choose \"Folders\" or "
            "\"Files and Folders\" in \"Show:\".");
    }
    if (folders) {
        return tr(
            "The folder holds no sub-folders: choose \"Files\" or \"Files and Folders\" "
            "in \"Show:\".");
    }
    // Left over: files and folders were both asked for, without patterns, and the folder does hold
    // something, so no reason is known.
    return {};
}

QString ListingSummary::patternReason() const {
    QStringList typed;
    for (const NamePattern& pattern : request_.namePatterns)
        typed << QFile::decodeName(QByteArray::fromStdString(pattern.glob()));
    const QString patterns = typed.join(QStringLiteral("; "));
    const bool files = request_.show == kShowFiles;
    const bool folders = request_.show == kShowFolders;
    const bool below = request_.scanSubFolders;
    QString reason;
    if (files) {
        reason = below ? tr("No file name in the folder or its sub-folders matches %1.")
                       : tr("No file name in the folder matches %1.");
    } else if (folders) {
        reason = below ? tr("No folder name in the folder or its sub-folders matches %1.")
                       : tr("No folder name in the folder matches %1.");
    } else {
        reason = below ? tr("No name in the folder or its sub-folders matches %1.")
                       : tr("No name in the folder matches %1.");
    }
    // The hint below gets its own arg() before it is appended: a second arg() on this sentence
    // would also replace a "%1" that stands in a pattern.
    reason = reason.arg(patterns);
    // The patterns meant the other kind, most likely: say how to ask for it.
    if (files && findings_.matchingFolders) {
        reason += QLatin1Char(' ') +
                  tr("Some folder names there match: type \"Folders: %1\" in \"Show:\" to list "
                     "those folders.")
                      .arg(patterns);
    } else if (folders && findings_.matchingFiles) {
        reason += QLatin1Char(' ') +
                  tr("Some file names there match: type \"Files: %1\" in \"Show:\" to list "
                     "those files.")
                      .arg(patterns);
    }
    return reason;
}

bool ListingSummary::saysOnlyTheCount() const {
    return emptyReason().isEmpty() && findings_.unreadableCount == 0 &&
           findings_.inaccessibleCount == 0;
}

QString ListingSummary::boxDetails() const {
    QStringList lines{countText()};
    const QString reason = emptyReason();
    if (!reason.isEmpty()) lines << reason;
    // The first few by name, then how many more.
    const auto name = [&lines](std::size_t count, const QString& heading, const auto& first,
                               auto path) {
        if (count == 0) return;
        lines << QString() << heading;
        for (const auto& one : first) {
            // Both values go into one arg() call, so a "%2" in a folder's name is not taken for
            // the place of the reason.
            lines << tr("'%1': %2")
                         .arg(QFile::decodeName(QByteArray::fromStdString(one.*path)),
                              reasonOf(one.error));
        }
        // `count` is the full number and `first` the part that is named: 12 with 5 named gives
        // "…and 7 more". The subtraction is unsigned, so `count` must not be below first.size().
        if (const std::size_t more = count - first.size(); more > 0) {
            lines << CountText(more, [](int n) { return tr("…and %Ln more", "", n); });
        }
    };
    name(findings_.unreadableCount, tr("Folders that could not be read:"),
         findings_.firstUnreadable, &BackgroundListing::Unreadable::folder);
    name(findings_.inaccessibleCount, tr("Entries that could not be accessed:"),
         findings_.firstInaccessible, &BackgroundListing::Inaccessible::entry);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace tavrin
