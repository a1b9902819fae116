#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/models/party_info.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace models {

// One item of a sale of several items.
struct SaleLine {
    const models::ItemKind* kind = nullptr;
    data::Record row;                   // already masked when the user asked for masking
    std::optional<qint64> priceCents;   // the item's own price, only with per-item prices
    data::RecordList accessories;       // sold with the item and listed under it
};

// Everything a bill of sale and the save-back of the sale to the items need.
struct BillOfSaleData {
    const models::ItemKind* kind = nullptr; // kind of the (first) item
    data::Record row;                       // record of the (first) item
    std::vector<SaleLine> lines;            // the items of a sale of several; empty for one item
    bool perItemPrices = false;
    PartyInfo seller;
    PartyInfo buyer;
    QDateTime date;                         // date of sale, local
    QString location;
    std::optional<qint64> priceCents;       // one item's price or the total; none with per-item prices
    QString paymentMethod;
    QString alsoIncluded;
    QString otherTerms;
    bool witness = false;
    bool notary = false;
    QString ffl;                            // the dealer through whom the transfer was made
    bool agreement = false;
    QString agreementText;
};

} // namespace models
