/*
 * Checks how records become list rows and how those rows are counted, searched, sorted and grouped
 * into tabs, without a screen or a database. Records go through makeListRow and then either stay a
 * plain vector, tested row by row with matchesFilter, or become a section, searched as a whole
 * with visiblePlaces. The section search yields places, positions in the section's order, which
 * idsAt turns into ids to compare. The search tests hold the two paths against each other and
 * against a plain string search, so a change to one kind of matching has to be made in the other
 * as well.
 */
#include "app/ui/screens/item_list/item_list_rows.h"

#include "app/models/field_definition.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using data::Record;
using ui::ListFilter;
using ui::ListRow;

// The list's rows of whole records, made as the list makes them.
std::vector<ListRow> rowsOf(const models::ItemKind& kind, const data::RecordList& records)
{
    std::vector<ListRow> rows;
    for (const Record& record : records)
        rows.push_back(models::makeListRow(kind, record));
    return rows;
}

// The refs are the addresses of the vector's elements, in the same order. The vector must outlive
// them and must not grow meanwhile, which is why callers keep their rows in a named variable
// rather than pass a temporary.
ui::ListRowRefs refsTo(const std::vector<ListRow>& rows)
{
    ui::ListRowRefs refs;
    for (const ListRow& row : rows)
        refs.push_back(&row);
    return refs;
}

// The section of all the records, made as the list makes it, with the rows in the given order.
ui::SectionRowsPtr sectionOf(const models::TableItemKind& kind, const data::RecordList& records)
{
    std::vector<models::ListRowPtr> rows;
    // The rows are not sorted here, so a record's index in the list is its place in the section,
    // counted from 0. Tests that write places out by hand depend on this.
    for (const Record& record : records)
        rows.push_back(std::make_shared<const ListRow>(models::makeListRow(kind, record)));
    // Only the kind is set: a type or a caliber would narrow the section to part of the records.
    models::HomeSection all;
    all.kindId = kind.id();
    return ui::sectionRows(kind, all, models::ListRows(std::move(rows)));
}

// The ids come in the order of the places, so comparing the lists checks the order of the rows as
// well as which ones were kept.
QStringList idsAt(const ui::SectionRows& section, const ui::RowPlaces& places)
{
    QStringList ids;
    for (const ListRow* row : ui::rowsAt(section, places))
        ids << row->id;
    return ids;
}

TEST(ItemListRows, countTextNamesOneItemInTheSingularAndOthersInThePlural)
{
    // Zero takes the plural. The plural is a word of its own for each kind rather than the
    // singular with an s: ammo becomes ammunition and bow becomes archery.
    const struct {
        const models::TableItemKind* kind;
        int count;
        const char* expected;
    } cases[] = {
        {&models::firearmKind(), 1, "1 firearm deleted"},    {&models::firearmKind(), 3, "3 firearms deleted"},
        {&models::ammoKind(), 1, "1 ammo deleted"},          {&models::ammoKind(), 3, "3 ammunition deleted"},
        {&models::bowKind(), 1, "1 bow deleted"},            {&models::bowKind(), 3, "3 archery deleted"},
        {&models::firearmKind(), 0, "0 firearms deleted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::countText(*c.kind, c.count, QStringLiteral("deleted")), QString::fromUtf8(c.expected)) << c.expected;
    // Trimmed because only the count and the noun matter here, not whether a blank is left where
    // the missing action would stand.
    EXPECT_EQ(ui::countText(models::firearmKind(), 2, QString()).trimmed(), QStringLiteral("2 firearms"));
    EXPECT_EQ(ui::countText(models::firearmKind(), 20274, QStringLiteral("marked cleaned")),
              QStringLiteral("20,274 firearms marked cleaned"));
}

TEST(ItemListRows, theFiltersKeepExactlyTheRowsTheyName)
{
    const QMap<QString, QString> trustNames{{QStringLiteral("t1"), QStringLiteral("Family Heritage Trust")}};
    // Record d belongs to a trust whose id has no entry in trustNames: the filter for any trust
    // must still keep it, since ownership is read from the record and not from the names. Record a
    // has no registration at all and must count as individual, as the corporation's c does.
    const data::RecordList records{
        Record{{"id", "a"}, {"make", "Colt"}, {"model", "Python"}, {"purchasePriceCents", qint64(125050)},
               {"purchaseDate", qint64(1700000000000)}, {"storageLocation", "  Safe A "}},
        Record{{"id", "b"}, {"make", "Smith"}, {"model", "Model 29"}, {"registeredTo", "Trust"}, {"trustId", "t1"},
               {"originalBox", true}, {"storageLocation", "safe a"}},
        Record{{"id", "c"}, {"make", "Glock"}, {"model", "19"}, {"registeredTo", "Corporation"}},
        Record{{"id", "d"}, {"make", "Ruger"}, {"model", "Mk IV"}, {"registeredTo", "Trust"}, {"trustId", "gone"}},
    };
    const std::vector<ListRow> rows = rowsOf(models::firearmKind(), records);
    // A row must pass the location, the trust and every word. In the last case "safe a" lets a and
    // b through, then the individual filter drops b, which a trust owns, and a remains. An empty
    // location, trust or query filters nothing.
    const struct {
        const char* name;
        QString location;
        QString trust;
        QString query;
        QStringList ids;
    } cases[] = {
        {"no filter", {}, {}, {}, {"a", "b", "c", "d"}},
        {"blank query", {}, {}, QStringLiteral("   "), {"a", "b", "c", "d"}},
        {"two words in two fields, any case", {}, {}, QStringLiteral("  colt   PYTH "), {"a"}},
        {"two words, one missing", {}, {}, QStringLiteral("colt glock"), {}},
        {"money as whole cents", {}, {}, QStringLiteral("125050"), {"a"}},
        {"money with a decimal point", {}, {}, QStringLiteral("1250.50"), {}},
        {"dates as milliseconds", {}, {}, QStringLiteral("1700000000000"), {"a"}},
        {"true as a word", {}, {}, QStringLiteral("true"), {"b"}},
        {"a trust's name", {}, {}, QStringLiteral("heritage"), {"b"}},
        {"location by case and blanks", QStringLiteral("SAFE A"), {}, {}, {"a", "b"}},
        {"any trust", {}, ui::kAnyTrustFilter, {}, {"b", "d"}},
        {"individual keeps corporation and unregistered", {}, ui::kIndividualTrustFilter, {}, {"a", "c"}},
        {"one trust", {}, QStringLiteral("t1"), {}, {"b"}},
        {"location and trust together", QStringLiteral("safe a"), ui::kIndividualTrustFilter, {}, {"a"}},
    };
    for (const auto& c : cases) {
        // The names are lower-cased beforehand so that "heritage" is found in "Family Heritage
        // Trust"; the filter looks them up by the trust's id.
        const ListFilter filter{c.location, c.trust, ListFilter::wordsOf(c.query), ListFilter::lowerCaseNames(trustNames)};
        QStringList kept;
        for (const ListRow& row : rows)
            if (ui::matchesFilter(row, filter))
                kept << row.id;
        EXPECT_EQ(kept, c.ids) << c.name;
    }
}

// The list searches byte copies of the texts; it keeps exactly the rows that a search of the
// joined field texts themselves, lower-cased, keeps: for text in any script, for words that hit
// only part of a character, and for each word looked for in a trust's name as well.
TEST(ItemListRows, theSearchKeepsWhatSearchingTheTextsThemselvesKeeps)
{
    const QMap<QString, QString> trustNames{{QStringLiteral("t1"), QStringLiteral("Fürstenberg Ølstrøm Trust")}};
    // The texts mix characters of one to four UTF-8 bytes, letters whose lower case has another
    // length, a tab inside a text and a trust id without a name, the places where a byte search
    // could part from a search of the text.
    const data::RecordList records{
        Record{{"id", "1"}, {"make", "Škoda"}, {"model", "Straße 9"}, {"notes", "Ærø, İzmir"}},
        Record{{"id", "2"}, {"make", "ΣΊΣΥΦΟΣ"}, {"model", "日本 17"}, {"registeredTo", "Trust"}, {"trustId", "t1"}},
        Record{{"id", "3"}, {"make", "Colt"}, {"model", "Python"}, {"purchasePriceCents", qint64(125050)},
               {"notes", QString::fromUtf8("emoji \xF0\x9F\x94\xAB and a tab\tafter")}},
        Record{{"id", "4"}, {"make", "ÅSA"}, {"model", "K"}, {"originalBox", true}, {"registeredTo", "Trust"}, {"trustId", "gone"}},
    };
    const ui::SectionRowsPtr section = sectionOf(models::firearmKind(), records);
    const QHash<QString, QString> names = ListFilter::lowerCaseNames(trustNames);
    // The search as it reads: every word in the row's joined, lower-cased text or its trust's name.
    const auto straightforward = [&](const Record& record, const QStringList& words) {
        // Values are searched as QVariant writes them: a true flag gives "true", a price of 125050
        // cents gives "125050", and a field the record lacks gives an empty piece.
        QStringList pieces;
        for (const models::FieldSpec* field : models::firearmKind().fields())
            pieces << record.value(field->key).toString();
        // The blank between the pieces keeps a word from matching across two fields, since the
        // words themselves were split at blanks and contain none.
        const QString text = pieces.join(u' ').toLower();
        const QString trust = models::isTrustOwned(record) ? names.value(record.value("trustId").toString()) : QString();
        // Each word may be found in either place, but all must be found for the same record:
        // "fürsten colt" keeps nothing, as record 2 has only the first word and record 3 only the
        // second. With no words all_of is true, so blank queries keep every record.
        return std::all_of(words.begin(), words.end(), [&](const QString& word) {
            return text.contains(word) || (!trust.isEmpty() && trust.contains(word));
        });
    };
    // Near misses matter as much as hits: "sse" must not find "straße", nor "asa" find "åsa".
    const char* queries[] = {"škoda", "ŠKODA straße", "sse", "ærø", "İzmir", "i̇zmir", "σίσυφος", "日本", "本 17", "ølstrøm",
                             "fürsten colt", "🔫", "\xF0\x9F", "trust", "true", "125050", "a", "å", "asa", "tab after",
                             "z", "", "   "};
    for (const char* query : queries) {
        const QStringList words = ListFilter::wordsOf(QString::fromUtf8(query));
        QStringList expected;
        for (const Record& record : records)
            if (straightforward(record, words))
                expected << record.value("id").toString();
        // The expected ids are computed from the same words, so a new query can be added above
        // without working out its result by hand.
        EXPECT_EQ(idsAt(*section, ui::visiblePlaces(*section, ListFilter{{}, {}, words, names})), expected) << query;
    }
}

TEST(ItemListRows, rowsSortByTitleAndLotsCartridgesFirst)
{
    const auto order = [](const models::ItemKind& kind, const data::RecordList& records) {
        std::vector<models::ListRowPtr> rows;
        for (const Record& record : records)
            rows.push_back(std::make_shared<const ListRow>(models::makeListRow(kind, record)));
        models::sortListRows(kind, rows);
        QStringList ids;
        for (const models::ListRowPtr& row : rows)
            ids << row->id;
        return ids;
    };
    // With only a make given, the titles sort as Beretta, colt, walther, hence 2, 3, 1.
    EXPECT_EQ(order(models::firearmKind(), {Record{{"id", "1"}, {"make", "walther"}}, Record{{"id", "2"}, {"make", "Beretta"}},
                                            Record{{"id", "3"}, {"make", "colt"}}}),
              (QStringList{"2", "3", "1"}));
    // By brand alone Aardvark would come before Zeta; the lot of arrows still goes last. The lot
    // without a lotType counts as cartridges.
    EXPECT_EQ(order(models::ammoKind(), {Record{{"id", "arrows"}, {"lotType", "Arrows"}, {"brand", "Aardvark"}},
                                         Record{{"id", "nine"}, {"caliber", "9mm"}, {"brand", "Zeta"}}}),
              (QStringList{"nine", "arrows"}));
}

TEST(ItemListRows, visibleRowsKeepTheirOrder)
{
    const ui::SectionRowsPtr section = sectionOf(models::firearmKind(), {Record{{"id", "1"}, {"make", "Zeta"}},
                                                                         Record{{"id", "2"}, {"make", "Acme"}},
                                                                         Record{{"id", "3"}, {"make", "Zenith"}}});
    const ListFilter z{{}, {}, ListFilter::wordsOf(QStringLiteral("z"))};
    EXPECT_EQ(idsAt(*section, ui::visiblePlaces(*section, z)), (QStringList{"1", "3"}));
    // Only places 2 and 1 are searched, which are Zenith and Acme. Acme has no z, and Zeta at
    // place 0 matches but was not offered, so only id 3 is left.
    EXPECT_EQ(idsAt(*section, ui::visiblePlaces(*section, {2, 1}, z)), (QStringList{"3"})) << "of the places given";
}

// A query narrowed by a character or a word is looked for again only in the rows the shorter
// query kept, and only for its new words: it keeps what the query over the whole section keeps,
// with trusts' names, locations and trust filters.
TEST(ItemListRows, aNarrowedSearchKeepsWhatTheWholeSearchKeeps)
{
    const QMap<QString, QString> trustNames{{QStringLiteral("t1"), QStringLiteral("Heritage Trust")},
                                            {QStringLiteral("t2"), QStringLiteral("Ridge Estate")}};
    // "heritage" is found by a different route in each of three records: the trust's name in 2,
    // the make in 4 and the notes in 5. So "colt", which keeps 1, 2 and 5, narrowed to "colt
    // heritage" must keep 2 and 5, and with the individual filter only 5.
    const ui::SectionRowsPtr section = sectionOf(
        models::firearmKind(),
        {Record{{"id", "1"}, {"make", "Colt"}, {"model", "Python"}, {"storageLocation", "Safe A"}},
         Record{{"id", "2"}, {"make", "Colt"}, {"model", "Anaconda"}, {"registeredTo", "Trust"}, {"trustId", "t1"}},
         Record{{"id", "3"}, {"make", "Ruger"}, {"model", "Mk IV"}, {"registeredTo", "Trust"}, {"trustId", "t2"},
                {"storageLocation", "safe a"}},
         Record{{"id", "4"}, {"make", "Heritage"}, {"model", "Rough Rider"}, {"storageLocation", "Closet"}},
         Record{{"id", "5"}, {"make", "Colt"}, {"model", "Ridge Runner"}, {"notes", "heritage piece"}}});
    const auto filter = [&](const char* query, QString location = {}, QString trust = {}) {
        return ListFilter{std::move(location), std::move(trust), ListFilter::wordsOf(QString::fromUtf8(query)),
                          ListFilter::lowerCaseNames(trustNames)};
    };
    const struct {
        const char* name;
        ListFilter shorter;
        ListFilter longer;
    } cases[] = {
        {"a character typed", filter("col"), filter("colt")},
        {"a word added", filter("colt"), filter("colt python")},
        {"a word found in a trust's name only", filter("colt"), filter("colt heritage")},
        {"a word found in a trust's name or the text", filter("r"), filter("r heritage")},
        {"a word typed before the others", filter("colt"), filter("ridge colt")},
        {"the same word twice", filter("colt"), filter("colt colt")},
        {"from nothing", filter(""), filter("ridge")},
        {"with a location", filter("", QStringLiteral("Safe A")), filter("trust", QStringLiteral("SAFE A"))},
        {"with a trust filter", filter("r", {}, ui::kAnyTrustFilter), filter("r estate", {}, ui::kAnyTrustFilter)},
        {"individual only", filter("colt", {}, ui::kIndividualTrustFilter), filter("colt heritage", {}, ui::kIndividualTrustFilter)},
        {"one trust", filter("", QStringLiteral("safe a"), QStringLiteral("t2")), filter("mk", QStringLiteral("safe a"), QStringLiteral("t2"))},
    };
    for (const auto& c : cases) {
        // This is the condition for searching only the kept rows: if the longer filter could pass
        // a row that the shorter one dropped, that row would be lost. The test stops here when it
        // does not hold.
        ASSERT_TRUE(ui::narrows(c.longer, c.shorter)) << c.name;
        const ui::RowPlaces kept = ui::visiblePlaces(*section, c.shorter);
        const ui::RowPlaces whole = ui::visiblePlaces(*section, c.longer);
        // The shorter filter is passed along with its places because it tells which words those
        // rows are already known to contain.
        EXPECT_EQ(idsAt(*section, ui::visiblePlaces(*section, kept, c.longer, &c.shorter)), idsAt(*section, whole)) << c.name;
        // A third result, made row by row without visiblePlaces, catches a mistake that the
        // narrowed and the whole search might share.
        QStringList oneByOne;
        for (const models::ListRowPtr& row : section->held)
            if (ui::matchesFilter(*row, c.longer))
                oneByOne << row->id;
        EXPECT_EQ(idsAt(*section, whole), oneByOne) << c.name;
    }
}

TEST(ItemListRows, aFilterNarrowsAnotherOnlyWhenEveryRowItPassesPassesTheOther)
{
    const auto filter = [](const char* query, QString location = {}, QString trust = {}) {
        return ListFilter{std::move(location), std::move(trust), ListFilter::wordsOf(QString::fromUtf8(query))};
    };
    // Going from "colt p" to "colt py" narrows, because a text with "py" also has "p"; the reverse
    // does not, as "p" alone may be followed by anything. A changed trust filter answers false
    // even from none to any trust, although that could only drop rows: the filters have to be the
    // same.
    const struct {
        const char* name;
        ListFilter next;
        ListFilter previous;
        bool narrows;
    } cases[] = {
        {"a character typed", filter("colt py"), filter("colt p"), true},
        {"a word added", filter("colt python"), filter("colt"), true},
        {"from nothing", filter("c"), filter(""), true},
        {"a character deleted", filter("colt p"), filter("colt py"), false},
        {"a word replaced", filter("glock"), filter("colt"), false},
        {"another location", filter("colt", QStringLiteral("Safe B")), filter("colt", QStringLiteral("Safe A")), false},
        {"the same location in another case", filter("colt", QStringLiteral("safe a")), filter("colt", QStringLiteral("Safe A")), true},
        {"another trust filter", filter("colt", {}, ui::kAnyTrustFilter), filter("colt"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::narrows(c.next, c.previous), c.narrows) << c.name;
    // The words are equal here and only the names differ. A row owned by t1 may now match "trust"
    // through the new name although the earlier filter dropped it, so the earlier rows are not
    // enough.
    ListFilter renamed = filter("trust");
    renamed.trustNames.insert(QStringLiteral("t1"), QStringLiteral("family trust"));
    EXPECT_FALSE(ui::narrows(renamed, filter("trust"))) << "the trusts' names changed";
}

TEST(ItemListRows, locationsAreTrimmedOnePerCaseAndSorted)
{
    // Blank locations are left out. " Safe A " and "safe a" are one location once trimmed and
    // compared without case, and the spelling of the earlier row is the one shown, so the result
    // depends on the order of the rows.
    const struct {
        const char* name;
        std::vector<Record> rows;
        QStringList expected;
    } cases[] = {
        {"none", {Record{{"id", "1"}}, Record{{"id", "2"}, {"storageLocation", "   "}}}, {}},
        {"first form met wins",
         {Record{{"storageLocation", " Safe A "}}, Record{{"storageLocation", "safe a"}}, Record{{"storageLocation", "Closet"}}},
         {"Closet", "Safe A"}},
        {"sorted by lower case", {Record{{"storageLocation", "b"}}, Record{{"storageLocation", "A"}}}, {"A", "b"}},
    };
    for (const auto& c : cases) {
        const std::vector<ListRow> rows = rowsOf(models::firearmKind(), c.rows);
        EXPECT_EQ(ui::storageLocations(refsTo(rows)), c.expected) << c.name;
    }
}

TEST(ItemListRows, tabsCountTheSectionsRowsPerGroupAndSuppressorsHaveNone)
{
    const data::RecordList gunRecords{Record{{"id", "1"}, {"firearmType", "Short-barreled rifle (SBR)"}},
                                      Record{{"id", "2"}, {"firearmType", "Pistol"}}, Record{{"id", "3"}, {"firearmType", "Pistol"}}};
    const std::vector<ListRow> guns = rowsOf(models::firearmKind(), gunRecords);
    const ui::ListTabs tabs = ui::listTabs(models::firearmKind(), refsTo(guns));
    // Three labels: the one for all rows and one for each of the two groups that occur among the
    // guns. Groups without rows get no tab.
    ASSERT_EQ(tabs.labels.size(), 3);
    QStringList texts;
    // The total is handed in for the "All" tab. Only that tab's position is checked; the groups
    // may follow in either order. The long type name appears as its short form, SBR.
    for (int i = 0; i < tabs.labels.size(); ++i)
        texts << tabs.tabText(i, int(guns.size()));
    EXPECT_EQ(texts.first(), QStringLiteral("All (3)"));
    EXPECT_TRUE(texts.contains(QStringLiteral("SBR (1)"))) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pistol (2)"))) << texts.join(',').toStdString();

    // A row is present, so the missing tabs come from the kind and not from an empty list. For
    // firearms, the last check shows that an empty list has no tabs either, not even "All (0)".
    const data::RecordList canRecords{Record{{"id", "1"}, {"make", "SilencerCo"}}};
    const std::vector<ListRow> cans = rowsOf(models::suppressorKind(), canRecords);
    EXPECT_TRUE(ui::listTabs(models::suppressorKind(), refsTo(cans)).labels.isEmpty());
    EXPECT_TRUE(ui::listTabs(models::firearmKind(), {}).labels.isEmpty());
}

} // namespace
