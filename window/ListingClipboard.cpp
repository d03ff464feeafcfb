#include "window/ListingClipboard.h"

#include <QGuiApplication>
#include <QVariant>
#include <exception>
#include <utility>

#include "window/LegacyTextRequests.h"

namespace tavrin {
namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

}  // namespace

ListingMimeData::ListingMimeData(LineStore lines, TextPosition from, TextPosition to,
                                 std::string_view separator, bool terminateLast)
    : lines_(std::move(lines)),
      from_(from),
      to_(to),
      separator_(separator),
      terminateLast_(terminateLast) {}

ListingMimeData::~ListingMimeData() { ForgetListingOwner(this); }

QStringList ListingMimeData::formats() const { return {kPlainTextUtf8, kPlainText}; }

bool ListingMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kPlainText || mimeType == kPlainTextUtf8;
}

QByteArray ListingMimeData::utf8() const {
    // Asked for from the toolkit's clipboard code, where an exception must not go.
    try {
        return lines_.utf8Text(from_, to_, separator_, terminateLast_);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant ListingMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    Q_UNUSED(type);  // bytes always: the toolkit decodes them itself when it wants a string
    if (!hasFormat(mimeType)) return {};
    return utf8();
}

void SetClipboardData(ListingMimeData* data, QClipboard::Mode mode) {
    InstallLegacyTextRequestFilter();
    QGuiApplication::clipboard()->setMimeData(data, mode);
    NoteListingOwner(mode, data);
}

}  // namespace tavrin
