/*
 * Builds the fixed field list of each of five item kinds and hands the lists out by reference. A
 * field is one FieldSpec, holding its key and label and, where needed, its type, options, section
 * and a condition or label function that takes the record. The first call that needs a field
 * constructs the single Catalogues object, which initialises the specs and then fills the lists
 * with pointers to them. Those pointers reach into that one object, so it must stay in place. Some
 * conditions compare record values with option texts, so the two must change together.
 */
#include "app/models/field_catalogue.h"

#include "app/models/record_helpers.h"

namespace models {

namespace {

using T = FieldType;
using S = FieldSection;

// Conditions and labels that only the catalogue uses.

bool hasNonOriginal(const data::Record& record)
{
    // Compares with a boolean Value, so the note on which parts are not original applies only
    // while the box is stored as true.
    return record.value(QStringLiteral("nonOriginalParts")) == data::Value(true);
}

// Condition of the refinishedBy field: who did the work is asked only of a record whose refinished
// value is true.
bool isRefinished(const data::Record& record)
{
    return record.value(QStringLiteral("refinished")) == data::Value(true);
}

// Condition of conditionOther. The comparison is on the exact text "Other", and T::condition takes
// no list from Options, so renaming that choice means changing this text as well.
bool isOtherCondition(const data::Record& record)
{
    return record.value(QStringLiteral("condition")) == data::Value(QStringLiteral("Other"));
}

bool isSlugLot(const data::Record& record)
{
    // Both tests must hold: a lot that has "Slug" as its load type but is not a shotgun lot gets
    // false, and slugType then does not apply to it.
    return isShotgunLot(record) && record.value(QStringLiteral("shotLoadType")) == data::Value(QStringLiteral("Slug"));
}

bool isShaftLot(const data::Record& record)
{
    const data::Value lotType = record.value(QStringLiteral("lotType"));
    // Arrows and bolts share the shaft fields. Both texts must stay equal to the entries in
    // Options::lotType, or the shaft fields stop applying to that lot type.
    return lotType == data::Value(QStringLiteral("Arrows")) || lotType == data::Value(QStringLiteral("Crossbow bolts"));
}

// Condition of headType and cuttingDiameter. "Field points" lots match neither this nor
// isShaftLot, so they get none of the shaft or broadhead fields.
bool isBroadheadLot(const data::Record& record)
{
    return record.value(QStringLiteral("lotType")) == data::Value(QStringLiteral("Broadheads"));
}

// Shotgun lots have their own load fields, so the general load applies to them only when it
// already holds text, which keeps that text visible. A shotgun lot with "Buckshot" gives true and
// one with a blank load gives false; another cartridge lot gives true even when blank; an arrow
// lot gives false whatever its load holds.
bool showsCartridgeLoad(const data::Record& record)
{
    if (!isCartridgeLot(record))
        return false;
    // From here on the lot is a cartridge lot, so this return covers those that are not for
    // shotguns.
    if (!isShotgunLot(record))
        return true;
    // The optional has to be tested before it is dereferenced, because the value may have no text.
    // Trimming makes a load of spaces count as blank.
    const std::optional<QString> load = record.value(QStringLiteral("load")).text();
    return load && !load->trimmed().isEmpty();
}

// A function of its own because appliesWhen takes a function address and cannot negate one. As the
// exact opposite of isCartridgeLot it makes ammoCaliber and ammoModel exclude each other: one of
// the two applies to any lot.
bool isNotCartridge(const data::Record& record)
{
    return !isCartridgeLot(record);
}

// Puts the lot's own unit in the label: where ammoUnit gives "arrows", the result is "Quantity on
// hand (arrows)". The optional return type is shared by the label functions; this one always
// returns a label.
std::optional<QString> quantityLabel(const data::Record& record)
{
    return QStringLiteral("Quantity on hand (") + ammoUnit(record) + QLatin1Char(')');
}

// Uses the same unit as quantityLabel, so the threshold and the quantity it is compared with read
// alike on one lot.
std::optional<QString> lowStockLabel(const data::Record& record)
{
    return QStringLiteral("Low-stock alert at (") + ammoUnit(record) + QLatin1Char(')');
}

// One grain key serves two meanings, so the label has to tell them apart: cartridge lots get
// "Grain", arrows, bolts, broadheads and field points get the point or head weight.
std::optional<QString> grainLabel(const data::Record& record)
{
    return isCartridgeLot(record) ? QStringLiteral("Grain") : QStringLiteral("Point / head weight (gr)");
}

// Gives the same text for any record. The parameter is there only to fit the labelFn signature,
// and the field keeps its shorter fixed label "Favorite" beside it.
std::optional<QString> favoriteLabel(const data::Record&)
{
    return QStringLiteral("Mark as favorite");
}

// The option lists, named by the field that carries them, entries in menu order.
struct Options {
    // The entries are more than menu texts: for lotType and shotLoadType the conditions above
    // compare the record's value with them, so rewording one also affects records that hold the
    // old text.
    QStringList firearmType{"Pistol", "Revolver", "Rifle", "AR-Style", "Shotgun", "Short-barreled rifle (SBR)",
                            "Short-barreled shotgun (SBS)", "Machine gun", "Muzzleloader", "Other"};
    // Individual ownership has no entry here; the registeredTo field supplies "Individual" as its
    // label for no choice.
    QStringList registeredTo{"Trust", "Corporation"};
    QStringList nfaFormType{"Form 1", "Form 4", "Form 5", "Form 3", "Other"};
    QStringList nfaFilingMethod{"eForm", "Paper"};
    QStringList nfaStatus{"Not submitted", "Pending", "Approved", "Denied", "Withdrawn"};
    QStringList acquisitionMethod{"Purchase - private", "Purchase - dealer", "Gift", "Inheritance", "Trade",
                                  "Built (PMF)"};
    QStringList refinishedBy{"Factory", "Gunsmith", "Unknown"};
    QStringList gradingStandard{"NRA Modern", "NRA Antique"};
    QStringList dispositionReason{"Sold", "Traded", "Gifted", "Stolen", "Lost", "Destroyed", "Transferred to heir"};
    QStringList bowType{"Compound", "Recurve", "Longbow", "Crossbow"};
    QStringList handedness{"Right", "Left", "Ambidextrous"};
    // "Cartridge" is left out because the lotType field uses it as the label for no choice.
    // isShaftLot tests the first two entries and isBroadheadLot the third, so rename them in both
    // places.
    QStringList lotType{"Arrows", "Crossbow bolts", "Broadheads", "Field points"};
    // This list serves the ammunition caliber field and is also returned by caliberOptions(), so a
    // change reaches the callers of that function too.
    QStringList caliber{".22 LR", ".22 WMR", ".17 HMR", ".25 ACP", ".32 ACP", ".380 ACP", "9mm", "9mm Luger",
                        ".38 Special", ".357 Magnum", ".357 SIG", "10mm", ".40 S&W", ".44 Magnum", ".45 ACP",
                        ".45 Colt", "5.7x28mm", ".223 Rem", "5.56 NATO", ".300 Blackout", "6.5 Creedmoor",
                        "6.5 Grendel", "7.62x39mm", ".308 Win", "7.62 NATO", ".30-06 Springfield", ".30-30 Win",
                        ".270 Win", "7mm Rem Mag", ".300 Win Mag", ".338 Lapua", ".50 BMG", "12 gauge", "20 gauge",
                        "410 bore", "28 gauge"};
    QStringList brand{"Federal", "Hornady", "Winchester", "Remington", "CCI", "Speer", "PMC", "Fiocchi",
                      "Sellier & Bellot", "Aguila", "Blazer", "Magtech", "Norma", "Lapua", "Barnes", "Nosler",
                      "Black Hills", "Underwood", "American Eagle", "Wolf", "Tula", "Prvi Partizan", "Handload"};
    QStringList load{"FMJ", "JHP", "TMJ", "Match", "Soft point", "Hollow point", "Ballistic tip", "Subsonic",
                     "Frangible", "Buckshot", "Birdshot", "Slug", "Tracer", "Lead round nose", "Wadcutter"};
    QStringList shellLength{"2 3/4\"", "3\"", "3 1/2\""};
    // "Slug" must match the text in isSlugLot. The "Slug" entry of load belongs to another key and
    // does not make slugType apply.
    QStringList shotLoadType{"Shot (birdshot/buckshot)", "Slug"};
    QStringList slugType{"Rifled (Foster)", "Sabot"};
    QStringList shotSize{"#9", "#8", "#7.5", "#6", "#4", "#2", "BB", "00 Buck", "000 Buck", "#4 Buck"};
    QStringList material{"Carbon", "Aluminum", "Carbon/aluminum", "Wood"};
    QStringList headType{"Fixed", "Mechanical", "Hybrid"};
    QStringList muzzleVelocityUnit{"fps", "m/s"};
    QStringList casingType{"Aluminum", "Brass", "Steel", "Plastic"};
    QStringList category{"Optic", "Magazine", "Holster", "Light", "Laser", "Sling", "Case / Safe", "Mount / Rings",
                         "Stock / Grip", "Bipod", "Cleaning", "Ear / Eye protection", "Other"};
    // One entry is enough: the other state is no choice at all, which the linkStatus field labels
    // "With item".
    QStringList linkStatus{"Stored separately"};
};

// The lists are built on the first call, once even with concurrent callers, and live until the
// program exits, so the returned reference can be kept.
const Options& options()
{
    static const Options lists;
    return lists;
}

// The hint constants are read when Catalogues is first built. A static initialiser in another
// source file should therefore not ask for the catalogue, since it could run before these are set.
const QString kSerialsHint = QStringLiteral("One per line (frame, slide, barrel...)");
const QString kYearHint = QStringLiteral("e.g. 2019");
const QString kCleaningHint = QStringLiteral("Blank = default from Settings, 0 = no reminders");

// Every field constant, each declared once. Blocks shared by several kinds come first, then the
// main fields of the kinds.
struct Catalogues {
    // Must stay the first member. Members are initialised in the order of their declaration, and
    // the specs below read their option lists through this reference.
    const Options& o = options();

    // Block NFA (firearms and suppressors).
    FieldSpec registeredTo{.key = "registeredTo", .label = "Registered to", .type = T::choice,
                           .options = o.registeredTo, .section = S::nfa, .noneLabel = QStringLiteral("Individual")};
    // Links to the trust by id. The trust's name has a separate spec, trustName, at the end of
    // this struct, which is kept out of the form.
    FieldSpec trustId{.key = "trustId", .label = "Trust", .type = T::trustLink, .section = S::nfa,
                      .appliesWhen = &isTrustOwned};
    // Counterpart of trustId for the other registeredTo option: each of the two fields has its own
    // ownership condition, and neither is marked required.
    FieldSpec nfaOwnerName{.key = "nfaOwnerName", .label = "Corporation / business name", .section = S::nfa,
                           .appliesWhen = &isCorporationOwned};
    FieldSpec nfaFormType{.key = "nfaFormType", .label = "NFA form", .type = T::choice, .options = o.nfaFormType,
                          .section = S::nfa};
    FieldSpec nfaFilingMethod{.key = "nfaFilingMethod", .label = "Filed by", .type = T::choice,
                              .options = o.nfaFilingMethod, .section = S::nfa};
    FieldSpec nfaStatus{.key = "nfaStatus", .label = "NFA status", .type = T::choice, .options = o.nfaStatus,
                        .section = S::nfa};
    FieldSpec nfaSubmittedDate{.key = "nfaSubmittedDate", .label = "Date submitted", .type = T::date,
                               .section = S::nfa};
    FieldSpec nfaApprovedDate{.key = "nfaApprovedDate", .label = "Date approved", .type = T::date, .section = S::nfa};
    FieldSpec taxStampNumber{.key = "taxStampNumber", .label = "ATF Control #", .masked = true, .section = S::nfa};
    // Both the control number above and this serial are masked, as are the item's serial numbers;
    // a new field holding such an identifier needs the flag set explicitly.
    FieldSpec taxStampSerial{.key = "taxStampSerial", .label = "Tax stamp serial (paper stamps)", .masked = true,
                             .section = S::nfa};
    FieldSpec nfaNotes{.key = "nfaNotes", .label = "NFA notes", .type = T::multiline, .section = S::nfa};

    // Block Acquisition.
    FieldSpec purchasePlace{.key = "purchasePlace", .label = "Acquired from (name)",
                            .hint = QStringLiteral("Person or business"), .section = S::acquisition};
    FieldSpec acquiredFromAddress{.key = "acquiredFromAddress", .label = "Acquired from (address)",
                                  .type = T::multiline, .section = S::acquisition};
    FieldSpec acquisitionMethod{.key = "acquisitionMethod", .label = "Acquisition method", .type = T::choiceOrOther,
                                .options = o.acquisitionMethod, .section = S::acquisition};
    FieldSpec purchaseDate{.key = "purchaseDate", .label = "Date acquired", .type = T::date, .section = S::acquisition};
    FieldSpec purchasePriceCents{.key = "purchasePriceCents", .label = "Purchase price", .type = T::money,
                                 .section = S::acquisition};
    // The four source and transferring FFL fields are only in the full acquisition block, so
    // firearms and suppressors have them while bows and accessories do not.
    FieldSpec sourceFflName{.key = "sourceFflName", .label = "Source FFL name",
                            .hint = QStringLiteral("If bought from a dealer"), .section = S::acquisition};
    FieldSpec sourceFflNumber{.key = "sourceFflNumber", .label = "Source FFL license #", .section = S::acquisition};
    FieldSpec transferFflName{.key = "transferFflName", .label = "Transferring FFL name",
                              .hint = QStringLiteral("Dealer who handled the transfer, if any"),
                              .section = S::acquisition};
    FieldSpec transferFflNumber{.key = "transferFflNumber", .label = "Transferring FFL license #",
                                .section = S::acquisition};
    FieldSpec importer{.key = "importer", .label = "Importer", .section = S::acquisition};
    FieldSpec countryOfManufacture{.key = "countryOfManufacture", .label = "Country of manufacture",
                                   .section = S::acquisition};

    // Block Condition.
    FieldSpec condition{.key = "condition", .label = "Condition", .type = T::condition, .section = S::condition};
    // Belongs right after condition in the lists, because it applies only once condition is
    // "Other".
    FieldSpec conditionOther{.key = "conditionOther", .label = "Condition (other)", .section = S::condition,
                             .appliesWhen = &isOtherCondition};
    // The upper bound is part of the spec as .max; the hint only tells the user the range and
    // limits nothing by itself.
    FieldSpec finishPercent{.key = "finishPercent", .label = "Original finish %", .type = T::integer,
                            .hint = QStringLiteral("0-100"), .section = S::condition, .max = 100};
    FieldSpec originalBox{.key = "originalBox", .label = "Original box", .type = T::boolean, .section = S::condition};
    FieldSpec originalPapers{.key = "originalPapers", .label = "Original papers / manual", .type = T::boolean,
                             .section = S::condition};
    FieldSpec refinished{.key = "refinished", .label = "Refinished / restored", .type = T::boolean,
                         .section = S::condition};
    FieldSpec refinishedBy{.key = "refinishedBy", .label = "Refinished by", .type = T::choice,
                           .options = o.refinishedBy, .section = S::condition, .appliesWhen = &isRefinished};
    FieldSpec nonOriginalParts{.key = "nonOriginalParts", .label = "Non-original parts", .type = T::boolean,
                               .section = S::condition};
    FieldSpec nonOriginalPartsNote{.key = "nonOriginalPartsNote", .label = "Non-original parts (which)",
                                   .section = S::condition, .appliesWhen = &hasNonOriginal};
    // Not part of the shared condition lists. The constructor adds it separately for the kinds
    // that get the full blocks.
    FieldSpec boreCondition{.key = "boreCondition", .label = "Bore condition", .section = S::condition};
    FieldSpec gradingStandard{.key = "gradingStandard", .label = "Grading standard", .type = T::choiceOrOther,
                              .options = o.gradingStandard, .section = S::condition};
    FieldSpec gradedDate{.key = "gradedDate", .label = "Date graded", .type = T::date, .section = S::condition};
    FieldSpec conditionNotes{.key = "conditionNotes", .label = "Condition notes", .type = T::multiline,
                             .section = S::condition};

    // Block Value.
    FieldSpec marketValueCents{.key = "marketValueCents", .label = "Market value", .type = T::money,
                               .hint = QStringLiteral("What it is worth, not what you paid"), .section = S::value};
    FieldSpec marketValueAsOf{.key = "marketValueAsOf", .label = "Value as of", .type = T::date, .section = S::value};
    FieldSpec marketValueSource{.key = "marketValueSource", .label = "Value source",
                                .hint = QStringLiteral("e.g. 123TEST listing, dealer quote"), .section = S::value};

    // Block Storage.
    FieldSpec storageLocation{.key = "storageLocation", .label = "Storage location",
                              .hint = QStringLiteral("e.g. Safe 1, top shelf"), .section = S::storage};

    // Block Heir.
    FieldSpec heirName{.key = "heirName", .label = "Heir", .hint = QStringLiteral("Who should receive this item"),
                       .section = S::heir};
    FieldSpec heirRelationship{.key = "heirRelationship", .label = "Relationship",
                               .hint = QStringLiteral("e.g. Son, Niece, Friend"), .section = S::heir};
    FieldSpec heirContact{.key = "heirContact", .label = "Heir contact", .hint = QStringLiteral("Phone, email or address"),
                          .section = S::heir};
    FieldSpec alternateHeir{.key = "alternateHeir", .label = "Alternate heir",
                            .hint = QStringLiteral("If the heir cannot receive it"), .section = S::heir};
    FieldSpec transferNotes{.key = "transferNotes", .label = "Transfer notes", .type = T::multiline,
                            .hint = QStringLiteral("e.g. Needs a transfer through an FFL; tax stamp is in the safe"),
                            .section = S::heir};

    // Block Disposition.
    FieldSpec dispositionReason{.key = "dispositionReason", .label = "Reason", .type = T::choiceOrOther,
                                .options = o.dispositionReason, .section = S::disposition};
    FieldSpec disposedDate{.key = "disposedDate", .label = "Date disposed", .type = T::date, .section = S::disposition};
    FieldSpec disposedToName{.key = "disposedToName", .label = "Transferee name", .section = S::disposition};
    FieldSpec disposedToAddress{.key = "disposedToAddress", .label = "Transferee address", .type = T::multiline,
                                .section = S::disposition};
    // Has no type set, so it takes the default of FieldSpec and not T::date. The personal flag
    // marks the three fields that describe the transferee's identity: birth date, ID type and ID
    // number.
    FieldSpec disposedToDob{.key = "disposedToDob", .label = "Transferee date of birth", .section = S::disposition,
                            .personal = true};
    FieldSpec disposedToIdType{.key = "disposedToIdType", .label = "Transferee ID type", .section = S::disposition,
                               .personal = true};
    // Carries two independent flags, masked and personal; the birth date and ID type are personal
    // without being masked.
    FieldSpec disposedToIdNumber{.key = "disposedToIdNumber", .label = "Transferee ID number", .masked = true,
                                 .section = S::disposition, .personal = true};
    FieldSpec disposedToFflName{.key = "disposedToFflName", .label = "Transferee FFL name", .section = S::disposition};
    FieldSpec disposedToFflNumber{.key = "disposedToFflNumber", .label = "Transferee FFL license #",
                                  .section = S::disposition};
    FieldSpec dispositionPriceCents{.key = "dispositionPriceCents", .label = "Sale price", .type = T::money,
                                    .section = S::disposition};
    // The dealer the transfer went through, as opposed to disposedToFflName, which names a
    // transferee who holds a license. One disposal can have both.
    FieldSpec dispositionFfl{.key = "dispositionFfl", .label = "FFL used for the transfer", .section = S::disposition};
    FieldSpec form4473Ref{.key = "form4473Ref", .label = "Form 4473 reference", .section = S::disposition};
    FieldSpec dispositionNotes{.key = "dispositionNotes", .label = "Disposition notes", .type = T::multiline,
                               .section = S::disposition};

    // Block Police: every field applies only to a lost or stolen item.
    FieldSpec policeReportNumber{.key = "policeReportNumber", .label = "Police report number",
                                 .section = S::disposition, .appliesWhen = &isLostOrStolen};
    FieldSpec policeDepartment{.key = "policeDepartment", .label = "Department", .section = S::disposition,
                               .appliesWhen = &isLostOrStolen};
    FieldSpec policeAddress{.key = "policeAddress", .label = "Address, or city and state", .section = S::disposition,
                            .appliesWhen = &isLostOrStolen};
    FieldSpec policePhone{.key = "policePhone", .label = "Phone", .section = S::disposition,
                          .appliesWhen = &isLostOrStolen};
    FieldSpec policeOfficer{.key = "policeOfficer", .label = "Officer or contact", .section = S::disposition,
                            .appliesWhen = &isLostOrStolen};
    FieldSpec policeReportedDate{.key = "policeReportedDate", .label = "Date reported", .type = T::date,
                                 .section = S::disposition, .appliesWhen = &isLostOrStolen};
    FieldSpec atfNotifiedDate{.key = "atfNotifiedDate", .label = "ATF notified (optional)", .type = T::date,
                              .section = S::disposition, .appliesWhen = &isLostOrStolen};

    // Block Archive: set by the archive actions, never by the form.
    FieldSpec archived{.key = "archived", .label = "Archived", .type = T::boolean, .inForm = false};
    // Like archived, it names no section and so falls into the default one, although it ends each
    // list after the disposition fields.
    FieldSpec archivedAt{.key = "archivedAt", .label = "Archived on", .type = T::date, .inForm = false};

    // Main fields shared by several kinds.
    FieldSpec requiredMake{.key = "make", .label = "Make", .required = true};
    // Make and model each have a required and an optional spec under the same key. Firearms,
    // suppressors and bows list the required ones, accessories the optional ones; ammunition has a
    // brand in place of make and its own model spec.
    FieldSpec requiredModel{.key = "model", .label = "Model", .required = true};
    FieldSpec serialNumber{.key = "serialNumber", .label = "Serial number", .masked = true};
    // Holds several numbers in one text, one per line, next to the single serialNumber. It is
    // masked as well, since its content is of the same sort.
    FieldSpec extraSerials{.key = "extraSerials", .label = "Additional serial numbers", .type = T::multiline,
                           .hint = kSerialsHint, .masked = true};
    FieldSpec manufactureYear{.key = "manufactureYear", .label = "Manufacture year", .type = T::year,
                              .hint = kYearHint};
    FieldSpec curioRelic{.key = "curioRelic", .label = "Curio & Relic eligible", .type = T::boolean};
    FieldSpec roundCount{.key = "roundCount", .label = "Round count", .type = T::integer};
    FieldSpec lastUsedDate{.key = "lastUsedDate", .label = "Last used", .type = T::date};
    FieldSpec lastCleanedDate{.key = "lastCleanedDate", .label = "Last cleaned", .type = T::date};
    // According to its hint, blank and 0 mean different things: blank takes the default from
    // Settings, 0 turns reminders off. Code that reads this key must not turn a blank into 0.
    FieldSpec cleaningIntervalDays{.key = "cleaningIntervalDays", .label = "Clean every (days)", .type = T::integer,
                                   .hint = kCleaningHint};
    FieldSpec notes{.key = "notes", .label = "Notes", .type = T::multiline};

    // Firearm.
    FieldSpec firearmCaliber{.key = "caliber", .label = "Caliber",
                             .hint = QStringLiteral("e.g. 9mm, .223 Rem (optional for archery)")};
    FieldSpec firearmType{.key = "firearmType", .label = "Type", .type = T::choice, .options = o.firearmType};
    FieldSpec antique{.key = "antique", .label = "Antique (made 1898 or earlier, or ATF antique)", .type = T::boolean};

    // Suppressor.
    FieldSpec suppressorType{.key = "suppressorType", .label = "Suppressor type",
                             .hint = QStringLiteral("e.g. Rimfire, Pistol, Rifle, Shotgun")};
    // Shares the key "caliber" with the firearm and ammunition specs, which differ in hint, type
    // and condition. A key therefore identifies a spec only within the list of one kind.
    FieldSpec suppressorCaliber{.key = "caliber", .label = "Caliber", .hint = QStringLiteral("e.g. .30 cal, 9mm")};

    // Bow.
    FieldSpec bowType{.key = "bowType", .label = "Bow type", .type = T::choiceOrOther, .required = true,
                      .options = o.bowType};
    FieldSpec handedness{.key = "handedness", .label = "Handedness", .type = T::choice, .options = o.handedness};
    // Kept free of the integer type because a range such as 50-60 is a valid entry; likewise the
    // draw length may have a fraction such as 28.5.
    FieldSpec drawWeight{.key = "drawWeight", .label = "Draw weight (lbs)", .hint = QStringLiteral("e.g. 60 or 50-60")};
    FieldSpec drawLength{.key = "drawLength", .label = "Draw length (in)", .hint = QStringLiteral("e.g. 28.5")};
    FieldSpec bowLength{.key = "bowLength", .label = "Length (in)", .hint = QStringLiteral("Axle-to-axle or overall")};
    FieldSpec ratedSpeedFps{.key = "ratedSpeedFps", .label = "Rated speed (fps, IBO/ATA)", .type = T::integer};
    FieldSpec stringReplacedDate{.key = "stringReplacedDate", .label = "String last replaced", .type = T::date};

    // Ammunition lot.
    FieldSpec lotType{.key = "lotType", .label = "Lot type", .type = T::choice, .options = o.lotType,
                      .noneLabel = QStringLiteral("Cartridge")};
    // Required, but with a condition: for arrows, bolts, broadheads or field points the field does
    // not apply, so a check for required fields has to look at appliesWhen first.
    FieldSpec ammoCaliber{.key = "caliber", .label = "Caliber", .type = T::choiceOrOther, .required = true,
                          .options = o.caliber, .appliesWhen = &isCartridgeLot};
    FieldSpec brand{.key = "brand", .label = "Brand", .type = T::choiceOrOther, .required = true, .options = o.brand};
    // Takes the place of the caliber for lots that are not cartridges, and is not required there.
    FieldSpec ammoModel{.key = "model", .label = "Model", .appliesWhen = &isNotCartridge};
    // On a shotgun lot with no load text this does not apply; shotLoadType, shotSize and
    // shotWeightOz describe such a lot.
    FieldSpec load{.key = "load", .label = "Type / load", .type = T::choiceOrOther, .options = o.load,
                   .appliesWhen = &showsCartridgeLoad};
    FieldSpec shellLength{.key = "shellLength", .label = "Shell length (chamber)", .type = T::choiceOrOther,
                          .options = o.shellLength, .appliesWhen = &isShotgunLot};
    FieldSpec shotLoadType{.key = "shotLoadType", .label = "Load type", .type = T::choiceOrOther,
                           .options = o.shotLoadType, .appliesWhen = &isShotgunLot};
    // Depends on two other fields: the lot must be for a shotgun and its shotLoadType must be
    // "Slug". Changing either one can make it stop applying.
    FieldSpec slugType{.key = "slugType", .label = "Slug type", .type = T::choiceOrOther, .options = o.slugType,
                       .appliesWhen = &isSlugLot};
    FieldSpec shotSize{.key = "shotSize", .label = "Shot size", .type = T::choiceOrOther, .options = o.shotSize,
                       .appliesWhen = &isShotgunLot};
    FieldSpec shotWeightOz{.key = "shotWeightOz", .label = "Shot weight (oz)", .hint = QStringLiteral("e.g. 1 1/8"),
                           .appliesWhen = &isShotgunLot};
    // The five fields from here to fletching share the condition isShaftLot.
    FieldSpec material{.key = "material", .label = "Material", .type = T::choiceOrOther, .options = o.material,
                       .appliesWhen = &isShaftLot};
    FieldSpec spine{.key = "spine", .label = "Spine", .hint = QStringLiteral("e.g. 340"), .appliesWhen = &isShaftLot};
    FieldSpec arrowLength{.key = "arrowLength", .label = "Length", .hint = QStringLiteral("e.g. 28.5 in"),
                          .appliesWhen = &isShaftLot};
    FieldSpec nockType{.key = "nockType", .label = "Nock type", .appliesWhen = &isShaftLot};
    FieldSpec fletching{.key = "fletching", .label = "Fletching", .hint = QStringLiteral("e.g. 3 x 2\" vanes"),
                        .appliesWhen = &isShaftLot};
    FieldSpec headType{.key = "headType", .label = "Head type", .type = T::choice, .options = o.headType,
                       .appliesWhen = &isBroadheadLot};
    FieldSpec cuttingDiameter{.key = "cuttingDiameter", .label = "Cutting diameter",
                              .hint = QStringLiteral("e.g. 1 3/16 in"), .appliesWhen = &isBroadheadLot};
    // Has no condition, so it applies to any lot type; only its label changes, through grainLabel.
    FieldSpec grain{.key = "grain", .label = "Grain", .type = T::integer, .hint = QStringLiteral("e.g. 38"),
                    .labelFn = &grainLabel};
    FieldSpec muzzleVelocity{.key = "muzzleVelocity", .label = "Muzzle velocity", .type = T::integer,
                             .hint = QStringLiteral("e.g. 1200")};
    // The number and its unit are stored under separate keys, so a velocity of 1200 says nothing
    // until this field is read with it. No choice is labelled "fps".
    FieldSpec muzzleVelocityUnit{.key = "muzzleVelocityUnit", .label = "Velocity unit", .type = T::choice,
                                 .options = o.muzzleVelocityUnit, .noneLabel = QStringLiteral("fps")};
    FieldSpec casingType{.key = "casingType", .label = "Casing type", .type = T::choiceOrOther,
                         .options = o.casingType};
    FieldSpec lotNumber{.key = "lotNumber", .label = "Lot number"};
    // The fixed label says rounds, while quantityLabel names the unit of the given lot.
    // Accessories use the same key with a spec that is not required.
    FieldSpec ammoQuantity{.key = "quantity", .label = "Quantity on hand (rounds)", .type = T::integer,
                           .required = true, .labelFn = &quantityLabel};
    FieldSpec packaging{.key = "packaging", .label = "Packaging",
                        .hint = QStringLiteral("e.g. 1/2 box, 1 bucket, ammo can")};
    FieldSpec lowStockThreshold{.key = "lowStockThreshold", .label = "Low-stock alert at (rounds)", .type = T::integer,
                                .labelFn = &lowStockLabel};
    FieldSpec favorite{.key = "favorite", .label = "Favorite", .type = T::boolean, .labelFn = &favoriteLabel};

    // Accessory.
    FieldSpec name{.key = "name", .label = "Name", .required = true, .hint = QStringLiteral("e.g. Red dot, Weapon light")};
    FieldSpec category{.key = "category", .label = "Type", .type = T::choice, .options = o.category};
    FieldSpec optionalMake{.key = "make", .label = "Make"};
    FieldSpec optionalModel{.key = "model", .label = "Model"};
    // A separate spec for the key "serialNumber" whose label tells the user it may stay blank. It
    // is masked like the other one.
    FieldSpec accessorySerialNumber{.key = "serialNumber", .label = "Serial number (optional)", .masked = true};
    FieldSpec accessoryQuantity{.key = "quantity", .label = "Quantity on hand", .type = T::integer,
                                .hint = QStringLiteral("e.g. 4 magazines")};
    FieldSpec linkedItemId{.key = "linkedItemId", .label = "Linked to", .type = T::itemLink,
                           .hint = QStringLiteral("The firearm, suppressor or bow it goes with")};
    // The link fields form a chain: linkStatus applies once the accessory is linked, and
    // linkLocation once it is stored separately from its item.
    FieldSpec linkStatus{.key = "linkStatus", .label = "Kept", .type = T::choice, .options = o.linkStatus,
                         .appliesWhen = &isLinked, .noneLabel = QStringLiteral("With item")};
    FieldSpec linkLocation{.key = "linkLocation", .label = "Stored at", .hint = QStringLiteral("e.g. Safe, top shelf"),
                           .appliesWhen = &isStoredSeparately};

    // The CSV-only trust name.
    FieldSpec trustName{.key = "trustName", .label = "Trust", .section = S::nfa, .inForm = false};

    // The lists hold addresses of the members above and own nothing. A copy of this struct would
    // have lists that point into the source object, so the struct is meant to exist once, inside
    // catalogues().
    FieldList firearm, suppressor, bow, ammo, accessory;

    // The body runs after the specs are initialised. The block lists are temporary helpers: their
    // pointers are copied into the kind lists, in the order in which the fields are to appear. A
    // new spec reaches a kind only when it is added to one of these lists.
    Catalogues()
    {
        const FieldList nfa{&registeredTo,     &trustId,         &nfaOwnerName,   &nfaFormType,
                            &nfaFilingMethod,  &nfaStatus,       &nfaSubmittedDate, &nfaApprovedDate,
                            &taxStampNumber,   &taxStampSerial,  &nfaNotes};
        const FieldList acquisitionFull{&purchasePlace,   &acquiredFromAddress, &acquisitionMethod, &purchaseDate,
                                        &purchasePriceCents, &sourceFflName,    &sourceFflNumber,   &transferFflName,
                                        &transferFflNumber, &importer,           &countryOfManufacture};
        // The full acquisition list without the four FFL fields: 7 entries instead of 11. The rest
        // must be kept in the same order in both.
        const FieldList acquisitionShort{&purchasePlace, &acquiredFromAddress, &acquisitionMethod, &purchaseDate,
                                         &purchasePriceCents, &importer, &countryOfManufacture};
        // The condition block is cut in two here so that boreCondition can go between the halves
        // for the full kinds and be left out for the others.
        const FieldList conditionHead{&condition,      &conditionOther,   &finishPercent,
                                      &originalBox,    &originalPapers,   &refinished,
                                      &refinishedBy,   &nonOriginalParts, &nonOriginalPartsNote};
        const FieldList conditionTail{&gradingStandard, &gradedDate, &conditionNotes};
        // Three blocks in one list of nine fields, because each kind takes all of them, in this
        // order.
        const FieldList valueStorageHeir{&marketValueCents, &marketValueAsOf, &marketValueSource, &storageLocation,
                                         &heirName,         &heirRelationship, &heirContact,     &alternateHeir,
                                         &transferNotes};
        const FieldList dispositionFull{&dispositionReason, &disposedDate,        &disposedToName,
                                        &disposedToAddress, &disposedToDob,       &disposedToIdType,
                                        &disposedToIdNumber, &disposedToFflName,  &disposedToFflNumber,
                                        &dispositionPriceCents, &dispositionFfl,  &form4473Ref,
                                        &dispositionNotes};
        // The middle of three sizes. The full list has 13 fields, this one drops the ID, FFL and
        // form fields, and ammunition keeps just reason, date and notes.
        const FieldList dispositionSix{&dispositionReason, &disposedDate,          &disposedToName,
                                       &disposedToAddress, &dispositionPriceCents, &dispositionNotes};
        const FieldList dispositionThree{&dispositionReason, &disposedDate, &dispositionNotes};
        // Ends each of the five lists, so any kind can record a loss or theft and be archived.
        const FieldList policeArchive{&policeReportNumber, &policeDepartment,   &policeAddress, &policePhone,
                                      &policeOfficer,      &policeReportedDate, &atfNotifiedDate, &archived,
                                      &archivedAt};

        // Both arguments must be different lists, because inserting a vector's own range into
        // itself is undefined. A braced list of addresses also works as the second argument: it
        // becomes a temporary FieldList.
        const auto append = [](FieldList& to, const FieldList& from) { to.insert(to.end(), from.begin(), from.end()); };
        // Acquisition, condition, value, storage, heir, disposition, police and archive.
        const auto appendBlocks = [&](FieldList& to, bool full) {
            // With full set the blocks add 11 + 9 + 1 + 3 + 9 + 13 + 9 = 55 fields, otherwise 7 +
            // 9 + 3 + 9 + 6 + 9 = 43.
            append(to, full ? acquisitionFull : acquisitionShort);
            append(to, conditionHead);
            // The bore field has to be pushed between the two halves, so that it comes after the
            // note on non-original parts and before the grading standard.
            if (full)
                to.push_back(&boreCondition);
            append(to, conditionTail);
            append(to, valueStorageHeir);
            append(to, full ? dispositionFull : dispositionSix);
            append(to, policeArchive);
        };

        // Assignment starts the list, so it has to come before the appends. The firearm list ends
        // up with 9 + 11 + 5 + 55 = 80 fields.
        firearm = {&requiredMake, &requiredModel, &serialNumber, &extraSerials, &firearmCaliber,
                   &firearmType,  &manufactureYear, &antique,    &curioRelic};
        // The NFA block sits between main fields, so the section goes from the default to nfa and
        // back. Code that groups by section cannot rely on each section being one unbroken run.
        append(firearm, nfa);
        append(firearm, {&roundCount, &lastUsedDate, &lastCleanedDate, &cleaningIntervalDays, &notes});
        appendBlocks(firearm, true);

        // Differs from the firearm list in having suppressorType and its own caliber hint, and in
        // lacking firearmType, antique and lastUsedDate: 8 + 11 + 4 + 55 = 78 fields.
        suppressor = {&requiredMake,       &requiredModel,  &suppressorType, &serialNumber,
                      &extraSerials,       &suppressorCaliber, &manufactureYear, &curioRelic};
        append(suppressor, nfa);
        append(suppressor, {&roundCount, &lastCleanedDate, &cleaningIntervalDays, &notes});
        appendBlocks(suppressor, true);

        // Bows take no NFA block and the short blocks: 14 main fields + 43 = 57. There is no
        // cleaning field; the string date takes that place.
        bow = {&requiredMake, &requiredModel, &bowType,       &serialNumber,    &extraSerials,
               &handedness,   &drawWeight,    &drawLength,    &bowLength,       &ratedSpeedFps,
               &manufactureYear, &lastUsedDate, &stringReplacedDate, &notes};
        appendBlocks(bow, false);

        // The order puts lotType first, because the fields after it depend on it through their
        // conditions. Fields for all lot types stand in this one list, and the conditions pick
        // those that fit a record.
        ammo = {&lotType,   &ammoCaliber, &brand,       &ammoModel,       &load,          &shellLength,
                &shotLoadType, &slugType, &shotSize,    &shotWeightOz,    &material,      &spine,
                &arrowLength, &nockType,  &fletching,   &headType,        &cuttingDiameter, &grain,
                &muzzleVelocity, &muzzleVelocityUnit, &casingType, &lotNumber, &ammoQuantity, &packaging,
                &lowStockThreshold, &favorite, &notes};
        // The blocks are added one by one because appendBlocks would bring in acquisition and
        // condition, which lots do not have. In total 27 + 9 + 3 + 9 = 48 fields.
        append(ammo, valueStorageHeir);
        append(ammo, dispositionThree);
        append(ammo, policeArchive);

        // Uses the optional make and model and the accessory's own serial and quantity specs. With
        // the short blocks this gives 11 + 43 = 54 fields.
        accessory = {&name,          &category,      &optionalMake, &optionalModel, &accessorySerialNumber,
                     &accessoryQuantity, &linkedItemId, &linkStatus, &linkLocation, &manufactureYear, &notes};
        appendBlocks(accessory, false);
    }
};

// Builds the one instance on the first call and keeps it until exit. Because its construction
// calls options(), the option lists are finished earlier and destroyed later than the catalogue
// that refers to them.
const Catalogues& catalogues()
{
    static const Catalogues all;
    return all;
}

} // namespace

// Like the other list functions below, returns the same list on each call, so the reference and
// the FieldSpec pointers in it stay valid for the rest of the run and can be compared by address.
const FieldList& firearmFields()
{
    return catalogues().firearm;
}

const FieldList& suppressorFields()
{
    return catalogues().suppressor;
}

const FieldList& bowFields()
{
    return catalogues().bow;
}

const FieldList& ammoFields()
{
    return catalogues().ammo;
}

const FieldList& accessoryFields()
{
    return catalogues().accessory;
}

// This spec is in none of the five lists, so findField cannot find it there and code that writes
// the trust name has to ask for it here.
const FieldSpec& trustNameField()
{
    return catalogues().trustName;
}

// Needs only the option lists and does not cause the field catalogue to be built.
const QStringList& caliberOptions()
{
    return options().caliber;
}

// Searches from the front and returns the first match, comparing the key with its exact case. Pass
// the list of the record's own kind: "caliber" in ammoFields() gives a required choice limited to
// cartridge lots, in firearmFields() an optional field without options. The result points to the
// spec itself, not to a copy.
const FieldSpec* findField(const FieldList& fields, const QString& key)
{
    for (const FieldSpec* field : fields)
        if (field->key == key)
            return field;
    // An unknown key is an expected case, for example "trustId" in bowFields(), so callers must
    // test for null before using the result.
    return nullptr;
}

} // namespace models
