#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/field_catalogue.h"
#include "app/util/clock.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace models {

// One of the five kinds of collection item and what code outside the storage layer knows of it:
// names, icon, photos, the ordered field catalogue, CSV match keys, defaults of a new record, the
// title and subtitle of a record, and the record repository over the kind's table.
class ItemKind {
public:
    struct Description {
        QString id;                        // also the item_type of attachments and the kind of links
        QString plural;
        QString singular;
        QString icon;                      // Material Icons glyph name
        bool hasPhotos = true;
        const FieldList* fields = nullptr; // the catalogue, a constant
        std::vector<QStringList> matchKeys; // groups of field keys identifying a record in a CSV row
        data::Record defaults;              // spread over a new record before the user edits it
    };

    explicit ItemKind(Description description);
    virtual ~ItemKind() = default;
    ItemKind(const ItemKind&) = delete;
    ItemKind& operator=(const ItemKind&) = delete;

    const QString& id() const { return d_.id; }
    const QString& plural() const { return d_.plural; }
    const QString& singular() const { return d_.singular; }
    const QString& icon() const { return d_.icon; }
    bool hasPhotos() const { return d_.hasPhotos; }
    const FieldList& fields() const { return *d_.fields; }
    const std::vector<QStringList>& matchKeys() const { return d_.matchKeys; }
    const data::Record& defaults() const { return d_.defaults; }

    // Some field of the catalogue has exactly that key.
    bool hasField(const QString& key) const;
    // The catalogue without item and trust links; the trustName field appended when the kind
    // has a trust link.
    FieldList csvFields() const;
    // The catalogue has lastCleanedDate (firearms and suppressors).
    bool tracksCleaning() const;

    // The kind's title of the record, trimmed; "Untitled " and the singular name when blank.
    virtual QString titleOf(const data::Record& record) const = 0;
    // The kind's subtitle of the record, untrimmed; may be empty.
    virtual QString subtitleOf(const data::Record& record) const = 0;
    // A new record repository over the kind's table, stamping times from the clock.
    virtual data::SyncRepository repo(data::AppDatabase& database, Clock clock = systemClock()) const = 0;

private:
    Description d_;
};

// The item kind over one item table.
class TableItemKind : public ItemKind {
public:
    using TableOf = const data::TableDeclaration& (data::AppDatabase::*)() const;
    using TextOf = QString (*)(const data::Record&);

    TableItemKind(Description description, TableOf table, data::RowReader fromJson, TextOf title, TextOf subtitle);

    // The kind's table of the open database.
    const data::TableDeclaration& table(const data::AppDatabase& database) const;
    // The row class's reader from the record-map form.
    const data::RowReader& fromJson() const { return fromJson_; }

    QString titleOf(const data::Record& record) const override;
    QString subtitleOf(const data::Record& record) const override;
    data::SyncRepository repo(data::AppDatabase& database, Clock clock = systemClock()) const override;

private:
    TableOf table_;
    data::RowReader fromJson_;
    TextOf title_;
    TextOf subtitle_;
};

using KindList = std::vector<const TableItemKind*>;

const TableItemKind& firearmKind();
const TableItemKind& suppressorKind();
const TableItemKind& bowKind();
const TableItemKind& ammoKind();
const TableItemKind& accessoryKind();

// firearm, suppressor, bow, ammo, accessory: the order of every list and walk of kinds.
const KindList& allKinds();
// firearm, suppressor, bow: the kinds an accessory can be linked to.
const KindList& linkTargetKinds();

// The kind with that id; "optic", the retired optics kind, gives the accessory kind. Throws
// StateError for an id of no kind.
const TableItemKind& kindById(const QString& id);

} // namespace models
