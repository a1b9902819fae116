#include "app/services/serial_repeats.h"

#include "app/data/repository.h"

#include <QRegularExpression>

namespace services {

namespace {

const QString kSerialNumber = QStringLiteral("serialNumber");

} // namespace

QString serialMatchKey(const std::optional<QString>& serial)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return serial.value_or(QString()).trimmed().replace(whiteSpace, QStringLiteral(" ")).toLower();
}

models::KindList serialKinds()
{
    models::KindList kinds;
    for (const models::TableItemKind* kind : models::allKinds()) {
        if (kind->hasField(kSerialNumber))
            kinds.push_back(kind);
    }
    return kinds;
}

std::vector<SerialRow> serialRows(const data::RecordList& records)
{
    std::vector<SerialRow> rows;
    for (const data::Record& record : records) {
        if (!record.contains(kSerialNumber))
            continue;
        rows.push_back({data::isDeletedRow(record),
                        record.value(QStringLiteral("id")).text(), record.value(kSerialNumber).text()});
    }
    return rows;
}

bool serialAlreadyListed(const std::optional<QString>& serial, const std::vector<SerialRow>& rows,
                         const std::optional<QString>& leaveOutId)
{
    const QString key = serialMatchKey(serial);
    if (key.isEmpty())
        return false;
    for (const SerialRow& row : rows) {
        if (row.deleted || (leaveOutId && row.id == leaveOutId))
            continue;
        if (serialMatchKey(row.serial) == key)
            return true;
    }
    return false;
}

} // namespace services
