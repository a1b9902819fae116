/*
 * Turns a few facts about a column into a Column and writes its SQL from them. The factories all
 * go through make, which derives the key from the SQL name and leaves the group unset for
 * columnsOfGroup to fill in. definition then reads the finished facts and appends the default and
 * the boolean check where they apply.
 */
#include "app/data/column.h"

#include "app/data/table_declaration.h"

namespace data {

namespace {

Column make(const QString& sqlName, ColumnKind kind, bool nullable, std::optional<Value> defaultValue = {})
{
    return Column{sqlName, keyOfSqlName(sqlName), kind, nullable, std::move(defaultValue), std::nullopt};
}

QString defaultLiteral(const Value& value)
{
    // A DEFAULT clause takes no bound parameter, so the text is written into the SQL; quotes
    // inside it are doubled to keep the literal closed, so it's becomes 'it''s'.
    if (const auto text = value.text())
        return u'\'' + QString(*text).replace(u'\'', QStringLiteral("''")) + u'\'';
    if (const auto flag = value.boolean())
        return *flag ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

bool fitsKind(const Value& value, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return value.isText();
    case ColumnKind::Integer: return value.isInt();
    case ColumnKind::Boolean: return value.isBool();
    case ColumnKind::DateTime: return value.isDateTime();
    }
    return false;
}

QString keyOfSqlName(const QString& sqlName)
{
    QString key;
    bool upper = false;
    // An underscore is dropped and raises the next character. A run of them acts as one, and one
    // at the end leaves no trace: a__b_ gives aB.
    for (const QChar c : sqlName) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        key += upper ? c.toUpper() : c;
        upper = false;
    }
    return key;
}

QString Column::check() const
{
    if (kind != ColumnKind::Boolean)
        return {};
    return QStringLiteral("CHECK (") + quoteIdentifier(sqlName) + QStringLiteral(" IN (0, 1))");
}

QString Column::definition() const
{
    QString text = quoteIdentifier(sqlName) + u' ';
    text += (kind == ColumnKind::Text || kind == ColumnKind::DateTime) ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
    text += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (defaultValue)
        text += QStringLiteral(" DEFAULT ") + defaultLiteral(*defaultValue);
    // For boolean("deleted") the whole text is "deleted" INTEGER NOT NULL DEFAULT 0 CHECK
    // ("deleted" IN (0, 1)).
    if (kind == ColumnKind::Boolean)
        text += u' ' + check();
    return text;
}

Column optionalText(const QString& sqlName)
{
    return make(sqlName, ColumnKind::Text, true);
}

Column requiredText(const QString& sqlName)
{
    return make(sqlName, ColumnKind::Text, false);
}

Column textWithDefault(const QString& sqlName, const QString& defaultText)
{
    return make(sqlName, ColumnKind::Text, false, Value(defaultText));
}

Column optionalInteger(const QString& sqlName)
{
    return make(sqlName, ColumnKind::Integer, true);
}

Column requiredInteger(const QString& sqlName)
{
    return make(sqlName, ColumnKind::Integer, false);
}

Column integerWithDefault(const QString& sqlName, qint64 defaultNumber)
{
    return make(sqlName, ColumnKind::Integer, false, Value(defaultNumber));
}

Column boolean(const QString& sqlName)
{
    return make(sqlName, ColumnKind::Boolean, false, Value(false));
}

Column optionalDateTime(const QString& sqlName)
{
    return make(sqlName, ColumnKind::DateTime, true);
}

Column requiredDateTime(const QString& sqlName)
{
    return make(sqlName, ColumnKind::DateTime, false);
}

} // namespace data
