#include "window/clipboard/ListingClipboard.h"

#include <QGuiApplication>
#include <QTimerEvent>
#include <QVariant>
#include <exception>
#include <utility>

#include "window/clipboard/LegacyTextRequests.h"

namespace tavrin {
namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString kHtml = QStringLiteral("text/html");
// How often a made text is checked for holders other than the snapshot.
constexpr int kReleaseCheckMs = 1000;

}  // namespace

ListingMimeData::ListingMimeData(LineStore lines, TextPosition from, TextPosition to,
                                 std::string_view separator, bool terminateLast,
                                 std::vector<CellKind> htmlColumns, std::string firstLine)
    : lines_(std::move(lines)),
      from_(from),
      to_(to),
      separator_(separator),
      terminateLast_(terminateLast),
      htmlColumns_(std::move(htmlColumns)),
      firstLine_(std::move(firstLine)) {}

ListingMimeData::~ListingMimeData() { ForgetListingOwner(this); }

QStringList ListingMimeData::formats() const {
    if (htmlColumns_.empty()) return {kPlainTextUtf8, kPlainText};
    return {kPlainTextUtf8, kPlainText, kHtml};
}

bool ListingMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kPlainText || mimeType == kPlainTextUtf8 ||
           (mimeType == kHtml && !htmlColumns_.empty());
}

QByteArray ListingMimeData::utf8() const {
    if (!text_.isNull()) return text_;
    // Asked for from the toolkit's clipboard code, where an exception must not go.
    try {
        text_ = lines_.utf8Text(from_, to_, separator_, terminateLast_, firstLine_);
    } catch (const std::exception&) {
        return {};
    }
    keepWhileShared();
    return text_;
}

QByteArray ListingMimeData::html() const {
    if (htmlColumns_.empty()) return {};
    if (!html_.isNull()) return html_;
    try {
        html_ = ListingHtmlTable(lines_, htmlColumns_);
    } catch (const std::exception&) {
        return {};
    }
    keepWhileShared();
    return html_;
}

void ListingMimeData::keepWhileShared() const {
    // Kept only while some transfer shares it: then a paste that starts meanwhile
    // takes the same bytes instead of a copy of its own.
    if (releaseTimer_ == 0 && (!text_.isEmpty() || !html_.isEmpty()))
        releaseTimer_ = const_cast<ListingMimeData*>(this)->startTimer(kReleaseCheckMs);
}

void ListingMimeData::timerEvent(QTimerEvent* event) {
    if (event->timerId() != releaseTimer_) {
        QMimeData::timerEvent(event);
        return;
    }
    // Detached: no transfer holds a reference any more; the next request makes it anew.
    if (text_.isDetached()) text_ = QByteArray();
    if (html_.isDetached()) html_ = QByteArray();
    if (text_.isNull() && html_.isNull()) {
        killTimer(releaseTimer_);
        releaseTimer_ = 0;
    }
}

QVariant ListingMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    Q_UNUSED(type);  // bytes always: the toolkit decodes them itself when it wants a string
    if (!hasFormat(mimeType)) return {};
    return mimeType == kHtml ? html() : utf8();
}

void SetClipboardData(ListingMimeData* data, QClipboard::Mode mode) {
    InstallLegacyTextRequestFilter();
    QGuiApplication::clipboard()->setMimeData(data, mode);
    NoteListingOwner(mode, data);
}

}  // namespace tavrin
