/*
 * Holds a fixed table of jurisdictions, each with a page about its firearm law, and gives access
 * to it as a whole or by code. Both ways in read the same table, which is built on first use and
 * not changed afterwards. The whole list is handed out as a view into the table, while a lookup by
 * code gives a copy of one row. A row's link is put together from its fields when asked for, so
 * the title is stored nowhere.
 */
#include "app/data/jurisdictions.h"

#include <array>

namespace data {

namespace {

// Each link is the stable page of a public body of that jurisdiction that publishes its firearm
// law and licensing information (state police, attorney general, public safety department, or the
// keeper of the statutes). American Samoa's is an unofficial copy of its weapons law.
const std::array<Jurisdiction, 56>& table()
{
    // The two flags at the end of a row are official, then territory; swapped, they would still
    // compile. American Samoa has false, true: a territory whose page is not its government's own.
    // Guam has true, true, and a state true, false. Rows are sorted by name, not code, so MP
    // (Northern Mariana Islands) stands between ND and OH, and VI (U.S. Virgin Islands) between TX
    // and UT. The size 56 also stands in the function's return type, and both must change with the
    // number of rows: one row too many does not compile, but one too few leaves a row with empty
    // texts at the end.
    static const std::array<Jurisdiction, 56> all{{
        {"AL", "Alabama", "https://www.alea.gov/", "Alabama Law Enforcement Agency", true, false},
        {"AK", "Alaska", "https://dps.alaska.gov/", "Alaska Department of Public Safety", true, false},
        {"AS", "American Samoa", "https://asbar.org/", "American Samoa Bar Association (A.S. Code Title 46, Ch. 42)",
         false, true},
        {"AZ", "Arizona", "https://www.azdps.gov/", "Arizona Department of Public Safety", true, false},
        {"AR", "Arkansas", "https://www.dps.arkansas.gov/", "Arkansas State Police", true, false},
        {"CA", "California", "https://oag.ca.gov/firearms", "California DOJ, Bureau of Firearms", true, false},
        {"CO", "Colorado", "https://cbi.colorado.gov/", "Colorado Bureau of Investigation", true, false},
        {"CT", "Connecticut", "https://portal.ct.gov/despp", "Connecticut State Police, Special Licensing and Firearms",
         true, false},
        {"DE", "Delaware", "https://dsp.delaware.gov/", "Delaware State Police", true, false},
        {"DC", "District of Columbia", "https://mpdc.dc.gov/page/firearms-registration",
         "DC Metropolitan Police Department", true, false},
        {"FL", "Florida", "https://www.fdacs.gov/Divisions-Offices/Licensing",
         "Florida Department of Agriculture and Consumer Services, Division of Licensing", true, false},
        {"GA", "Georgia", "https://gbi.georgia.gov/", "Georgia Bureau of Investigation", true, false},
        {"GU", "Guam", "https://gpd.guam.gov/", "Guam Police Department", true, true},
        {"HI", "Hawaii", "https://ag.hawaii.gov/", "Hawaii Department of the Attorney General", true, false},
        {"ID", "Idaho", "https://isp.idaho.gov/", "Idaho State Police", true, false},
        {"IL", "Illinois", "https://isp.illinois.gov/", "Illinois State Police", true, false},
        {"IN", "Indiana", "https://www.in.gov/isp/", "Indiana State Police", true, false},
        {"IA", "Iowa", "https://dps.iowa.gov/", "Iowa Department of Public Safety", true, false},
        {"KS", "Kansas", "https://www.ag.ks.gov/", "Kansas Attorney General", true, false},
        {"KY", "Kentucky", "https://kentuckystatepolice.ky.gov/", "Kentucky State Police", true, false},
        {"LA", "Louisiana", "https://www.lsp.org/", "Louisiana State Police", true, false},
        {"ME", "Maine", "https://www.maine.gov/dps/msp/", "Maine State Police", true, false},
        {"MD", "Maryland", "https://mdsp.maryland.gov/", "Maryland State Police, Licensing Division", true, false},
        {"MA", "Massachusetts", "https://www.mass.gov/orgs/department-of-criminal-justice-information-services",
         "Massachusetts Department of Criminal Justice Information Services", true, false},
        {"MI", "Michigan", "https://www.michigan.gov/msp", "Michigan State Police", true, false},
        {"MN", "Minnesota", "https://dps.mn.gov/divisions/bca/", "Minnesota Bureau of Criminal Apprehension", true,
         false},
        {"MS", "Mississippi", "https://www.dps.ms.gov/", "Mississippi Department of Public Safety", true, false},
        {"MO", "Missouri", "https://www.mshp.dps.missouri.gov/", "Missouri State Highway Patrol", true, false},
        {"MT", "Montana", "https://dojmt.gov/", "Montana Department of Justice", true, false},
        {"NE", "Nebraska", "https://statepatrol.nebraska.gov/", "Nebraska State Patrol", true, false},
        {"NV", "Nevada", "https://dps.nv.gov/", "Nevada Department of Public Safety", true, false},
        {"NH", "New Hampshire", "https://www.nhsp.dos.nh.gov/", "New Hampshire State Police", true, false},
        {"NJ", "New Jersey", "https://www.njsp.gov/", "New Jersey State Police", true, false},
        {"NM", "New Mexico", "https://www.dps.nm.gov/", "New Mexico Department of Public Safety", true, false},
        {"NY", "New York", "https://troopers.ny.gov/", "New York State Police", true, false},
        {"NC", "North Carolina", "https://ncdoj.gov/", "North Carolina Department of Justice", true, false},
        {"ND", "North Dakota", "https://attorneygeneral.nd.gov/",
         "North Dakota Attorney General, Bureau of Criminal Investigation", true, false},
        {"MP", "Northern Mariana Islands", "https://cnmilaw.org/", "CNMI Law Revision Commission (Commonwealth Code)",
         true, true},
        {"OH", "Ohio", "https://www.ohioattorneygeneral.gov/", "Ohio Attorney General", true, false},
        {"OK", "Oklahoma", "https://osbi.ok.gov/", "Oklahoma State Bureau of Investigation", true, false},
        {"OR", "Oregon", "https://www.oregon.gov/osp/", "Oregon State Police", true, false},
        {"PA", "Pennsylvania", "https://www.psp.pa.gov/", "Pennsylvania State Police", true, false},
        {"PR", "Puerto Rico", "https://policia.pr.gov/", "Puerto Rico Police Bureau", true, true},
        {"RI", "Rhode Island", "https://riag.ri.gov/", "Rhode Island Office of the Attorney General", true, false},
        {"SC", "South Carolina", "https://www.sled.sc.gov/", "South Carolina Law Enforcement Division", true, false},
        {"SD", "South Dakota", "https://sdsos.gov/", "South Dakota Secretary of State", true, false},
        {"TN", "Tennessee", "https://www.tn.gov/safety.html", "Tennessee Department of Safety and Homeland Security",
         true, false},
        {"TX", "Texas", "https://www.dps.texas.gov/", "Texas Department of Public Safety", true, false},
        {"VI", "U.S. Virgin Islands", "https://www.vipd.vi.gov/", "Virgin Islands Police Department", true, true},
        {"UT", "Utah", "https://bci.utah.gov/", "Utah Bureau of Criminal Identification", true, false},
        {"VT", "Vermont", "https://ago.vermont.gov/", "Vermont Office of the Attorney General", true, false},
        {"VA", "Virginia", "https://vsp.virginia.gov/", "Virginia State Police", true, false},
        {"WA", "Washington", "https://www.atg.wa.gov/", "Washington State Office of the Attorney General", true, false},
        {"WV", "West Virginia", "https://www.wvsp.gov/", "West Virginia State Police", true, false},
        {"WI", "Wisconsin", "https://www.doj.state.wi.us/", "Wisconsin Department of Justice", true, false},
        {"WY", "Wyoming", "https://wyomingdci.wyo.gov/", "Wyoming Division of Criminal Investigation", true, false},
    }};
    // The array is a local static, so the reference stays good after the return, and a first call
    // from two threads at once still builds it only once.
    return all;
}

} // namespace

// For Guam the title becomes "Guam firearm laws & licensing". The official and territory flags are
// not carried over, so a caller that wants to mark an unofficial page has to look at the
// jurisdiction itself.
LawLink Jurisdiction::link() const
{
    return LawLink{name + QStringLiteral(" firearm laws & licensing"), url, source};
}

std::span<const Jurisdiction> jurisdictions()
{
    // The span copies no rows and points into the static table, so callers may keep it while the
    // program runs. They see the rows in table order and cannot change them.
    return table();
}

std::optional<Jurisdiction> jurisdictionByCode(const QString& code)
{
    // No row has an empty code as long as the table is full. Should the array ever be longer than
    // its list of rows, this keeps an empty code from matching a blank row.
    if (code.isEmpty())
        return std::nullopt;
    // The comparison is exact: "TX" finds Texas, while "tx" or "Texas" finds nothing. The first
    // match wins, so a second row with the same code could not be reached from here.
    for (const Jurisdiction& jurisdiction : table())
        if (jurisdiction.code == code)
            return jurisdiction;
    // An unknown code is an ordinary outcome, not an error; callers have to test the result before
    // using it.
    return std::nullopt;
}

} // namespace data
