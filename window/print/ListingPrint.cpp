/*
 * Sends a listing to one of two paged devices and leaves the layout and painting of its pages to
 * PaintListingPages. For a PDF, the writer's bytes pass through a small device that writes them to
 * the descriptor and remembers the first failure, which is looked up once the writer is gone. For
 * a printer, the pages chosen there are passed on, and a stopped run aborts the job.
 */
#include "window/print/ListingPrint.h"

#include <unistd.h>

#include <QIODevice>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <cerrno>

namespace tavrin {
namespace {

constexpr qreal kMarginMillimetres = 15;

// The PDF writer's bytes straight to a descriptor, with the errno of a failed
// write kept (the toolkit's own file device would give only a text).
class DescriptorDevice final : public QIODevice {
  public:
    // The descriptor stays the caller's: nothing here closes it, so it must remain open while the
    // device is in use.
    explicit DescriptorDevice(int fd) : fd_(fd) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int error() const { return error_; }
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // After one failure nothing more is written, so the output gets no gap in its middle and
        // `error_` keeps the first errno.
        if (error_ != 0) return -1;
        qint64 left = size;
        // A write may take only part of the bytes: of 8192 with 5000 taken, the next turn offers
        // the remaining 3192. One interrupted by a signal before it took any is repeated
        // unchanged.
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, std::size_t(left));
            if (written < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return -1;
            }
            data += written;
            left -= written;
        }
        return size;
    }

  private:
    int fd_;
    int error_ = 0;
};

// Only the US system gets Letter; the UK's imperial one gets A4 like the metric.
QPageSize localePaper() {
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

}  // namespace

int WriteListingPdf(int fd, const PrintedListing& listing, std::atomic<qint64>& painted,
                    std::atomic<qint64>& pages, const std::stop_token& stop) {
    DescriptorDevice device(fd);
    // The inner block destroys the writer while its device still exists, and before the device's
    // error is read, so a write failing that late counts too.
    int error = 0;
    {
        QPdfWriter writer(&device);
        writer.setTitle(listing.title);
        writer.setCreator(QStringLiteral("Tavrin Utility 2"));
        writer.setPageLayout(QPageLayout(localePaper(), QPageLayout::Portrait,
                                         QMarginsF(kMarginMillimetres, kMarginMillimetres,
                                                   kMarginMillimetres, kMarginMillimetres),
                                         QPageLayout::Millimeter));
        error = PaintListingPages(writer, listing, painted, pages, stop);
    }
    // A failed write outranks the painting's result: with ENOSPC kept here, the caller gets ENOSPC
    // even if the painting returned 0 or ECANCELED.
    return device.error() != 0 ? device.error() : error;
}

int PrintListing(QPrinter& printer, const PrintedListing& listing, std::atomic<qint64>& painted,
                 std::atomic<qint64>& pages, const std::stop_token& stop) {
    // For any other choice than a page range both bounds go as 0, which means the whole listing.
    const bool range = printer.printRange() == QPrinter::PageRange;
    const int error =
        PaintListingPages(printer, listing, painted, pages, stop, range ? printer.fromPage() : 0,
                          range ? printer.toPage() : 0);
    if (error == ECANCELED) printer.abort();
    return error;
}

}  // namespace tavrin
