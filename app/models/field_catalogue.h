#pragma once

#include "app/models/field_definition.h"

#include <QStringList>

#include <vector>

// The field catalogues of the five item kinds: every field a record can hold, in the order of
// the form within each section, of CSV columns and of every walk over the fields. The entries
// are constants made once on first use; a field shared by several kinds is the same object in
// each of their catalogues.
namespace models {

using FieldList = std::vector<const FieldSpec*>;

const FieldList& firearmFields();    // 80 fields
const FieldList& suppressorFields(); // 78 fields
const FieldList& bowFields();        // 57 fields
const FieldList& ammoFields();       // 48 fields
const FieldList& accessoryFields();  // 54 fields

// The CSV-only field "trustName" ("Trust", text, section nfa, not in the form). It belongs to no
// catalogue; the kinds with a trust link append it to their CSV fields.
const FieldSpec& trustNameField();

// The 36 calibre options of the ammunition lot's caliber field, in menu order.
const QStringList& caliberOptions();

// The first field of the list with that key; nullptr when there is none.
const FieldSpec* findField(const FieldList& fields, const QString& key);

} // namespace models
