// Puts text on the clipboard (or the X11 selection) without holding a second copy
// of a listing: a snapshot of the lines whose text is made only when another
// program asks for it.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

#include "window/clipboard/ListingHtml.h"
#include "window/model/LineStore.h"

namespace tavrin {

// Clipboard data over a snapshot of lines, from `from` to `to`, joined by
// `separator` (and ended by it when `terminateLast`), offered as UTF-8 plain text;
// with `htmlColumns` (the whole listing's column kinds), every line also as an HTML
// table (text/html, ListingHtmlTable), made in the same way as the text: only when
// a program asks for it, once for every transfer that comes while another holds it.
// Every text request (UTF8_STRING, and on X11 the legacy STRING and TEXT too, see
// LegacyTextRequests.h) is answered from the UTF-8 bytes; no whole-text UTF-16
// string is ever made. The text is made once and shared (implicitly) by every
// request that comes while another transfer still holds it, however many programs
// paste at once; it is freed soon after the last transfer lets go of it, and with
// the snapshot. When the text cannot be made (memory ran out) the request gets no
// data and the program goes on.
class ListingMimeData final : public QMimeData {
    Q_OBJECT
  public:
    // `firstLine` (a header line with its line end) comes before the plain text.
    ListingMimeData(LineStore lines, TextPosition from, TextPosition to, std::string_view separator,
                    bool terminateLast, std::vector<CellKind> htmlColumns = {},
                    std::string firstLine = {});
    ~ListingMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // The text as UTF-8 bytes, shared with every other holder of the text while it
    // lives; empty when memory runs out.
    QByteArray utf8() const;
    // The HTML table in the same way; empty when none is offered or memory runs out.
    QByteArray html() const;
    // Whether the snapshot holds a made text (an HTML table) now (for tests).
    bool holdsText() const { return !text_.isNull(); }
    bool holdsHtml() const { return !html_.isNull(); }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;
    void timerEvent(QTimerEvent* event) override;

  private:
    // Keeps a made text while a transfer may still want it.
    void keepWhileShared() const;

    LineStore lines_;
    TextPosition from_;
    TextPosition to_;
    std::string separator_;
    bool terminateLast_;
    std::vector<CellKind> htmlColumns_;  // empty: no HTML offered
    std::string firstLine_;
    mutable QByteArray text_;       // the made text, while a transfer may still want it
    mutable QByteArray html_;       // the made table, likewise
    mutable int releaseTimer_ = 0;  // looks for the moment no transfer holds either
};

// Hands `data` to the clipboard (`mode`), which takes ownership.
void SetClipboardData(ListingMimeData* data, QClipboard::Mode mode = QClipboard::Clipboard);

}  // namespace tavrin
