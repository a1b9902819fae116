/*
 * Keeps what is known about scanned barcodes in one JSON object stored under a single setting.
 * Every change reads the whole object, alters it in memory and writes it all back on the same
 * connection. The functions ending in On do this directly and can join a caller's transaction; the
 * coroutines wrap the work in a database job and await it. Lookups share entryOf and lotIdOf,
 * which treat a missing or wrongly typed part as absent.
 */
#include "app/services/barcode_memory.h"

#include "app/data/settings_repository.h"
#include "app/util/json_text.h"

#include <QCoroFuture>

namespace services {

namespace {

using Json = nlohmann::ordered_json;

const char kLotIdMember[] = "lotId";

// The memory is read and written inside the worker jobs of its callers, which may already hold
// a transaction (a lot merge), so it goes through the settings store's connection-level steps.
std::optional<QString> readMemoryText(data::Connection& connection)
{
    return data::SettingsRepository::readOn(connection, kAmmoBarcodesKey);
}

void writeMemory(data::Connection& connection, const Json& memory, const data::DateTimeValue& now)
{
    data::SettingsRepository::writeOn(connection, kAmmoBarcodesKey, QString::fromStdString(memory.dump()), now.toUtc());
}

Json readMemory(data::Connection& connection)
{
    return jsonObjectOf(readMemoryText(connection));
}

// The entry of the barcode when it is a JSON object.
const Json* entryOf(const Json& memory, const QString& barcode)
{
    const auto it = memory.find(barcode.toStdString());
    if (it == memory.end() || !it->is_object())
        return nullptr;
    return &*it;
}

// Accepts null, so the result of entryOf can be passed straight in.
std::optional<QString> lotIdOf(const Json* entry)
{
    if (!entry)
        return std::nullopt;
    const auto it = entry->find(kLotIdMember);
    if (it == entry->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

void rememberBarcodeOn(data::Connection& connection, const QString& barcode, const BoxScan& scan,
                       const std::optional<QString>& lotId, const data::DateTimeValue& now)
{
    Json memory = readMemory(connection);
    Json entry = scan.toJson();
    // The entry is built afresh from the scan, so without a lot id the member is left out, not
    // stored as null.
    if (lotId)
        entry[kLotIdMember] = lotId->toStdString();
    // Assigning to a known barcode keeps its place in the order; a new one goes to the end.
    memory[barcode.toStdString()] = std::move(entry);
    writeMemory(connection, memory, now);
}

QStringList repointBarcodesOn(data::Connection& connection, const QString& fromId, const QString& toId,
                              const std::optional<QStringList>& onlyKeys, const data::DateTimeValue& now)
{
    const std::optional<QString> text = readMemoryText(connection);
    Json memory = jsonObjectOf(text);
    const std::string from = fromId.toStdString();
    QStringList moved;
    // The entries are references into the parsed memory, so changing a lot id below changes what
    // is written back.
    for (auto& [key, entry] : memory.items()) {
        if (!entry.is_object())
            continue;
        const auto lot = entry.find(kLotIdMember);
        // The type is checked before the text is taken, since get would throw on a lot id that is
        // not a string.
        if (lot == entry.end() || !lot->is_string() || lot->get<std::string>() != from)
            continue;
        const QString barcode = QString::fromStdString(key);
        // An empty list differs from no list: it lets no barcode through, so nothing moves.
        if (onlyKeys && !onlyKeys->contains(barcode))
            continue;
        *lot = toId.toStdString();
        moved.append(barcode);
    }
    if (!moved.isEmpty())
        writeMemory(connection, memory, now);
    return moved;
}

QCoro::Task<> rememberBarcode(data::SharedDatabase database, QString barcode, BoxScan scan,
                              std::optional<QString> lotId, Clock clock)
{
    // The clock is read before the job is handed over, so the stored time is that of the request
    // and not of a later run.
    const data::DateTimeValue now = data::DateTimeValue::utcAt(clock());
    QFuture<void> future = database->run([barcode, scan, lotId, now](data::Connection& connection) {
        rememberBarcodeOn(connection, barcode, scan, lotId, now);
    });
    co_await future;
}

QCoro::Task<std::optional<BoxScan>> recallBarcode(data::SharedDatabase database, QString barcode)
{
    QFuture<std::optional<BoxScan>> future =
        database->run([barcode](data::Connection& connection) -> std::optional<BoxScan> {
            const Json memory = readMemory(connection);
            const Json* entry = entryOf(memory, barcode);
            if (!entry)
                return std::nullopt;
            // The scan is built inside the job because the entry points into the local memory,
            // which ends with it.
            return BoxScan::fromJson(*entry);
        });
    co_return co_await future;
}

QCoro::Task<std::optional<QString>> recallBarcodeLot(data::SharedDatabase database, QString barcode)
{
    QFuture<std::optional<QString>> future = database->run([barcode](data::Connection& connection) {
        const Json memory = readMemory(connection);
        return lotIdOf(entryOf(memory, barcode));
    });
    co_return co_await future;
}

QCoro::Task<bool> rememberScanPasses(data::SharedDatabase database, ScanPasses passes, Clock clock)
{
    // Leaving here comes before any database work, and it makes the dereference of the barcode in
    // the job valid.
    if (!passes.barcode || passes.scan.isEmpty())
        co_return false;
    const data::DateTimeValue now = data::DateTimeValue::utcAt(clock());
    QFuture<void> future = database->run([passes, now](data::Connection& connection) {
        // Reading the old entry and storing the combined one happen in the same job, on one
        // connection.
        const Json memory = readMemory(connection);
        const Json* entry = entryOf(memory, *passes.barcode);
        const BoxScan remembered = entry ? BoxScan::fromJson(*entry) : BoxScan{};
        // A remembered lot "A" stays even when the passes name "B"; "B" is taken only when the
        // entry is missing or has no text lot id.
        const std::optional<QString> lotId = entry && lotIdOf(entry) ? lotIdOf(entry) : passes.lotId;
        // The new scan is the one being filled, so a remembered count of 50 is used only if the
        // passes read no count. The result replaces the entry whole, which is why the lot id must
        // be passed along again.
        rememberBarcodeOn(connection, *passes.barcode, passes.scan.fillFrom(remembered), lotId, now);
    });
    co_await future;
    co_return true;
}

} // namespace services
