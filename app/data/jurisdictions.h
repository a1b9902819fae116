#pragma once

#include <QString>

#include <optional>
#include <span>

namespace data {

// A link to a page about firearm law: its title, web address and publisher.
struct LawLink {
    QString title;
    QString url;
    QString source;

    bool operator==(const LawLink&) const = default;
};

// One of the 56 jurisdictions of the United States (the states, the District of Columbia and five
// territories) with the page of a public body of it about its firearm laws and licensing.
struct Jurisdiction {
    QString code;   // the two-letter postal code
    QString name;
    QString url;
    QString source; // the body that publishes the page
    bool official;  // the page is the jurisdiction's own government page
    bool territory;

    // The name followed by " firearm laws & licensing", with the url and source.
    LawLink link() const;

    bool operator==(const Jurisdiction&) const = default;
};

// Every jurisdiction in alphabetical order of its name, which is the chooser's order.
std::span<const Jurisdiction> jurisdictions();

// The jurisdiction whose code equals the text exactly, case included; none for no match.
std::optional<Jurisdiction> jurisdictionByCode(const QString& code);

} // namespace data
