#include "window/clipboard/LegacyTextRequests.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <cstring>

#ifdef TAVRIN_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace tavrin {
namespace {

// The snapshots owning the clipboard and the selection; GUI thread only.
std::array<const QObject*, 2> listingOwners{};

#ifdef TAVRIN_HAVE_XCB

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Sees every X event before the toolkit does; turns a STRING or TEXT selection
// request for a listing into a UTF8_STRING one, which the toolkit then answers
// from the bytes as they are.
class LegacyTextFilter final : public QAbstractNativeEventFilter {
  public:
    explicit LegacyTextFilter(xcb_connection_t* connection)
        : clipboard_(internAtom(connection, "CLIPBOARD")),
          text_(internAtom(connection, "TEXT")),
          utf8_(internAtom(connection, "UTF8_STRING")) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || utf8_ == XCB_ATOM_NONE) return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) return false;
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        if (request->target != XCB_ATOM_STRING && request->target != text_) return false;
        const bool ours = (request->selection == clipboard_ && listingOwners[0] != nullptr) ||
                          (request->selection == XCB_ATOM_PRIMARY && listingOwners[1] != nullptr);
        if (ours) request->target = utf8_;
        return false;  // the toolkit answers it
    }

  private:
    xcb_atom_t clipboard_;
    xcb_atom_t text_;
    xcb_atom_t utf8_;
};

#endif

}  // namespace

void InstallLegacyTextRequestFilter() {
#ifdef TAVRIN_HAVE_XCB
    static bool installed = false;
    if (installed || !qGuiApp) return;
    installed = true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // Lives as long as the program: the application keeps a pointer to it.
    static LegacyTextFilter filter(x11->connection());
    qGuiApp->installNativeEventFilter(&filter);
#endif
}

void NoteListingOwner(QClipboard::Mode mode, const QObject* snapshot) {
    if (mode == QClipboard::Clipboard) listingOwners[0] = snapshot;
    if (mode == QClipboard::Selection) listingOwners[1] = snapshot;
}

void ForgetListingOwner(const QObject* snapshot) {
    for (const QObject*& owner : listingOwners) {
        if (owner == snapshot) owner = nullptr;
    }
}

}  // namespace tavrin
