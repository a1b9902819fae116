#pragma once

#include "app/models/item_kind.h"
#include "app/models/nfa_status.h"
#include "app/models/bill_of_sale_data.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The bill of sale of a private sale of one item or several sold together.
namespace reports {

// The federal firearms agency's site, named in the NFA notice of suppressors and short-barrelled
// long guns.
inline const QString kFirearmsAgencySite = QStringLiteral("https://www.atf.gov");

// firearm, suppressor, bow, accessory: the kinds a bill of sale may list.
const models::KindList& billOfSaleKinds();

// The firearm and suppressor kinds: a sale of one of them is a firearm sale.
bool isGcaFirearm(const models::ItemKind& kind);
// The strongest NFA status of the lines: the first machine gun ends the walk.
models::NfaStatus saleNfaStatus(const std::vector<models::SaleLine>& lines);
// The NFA notice of the status; empty for none.
QString saleNfaNotice(models::NfaStatus status);

// The price of the sale: the one price, or with per-item prices the sum of those given (none when
// no line has one). Throws std::overflow_error when the sum does not fit a 64-bit whole number.
std::optional<qint64> saleTotalCents(const models::BillOfSaleData& data);

// The labelled lines describing one item of a sale of one.
std::vector<std::pair<QString, QString>> itemLines(const models::ItemKind& kind, const data::Record& row);
// "-  Scope (Acme), S/N 123, qty 2": one accessory sold with an item.
QString accessorySaleLine(const data::Record& accessory);
// The terms' singular wording made plural, phrase by phrase.
QString termsForSeveralItems(QString text);

// The document: sale, parties, items, terms, for a firearm sale the buyer's residency and
// certification, the agreement, signatures and notary block, and the footer on every page.
std::shared_ptr<const layout::Document> billOfSaleDocument(const models::BillOfSaleData& data, const QDateTime& now);
// The document as PDF bytes, written on a worker thread.
QCoro::Task<QByteArray> buildBillOfSale(models::BillOfSaleData data, std::shared_ptr<const layout::PdfFonts> fonts,
                                        QDateTime now);

} // namespace reports
