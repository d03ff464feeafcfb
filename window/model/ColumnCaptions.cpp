#include "window/model/ColumnCaptions.h"

#include <QCoreApplication>

namespace tavrin {

const char* ColumnCaption(Column column) {
    switch (column) {
        case Column::kName:
            return QT_TRANSLATE_NOOP("ListingColumns", "Name");
        case Column::kPath:
            return QT_TRANSLATE_NOOP("ListingColumns", "Full Path");
        case Column::kSize:
            return QT_TRANSLATE_NOOP("ListingColumns", "Size");
        case Column::kModified:
            return QT_TRANSLATE_NOOP("ListingColumns", "Modified");
        case Column::kCreated:
            return QT_TRANSLATE_NOOP("ListingColumns", "Created");
        case Column::kAccessed:
            return QT_TRANSLATE_NOOP("ListingColumns", "Accessed");
        case Column::kExtension:
            return QT_TRANSLATE_NOOP("ListingColumns", "Extension");
        case Column::kType:
            return QT_TRANSLATE_NOOP("ListingColumns", "Type");
        case Column::kPermissions:
            return QT_TRANSLATE_NOOP("ListingColumns", "Permissions");
        case Column::kOwner:
            return QT_TRANSLATE_NOOP("ListingColumns", "Owner");
        case Column::kGroup:
            return QT_TRANSLATE_NOOP("ListingColumns", "Group");
        case Column::kTarget:
            return QT_TRANSLATE_NOOP("ListingColumns", "Target");
        case Column::kItems:
            return QT_TRANSLATE_NOOP("ListingColumns", "Items");
        case Column::kTotalItems:
            return QT_TRANSLATE_NOOP("ListingColumns", "Total Items");
    }
    return "";
}

QString ColumnTitle(Column column) {
    return QCoreApplication::translate("ListingColumns", ColumnCaption(column));
}

}  // namespace tavrin
