#include "app/services/suggestions_offered.h"

#include "app/services/suggestions.h"

#include <gtest/gtest.h>

using data::Record;
using data::RecordList;

namespace {

// Values as a collection holds them: calibres with dots, dashes and spaces, models that differ
// only in letter case or surrounding blanks, letters outside ASCII, a value that is only blanks.
QStringList collectionValues()
{
    QStringList values = services::builtInSuggestions(QStringLiteral("caliber"));
    values << "  Python  " << "python" << "PYTHON 357" << "Mk II" << "MK-2" << "mk.2" << "M&P 9 Shield" << "M&P9"
           << "Ölstrøm Carbine" << "ölstrøm" << "日本 Type 99" << "1911" << "19-11" << "   " << "" << "10/22 Takedown";
    const QStringList heads{"Ar", "Be", "Ko", "Ze"};
    const QStringList ends{"", " Carbine", " Compact", "-SBR", ".Target"};
    for (int i = 0; i < 400; ++i)
        values << QStringLiteral("%1-%2%3").arg(heads[i % heads.size()]).arg(i / 4 + 1).arg(ends[i % ends.size()]);
    return values;
}

// What a person types: every beginning of a few values, pieces from their middles, the same in
// other letter cases and with blanks, dots and dashes moved around, and texts that match nothing.
QStringList typedTexts(const QStringList& values)
{
    QStringList typed{"", " ", ".", "-", "xyz", "q", "2", "22", "0", "nato", " NA TO ", "5-56", "m&p", "ö", "Ö", "日本",
                      "type 9", "-sbr", "target", "ko-1", "KO1", "ar-100compact", "python", "python357", "9mm"};
    for (const QString& value : {values[3], values[40], values[44], values[52], values[60], values[100]}) {
        for (qsizetype length = 1; length <= value.size(); ++length) {
            typed << value.left(length) << value.left(length).toUpper();
            typed << value.mid(length / 2, 3);
        }
    }
    return typed;
}

// Filtering the kept forms gives what filterSuggestions gives over the same values, for every
// text a person might type.
TEST(SuggestionsOffered, filteringMatchesTheReferenceForEveryTypedText)
{
    const QStringList values = collectionValues();
    const services::Suggestions offered(values);
    EXPECT_EQ(offered.size(), values.size());
    for (const QString& typed : typedTexts(values))
        ASSERT_EQ(offered.filtered(typed), services::filterSuggestions(values, typed)) << typed.toStdString();
    EXPECT_TRUE(services::Suggestions().filtered(QStringLiteral("a")).isEmpty());
    EXPECT_EQ(services::Suggestions().size(), 0);
}

// Records of a kind as the program reads them: most with a make and a model, models shared by
// makes in other letter cases, makes written with blanks around them, records without a make or
// a model, a model that is blank or is not a text.
RecordList collectionRows(const QString& makeKey)
{
    const QStringList makes{"Colt", " colt ", "Ruger", "RUGER", "Smith & Wesson", "Glock", "", "Ölstrøm"};
    RecordList rows;
    const QStringList values = collectionValues();
    for (int i = 0; i < 900; ++i) {
        Record row;
        if (i % 13 != 0)
            row.set(makeKey, makes[i % makes.size()]);
        if (i % 17 == 0)
            row.set(QStringLiteral("model"), qint64(i));
        else if (i % 19 != 0)
            row.set(QStringLiteral("model"), values[(i * 7) % values.size()]);
        row.set(QStringLiteral("serialNumber"), QStringLiteral("SN%1").arg(i));
        rows.push_back(row);
    }
    return rows;
}

// The models offered for a make are those modelSuggestions lists for it, filtered as
// filterSuggestions filters them: for every make of the records, in other letter cases and with
// blanks, for a make no record has and for none, with the make under its own key or the brand.
TEST(SuggestionsOffered, modelsForAMakeMatchTheReferenceForEveryMakeAndText)
{
    for (const QString& makeKey : {QStringLiteral("make"), QStringLiteral("brand")}) {
        const RecordList rows = collectionRows(makeKey);
        const services::ModelSuggestions models(services::modelsOfMakes(rows, makeKey));
        const QStringList makes{"Colt", "colt", "  COLT ", "Ruger", "Smith & Wesson", "Glock", "Ölstrøm", "ölstrøm",
                                "Nobody", "", "   "};
        const QStringList typed{"", "p", "python", "ko-1", "MK2", "9", ".22", "carbine", "xyz"};
        for (const QString& make : makes) {
            const QStringList listed = services::modelSuggestions(rows, make, makeKey);
            const services::Suggestions offered = models.forMake(make);
            for (const QString& text : typed) {
                ASSERT_EQ(offered.filtered(text), services::filterSuggestions(listed, text))
                    << makeKey.toStdString() << " " << make.toStdString() << " / " << text.toStdString();
            }
        }
    }
    EXPECT_TRUE(services::ModelSuggestions().forMake(QStringLiteral("Colt")).filtered({}).isEmpty());
}

// What a field offers is known to be unchanged without comparing a value: the same lists give the
// same suggestions, a make with no models of its own gives the plain list.
TEST(SuggestionsOffered, theSameListsAreTheSameSuggestions)
{
    const RecordList rows = collectionRows(QStringLiteral("make"));
    const services::ModelSuggestions models(services::modelsOfMakes(rows));
    EXPECT_TRUE(models.forMake(QStringLiteral("Colt")).sameAs(models.forMake(QStringLiteral(" COLT"))));
    EXPECT_FALSE(models.forMake(QStringLiteral("Colt")).sameAs(models.forMake(QStringLiteral("Ruger"))));
    EXPECT_TRUE(models.forMake(QStringLiteral("Nobody")).sameAs(models.forMake(QString())));
    const services::Suggestions plain(QStringList{"a", "b"});
    EXPECT_TRUE(plain.sameAs(services::Suggestions(plain)));
    EXPECT_FALSE(plain.sameAs(services::Suggestions(QStringList{"a", "b"})));
}

} // namespace
