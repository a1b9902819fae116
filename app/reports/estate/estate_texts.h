/*
 * Holds fixed wording as constants that can be included from several places; being inline, each is
 * one object across the whole program. The texts make statements about what the report and packet
 * contain, so a change in that behaviour calls for a change here.
 */
#pragma once

#include <QString>

// Texts the estate report and the estate page share word for word.
namespace reports::estate {

// The summary prints this as one paragraph under its own heading. The sentence on linked items
// matches the item sheet, which lists their titles and nothing more.
inline const QString kEstateAnnexText = QStringLiteral(
    "Estate Annex: each listed item has a full sheet of the saved details. Pictures and readable PDF pages are placed "
    "after that item. Word and other files are not opened or converted. The stored file is included unchanged in the "
    "estate packet. Blank fields are left off. Linked items are named once, and their details are not copied onto this "
    "item.");

// Follows the annex text in the summary. It names what is not printed, so check a new field
// against this list before adding it to the sheets or tables.
inline const QString kEstateScopeText = QStringLiteral(
    "This is not a legal provision. No will clauses were added. The app stores Heir and Alternate heir, plus heir "
    "contact and transfer notes. It does not store a separate beneficiary record or attorney instructions. A blank "
    "Registered to means Individual and is not repeated on every item. Cleaning reminder settings, database ids, file "
    "storage names, PINs, encryption keys, and tester settings are not printed. Pictures saved in the app had camera "
    "details removed when they were added. PDF and Word files in the packet are the stored originals and may still "
    "contain their own details.");

// The packet's description, shown before it is made and on the packet page.
inline const QString kEstatePacketText = QStringLiteral(
    "The estate packet is one ZIP file. It contains the Estate Report, with pictures and readable PDF pages after each "
    "item, and the original files. It includes full serial numbers and heir details, and it is not encrypted. The app "
    "does not upload it. Files already in your collection are not changed, opened, or replaced. Pictures saved in the "
    "app had camera details removed when they were added. PDF and Word files are the stored originals and may still "
    "contain their own details. The ZIP packet will also include separate copies of all attached images and documents "
    "for the selected items. This ZIP is not encrypted\u2014store and share it securely.");

} // namespace reports::estate
