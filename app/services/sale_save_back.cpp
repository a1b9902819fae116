/*
 * Turns a finished sale into changes on the sold item. saveSaleToItem reads the item's record in a
 * database job, passes it through withSale, which fills the disposition fields, and saves the
 * result in the same transaction. Only when that job has ended does it store the PDF, and last of
 * all it removes the document of an earlier save. The helpers let a repeated save keep stored
 * values where the new sale has blanks.
 */
#include "app/services/sale_save_back.h"

#include "app/data/repository.h"
#include "app/data/transaction.h"
#include "app/util/errors.h"
#include "app/util/local_noon.h"

#include <QCoroFuture>

namespace services {

namespace {

const QString kDispositionNotes = QStringLiteral("dispositionNotes");

// The stored notes, trimmed, with the note appended unless they already hold it.
QString appendNote(const data::Value& stored, const QString& note)
{
    // The test is for the note as a substring, so saving the same sale twice adds it once, and a
    // note that is part of a longer stored text also counts as present.
    const QString notes = stored.toString().trimmed();
    if (notes.contains(note))
        return notes;
    if (notes.isEmpty())
        return note;
    return notes + u'\n' + note;
}

// Sets the key to the text unless it is blank, which keeps the stored value.
void setUnlessBlank(data::Record& map, const QString& key, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        map.set(key, trimmed);
}

// Number "123" with state "TX" gives "123 (TX)", and a state alone gives "(TX)". Two blanks give
// an empty text, which setUnlessBlank then ignores.
QString idNumberWithState(const models::PartyInfo& buyer)
{
    QStringList parts;
    if (const QString number = buyer.idNumber.trimmed(); !number.isEmpty())
        parts.append(number);
    if (const QString state = buyer.idState.trimmed(); !state.isEmpty())
        parts.append(u'(' + state + u')');
    return parts.join(u' ');
}

// The item's stored record with the sale written into its disposition fields.
data::Record withSale(data::Record map, bool crLicense, const models::TableItemKind& kind,
                      const std::optional<QString>& note, const std::optional<QString>& reason,
                      const models::BillOfSaleData& sale, const Clock& clock)
{
    map.set(QStringLiteral("archived"), true);
    // An item archived before keeps its first archive time, so repeating the save does not move
    // it.
    if (map.value(QStringLiteral("archivedAt")).isNull())
        map.set(QStringLiteral("archivedAt"), clock().toMSecsSinceEpoch());
    const QString reasonText = reason.value_or(QString()).trimmed();
    // Unlike the other texts, a blank reason does not keep the stored one: it becomes "Sold".
    map.set(QStringLiteral("dispositionReason"), reasonText.isEmpty() ? QStringLiteral("Sold") : reasonText);
    if (sale.date.isValid())
        map.set(QStringLiteral("disposedDate"),
                localNoonMilliseconds(sale.date));
    setUnlessBlank(map, QStringLiteral("disposedToName"), sale.buyer.name);
    setUnlessBlank(map, QStringLiteral("disposedToAddress"), sale.buyer.address);
    if (sale.priceCents)
        map.set(QStringLiteral("dispositionPriceCents"), *sale.priceCents);
    const QString noteText = note.value_or(QString()).trimmed();
    if (!noteText.isEmpty() && kind.hasField(kDispositionNotes))
        map.set(kDispositionNotes, appendNote(map.value(kDispositionNotes), noteText));
    setUnlessBlank(map, QStringLiteral("dispositionFfl"), sale.ffl);
    if (crLicense) {
        setUnlessBlank(map, QStringLiteral("disposedToDob"), sale.buyer.dateOfBirth);
        setUnlessBlank(map, QStringLiteral("disposedToIdType"), sale.buyer.idType);
        setUnlessBlank(map, QStringLiteral("disposedToIdNumber"), idNumberWithState(sale.buyer));
    }
    return map;
}

} // namespace

QCoro::Task<QString> saveSaleToItem(bool crLicense, data::SharedDatabase database, data::DocumentRepository documents,
                                    QString fileName, QString itemId, const models::TableItemKind& kind,
                                    std::optional<QString> note, QByteArray pdfBytes, std::optional<QString> reason,
                                    std::optional<QString> earlierDocumentId, models::BillOfSaleData sale, Clock clock)
{
    const data::SyncRepository repo = kind.repo(*database, clock);
    // Read and written in one job, so an edit saved meanwhile is never overwritten by an older copy.
    const models::TableItemKind* kindPointer = &kind;
    // The job captures its inputs by value. The kind is captured as a pointer because [=] would
    // copy the object behind the reference, so the caller must keep the kind alive until this
    // coroutine ends.
    QFuture<void> saving = database->run([=](data::Connection& connection) {
        data::inTransaction(connection, [&] {
            const std::optional<data::Record> stored = repo.getOneOn(connection, itemId);
            if (!stored || data::isDeletedRow(*stored))
                throw StateError("Item not found");
            repo.saveOn(connection, withSale(*stored, crLicense, *kindPointer, note, reason, sale, clock));
        });
    });
    co_await saving;

    // The new copy first: the earlier one goes only once the new one is stored.
    const QString itemType = kind.id();
    const QString extension = QStringLiteral("pdf");
    // This runs outside the record's transaction: if it fails, the sale stays recorded and the
    // earlier document stays attached.
    QCoro::Task<data::ItemDocument> adding =
        documents.addBytes(itemType, itemId, pdfBytes, extension, kBillOfSaleLabel, kDispositionLink, fileName);
    const data::ItemDocument added = co_await adding;

    // The id comparison keeps the document just stored from being removed as its own predecessor.
    if (earlierDocumentId && !earlierDocumentId->isEmpty() && *earlierDocumentId != added.id()) {
        // Removal needs the whole document and only its id is known, so it is looked up among the
        // item's documents. An id no longer listed removes nothing.
        QCoro::Task<data::DocumentList> listing = documents.getFor(itemType, itemId);
        const data::DocumentList current = co_await listing;
        for (const data::ItemDocument& document : current) {
            if (document.id() != *earlierDocumentId)
                continue;
            QCoro::Task<> removing = documents.remove(document);
            co_await removing;
        }
    }
    co_return added.id();
}

} // namespace services
