/*
 * Looks for another record with the same serial number. serialListed builds one query over the
 * tables of the kinds that have the field, reads the rows in a database job, and leaves the
 * decision to serialAlreadyListed, which compares match keys so that case and spacing do not
 * matter.
 */
#include "app/services/serial_repeats.h"

#include "app/data/statement.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QStringList>

namespace services {

namespace {

const QString kSerialNumber = QStringLiteral("serialNumber");

} // namespace

QString serialMatchKey(const std::optional<QString>& serial)
{
    // Static, so the pattern is built once and not for each row compared. A serial "  AB   12 "
    // becomes "ab 12".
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

bool serialAlreadyListed(const std::optional<QString>& serial, const std::vector<SerialRow>& rows,
                         const std::optional<QString>& leaveOutId)
{
    const QString key = serialMatchKey(serial);
    if (key.isEmpty())
        return false;
    for (const SerialRow& row : rows) {
        // Leaving out the record being edited keeps it from being reported as a repeat of itself.
        if (row.deleted || (leaveOutId && row.id == leaveOutId))
            continue;
        if (serialMatchKey(row.serial) == key)
            return true;
    }
    return false;
}

QCoro::Task<bool> serialListed(data::SharedDatabase database, QString serial, std::optional<QString> leaveOutId)
{
    // A blank serial can never match, so the query is spared.
    if (serialMatchKey(serial).isEmpty())
        co_return false;
    QStringList selects;
    for (const models::TableItemKind* kind : serialKinds()) {
        const data::TableDeclaration& table = kind->table(*database);
        const QString column = data::quoteIdentifier(table.column(kSerialNumber).sqlName);
        // SQL trim strips only spaces, so a serial of tabs still gets through; its key is empty
        // and equals no key searched for.
        selects.append(QStringLiteral("SELECT \"id\", %1 FROM %2 WHERE \"deleted\" = 0 AND trim(%1) <> ''")
                           .arg(column, data::quoteIdentifier(table.sqlName())));
    }
    const QString sql = selects.join(QStringLiteral(" UNION ALL "));
    // Matched where they are read: the serials of tens of thousands of items, each brought to its
    // match key, held up the window at every save when they were matched on its thread.
    QFuture<bool> checking = database->run([sql, serial, leaveOutId](data::Connection& connection) {
        std::vector<SerialRow> rows;
        data::Statement select = connection.prepare(sql);
        // The query has already dropped deleted rows, hence the fixed false.
        while (select.step())
            rows.push_back({false, select.text(0), select.optionalText(1)});
        return serialAlreadyListed(serial, rows, leaveOutId);
    });
    co_return co_await checking;
}

} // namespace services
