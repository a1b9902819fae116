#pragma once

#include "app/data/column.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace data {

// One table, declared once: its SQL name, the groups it carries (in group order) followed by its
// own columns, its primary key and the names of its row and insert-record classes. Everything the
// program does with the table's rows (CREATE TABLE, reading, JSON and column maps, the insert
// check, the upsert, the text form) is derived from this. Declarations are made once and live for
// the life of the process; rows keep a pointer to theirs.
class TableDeclaration {
public:
    struct Names {
        QString sqlName;        // "firearms"
        QString rowClass;       // "Firearm"; opens the row's text form
        QString insertRecord;   // "PhotosCompanion"; empty when the table has none
        QString primaryKey = QStringLiteral("id");
    };

    TableDeclaration(Names names, std::initializer_list<ColumnGroup> groups, std::vector<Column> own);
    TableDeclaration(const TableDeclaration&) = delete;
    TableDeclaration& operator=(const TableDeclaration&) = delete;

    const QString& sqlName() const { return names_.sqlName; }
    const QString& rowClassName() const { return names_.rowClass; }
    const QString& insertRecordName() const { return names_.insertRecord; }
    // The SQL name of the primary key column ("id", "key" for app_settings).
    const QString& primaryKey() const { return names_.primaryKey; }

    // Every column in column order: the groups' columns group by group, then the own columns.
    const std::vector<Column>& columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }

    // The column under a camel-case key or a SQL name; nullptr when the table has none.
    // The position of each column by its key, shared with every record read from the table.
    std::shared_ptr<const QHash<QString, int>> keyPositions() const { return byKey_; }
    const Column* columnByKey(const QString& key) const;
    const Column* columnBySqlName(const QString& sqlName) const;
    // The column under a key; throws ArgumentError when the table has none.
    const Column& column(const QString& key) const;
    // Position of the column in column order, or -1.
    int indexOfKey(const QString& key) const;
    int indexOfSqlName(const QString& sqlName) const;

    const std::vector<ColumnGroup>& groups() const { return groups_; }
    bool hasGroup(ColumnGroup group) const;
    // This table's columns of a group, in group order; empty when it does not carry the group.
    std::vector<const Column*> columnsOf(ColumnGroup group) const;

    // CREATE TABLE IF NOT EXISTS "name" (definitions, PRIMARY KEY ("id")).
    QString createTableSql() const;
    // ALTER TABLE "name" ADD COLUMN definition, for a column of this table.
    QString addColumnSql(const Column& column) const;
    // "name"."column" (or "alias"."column"), the column qualified for generated SQL.
    QString qualified(const QString& key, const QString& alias = {}) const;

private:
    Names names_;
    std::vector<ColumnGroup> groups_;
    std::vector<Column> columns_;
    std::shared_ptr<QHash<QString, int>> byKey_ = std::make_shared<QHash<QString, int>>();
    QHash<QString, int> bySqlName_;
};

// An identifier in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace data
