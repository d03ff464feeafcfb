#include "window/commands/SaveFormats.h"

#include <QCoreApplication>

namespace tavrin {
namespace {

struct FormatRow {
    SaveFormat format;
    const char* name;  // source text, context "SaveDialog"
    QStringList extensions;
};

const std::vector<FormatRow>& formatRows() {
    static const std::vector<FormatRow> rows{
        {SaveFormat::kText,
         QT_TRANSLATE_NOOP("SaveDialog", "Text, TAB-separated"),
         {QStringLiteral("txt"), QStringLiteral("tsv")}},
        {SaveFormat::kCsv,
         QT_TRANSLATE_NOOP("SaveDialog", "CSV, comma-separated"),
         {QStringLiteral("csv")}},
        {SaveFormat::kJsonLines,
         QT_TRANSLATE_NOOP("SaveDialog", "JSON Lines"),
         {QStringLiteral("jsonl"), QStringLiteral("ndjson")}},
        {SaveFormat::kHtml,
         QT_TRANSLATE_NOOP("SaveDialog", "HTML table"),
         {QStringLiteral("html"), QStringLiteral("htm")}},
        {SaveFormat::kPdf,
         QT_TRANSLATE_NOOP("SaveDialog", "PDF document"),
         {QStringLiteral("pdf")}},
    };
    return rows;
}

const FormatRow& rowOf(SaveFormat format) {
    for (const FormatRow& row : formatRows()) {
        if (row.format == format) return row;
    }
    return formatRows().front();
}

// The extension of the last name of `path` without its dot; empty when it has
// none (a name's leading dot starts no extension).
QString extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1) return {};
    return path.mid(dot + 1);
}

}  // namespace

bool AskForFormat(SaveFormat format, ListingRequest& request) {
    switch (format) {
        case SaveFormat::kText:
            request.format = OutputFormat::kTsv;
            request.nulSeparated = false;
            return true;
        case SaveFormat::kCsv:
            request.format = OutputFormat::kCsv;
            return true;
        case SaveFormat::kJsonLines:
            request.format = OutputFormat::kJson;
            return true;
        case SaveFormat::kHtml:
            request.format = OutputFormat::kHtml;
            return true;
        case SaveFormat::kPdf:
            return false;
    }
    return false;
}

bool ListerMakes(SaveFormat format) {
    // Every record format the lister writes; the PDF is printed pages.
    return format != SaveFormat::kPdf;
}

std::vector<SaveFormat> SavedListingFormats() {
    std::vector<SaveFormat> offered;
    for (const FormatRow& row : formatRows()) {
        if (ListerMakes(row.format)) offered.push_back(row.format);
    }
    return offered;
}

QString SaveFormatCaption(SaveFormat format) {
    const FormatRow& row = rowOf(format);
    QStringList patterns;
    for (const QString& extension : row.extensions) patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("SaveDialog", row.name),
                                         patterns.join(QLatin1Char(' ')));
}

QStringList SaveFormatExtensions(SaveFormat format) { return rowOf(format).extensions; }

std::optional<SaveFormat> FormatOfName(const QString& name,
                                       const std::vector<SaveFormat>& offered) {
    const QString extension = extensionOf(name);
    if (extension.isEmpty()) return std::nullopt;
    for (SaveFormat format : offered) {
        if (SaveFormatExtensions(format).contains(extension, Qt::CaseInsensitive)) return format;
    }
    return std::nullopt;
}

QString NameForFormat(const QString& name, SaveFormat format,
                      const std::vector<SaveFormat>& offered) {
    if (name.isEmpty()) return name;
    const QString wanted = SaveFormatExtensions(format).front();
    const QString extension = extensionOf(name);
    if (extension.isEmpty()) {
        return name.endsWith(QLatin1Char('.')) ? name + wanted : name + QLatin1Char('.') + wanted;
    }
    const std::optional<SaveFormat> named = FormatOfName(name, offered);
    if (!named || *named == format) return name;
    return name.left(name.size() - extension.size()) + wanted;
}

QString SuggestedSaveName(const QString& folder, SaveFormat format) {
    QString base = folder.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
    const QString stem =
        base.isEmpty()
            ? QCoreApplication::translate("SaveDialog", "Folder listing")
            : QCoreApplication::translate("SaveDialog", "%1 listing",
                                          "a file name: the listed folder's name, then listing")
                  .arg(base);
    return stem + QLatin1Char('.') + SaveFormatExtensions(format).front();
}

}  // namespace tavrin
