/*
 * Checks how records declared from field lists read from and write to JSON, using two small
 * fixture records, one of which holds the other both singly and in a list. Parsed text passes
 * through fromJson into optional members, and toJson turns them back into an object. Failed reads
 * surface as RecordTypeError and failed writes as RecordValueError, and both name the record and
 * the key. Qt Test feeds the rows of a slot ending in _data to the slot of the same name without
 * that suffix. The last slots call readField, writeField and wholeNumber directly, without a
 * record around the value.
 */
#include "records/json_record.h"

#include <QTest>

#include <limits>

using vorda::records::Json;
using vorda::records::RecordTypeError;

namespace fixtures {

// Must stand before Amostra, which holds it by value and in a vector and so needs the complete
// type.
struct Linha {
#define LINHA_FIELDS(X) X(numero, qint64, "numero")
    LINHA_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Linha)
};
// The field list is expanded a second time here, so a field added to it reaches both the members
// and the JSON code. The macro is visible outside the struct because the preprocessor knows no
// scopes.
VORDA_DEFINE_RECORD_JSON(Linha, LINHA_FIELDS)

struct Amostra {
// Each row gives the member, its type and its JSON key, and the key may differ from the member, as
// entregaUf and "entregaUF" do. Row order is the order of the written keys, so a new row also
// changes the expected text and the key count in writesEveryKeyInOrder.
#define AMOSTRA_FIELDS(X)                                                                          \
    X(id, qint64, "id")                                                                            \
    X(valor, double, "valor")                                                                      \
    X(nome, QString, "nome")                                                                       \
    X(ativo, bool, "ativo")                                                                        \
    X(extra, Json, "extra")                                                                        \
    X(entregaUf, QString, "entregaUF")                                                             \
    X(linhas, std::vector<Linha>, "linhas")                                                        \
    X(principal, Linha, "principal")                                                               \
    X(codigos, std::vector<QString>, "codigos")
    AMOSTRA_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Amostra)
};
VORDA_DEFINE_RECORD_JSON(Amostra, AMOSTRA_FIELDS)

} // namespace fixtures
using namespace fixtures;

class TestJsonRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryKind()
    {
        // The input mixes in things a read must cope with: a decimal for an integer, an integer
        // for a decimal, an unknown key "outro", and "entregaUf", which differs from the real key
        // only in case.
        const auto a = Amostra::fromJson(Json::parse(R"({
            "id": 7.9, "valor": 3, "nome": "Pão de queijo", "ativo": false,
            "extra": {"b": 1, "a": [2]}, "entregaUf": "XX", "entregaUF": "MG",
            "linhas": [{"numero": -2.7}, {}], "principal": {"numero": 1}, "outro": true, "codigos": ["A", "B"]})"));
        QCOMPARE(*a.codigos, (std::vector<QString>{"A", "B"}));
        QCOMPARE(*a.id, 7);
        QCOMPARE(*a.valor, 3.0);
        QCOMPARE(*a.nome, QStringLiteral("Pão de queijo"));
        QCOMPARE(*a.ativo, false);
        // The object keeps "b" before "a", so a Json field preserves the order it was read in.
        QCOMPARE(a.extra->dump(), std::string(R"({"b":1,"a":[2]})"));
        // Keys match exactly: "XX" under "entregaUf" is ignored, although that is the member's own
        // name.
        QCOMPARE(*a.entregaUf, QStringLiteral("MG"));
        QCOMPARE(a.linhas->size(), size_t(2));
        // Fractions are cut toward zero, so -2.7 gives -2 and not -3, just as 7.9 gives 7 above.
        QCOMPARE(*(*a.linhas)[0].numero, -2);
        // An empty object still counts as a list element; only its fields are absent.
        QVERIFY(!(*a.linhas)[1].numero);
        QCOMPARE(*a.principal->numero, 1);
    }

    // Absent fields are written as null rather than left out, so the output has the same keys
    // whatever is set.
    void writesEveryKeyInOrder()
    {
        Amostra a;
        a.nome = "X";
        a.linhas = std::vector<Linha>{Linha{.numero = 3}};
        const Json json = a.toJson();
        QCOMPARE(json.dump(),
                 std::string(R"({"id":null,"valor":null,"nome":"X","ativo":null,"extra":null,)"
                             R"("entregaUF":null,"linhas":[{"numero":3}],"principal":null,"codigos":null})"));
        QCOMPARE(Amostra::jsonKeys().size(), size_t(9));
    }

    void integersKeepTheWhole64BitRange()
    {
        // 2^63-1 has no exact double and would round to 2^63, so this value survives only if the
        // integer is never passed through a double.
        const auto high = Amostra::fromJson(Json::parse(R"({"id": 9223372036854775807})"));
        QCOMPARE(*high.id, std::numeric_limits<qint64>::max());
        const auto low = Amostra::fromJson(Json::parse(R"({"id": -9223372036854775808})"));
        QCOMPARE(*low.id, std::numeric_limits<qint64>::min());
    }

    void nullAndAbsentGiveAbsent()
    {
        const auto a = Amostra::fromJson(Json::parse(R"({"id": null, "extra": null})"));
        QVERIFY(!a.id);
        // A null in a Json field reads as absent too, not as a present value that holds null.
        QVERIFY(!a.extra);
    }

    void wrongTypesFailNamingTheKey_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("text in integer") << R"({"id": "1"})" << "id";
        QTest::newRow("flag in decimal") << R"({"valor": true})" << "valor";
        QTest::newRow("number in text") << R"({"nome": 1})" << "nome";
        QTest::newRow("number in flag") << R"({"ativo": 1})" << "ativo";
        QTest::newRow("object in list") << R"({"linhas": {}})" << "linhas";
        // Inside a list or a nested record the path leads to the value.
        QTest::newRow("in a list of records") << R"({"linhas": [{"numero": 1}, {}, {"numero": "x"}]})"
                                              << "linhas[2].numero";
        // The path stops at the index, since the element itself has the wrong type. Indexes count
        // from zero, so 4 is linhas[1].
        QTest::newRow("list element not an object") << R"({"linhas": [{}, 4]})" << "linhas[1]";
        QTest::newRow("in a nested record") << R"({"principal": {"numero": true}})" << "principal.numero";
        // Null is refused inside a list, although it reads as absent in a field: the elements are
        // plain QString and have no absent state.
        QTest::newRow("null in text list") << R"({"codigos": ["a", null]})" << "codigos[1]";
        QTest::newRow("number in text list") << R"({"codigos": ["a", "b", 3]})" << "codigos[2]";
    }
    void wrongTypesFailNamingTheKey()
    {
        QFETCH(QString, json);
        QFETCH(QString, key);
        try {
            Amostra::fromJson(Json::parse(json.toStdString()));
            QFAIL("no failure");
        } catch (const RecordTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), key);
            // The record stays the outermost one even when the bad value sits in a Linha; the key
            // alone carries the path inward.
            QCOMPARE(QString::fromStdString(e.record()), QStringLiteral("Amostra"));
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Amostra.") + key), e.what());
        }
    }

    // Whole numbers past the 64-bit range, on either side, fail saying so; they are never
    // clamped to the nearest end.
    void integersOutOfRangeFail_data()
    {
        // The rows cover different number forms: 2^63 and 2^64-1 still fit an unsigned 64-bit
        // integer, while 2^64 fits no 64-bit type.
        QTest::addColumn<QString>("json");
        QTest::newRow("2^63") << R"({"id": 9223372036854775808})";
        QTest::newRow("2^64-1") << R"({"id": 18446744073709551615})";
        QTest::newRow("2^64") << R"({"id": 18446744073709551616})";
        QTest::newRow("2^63 as decimal") << R"({"id": 9.223372036854775808e18})";
        QTest::newRow("huge decimal") << R"({"id": 1e300})";
        // The double nearest to -2^63-1 is -2^63 itself, which is within range, so a range check
        // that admits that double would read this text as the minimum.
        QTest::newRow("-2^63-1") << R"({"id": -9223372036854775809})";
        QTest::newRow("-2^64") << R"({"id": -18446744073709551616})";
        QTest::newRow("huge negative decimal") << R"({"id": -1e300})";
        QTest::newRow("in a list") << R"({"linhas": [{"numero": -9223372036854775809}]})";
    }
    void integersOutOfRangeFail()
    {
        QFETCH(QString, json);
        try {
            const auto a = Amostra::fromJson(Json::parse(json.toStdString()));
            // The row "in a list" sets no id, so the message takes the number from the first list
            // element instead.
            QFAIL(qPrintable(QStringLiteral("read as %1").arg(a.id ? *a.id : *(*a.linhas)[0].numero)));
        } catch (const RecordTypeError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("64-bit range")), e.what());
        }
    }

    // A decimal with no JSON form fails the write naming the field: written as null it would
    // reach the server as "absent".
    void nonFiniteDecimalsAreNotWritten_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("named");
        // The names include the sign, since "infinity" alone would match the message for either
        // end.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("+infinity") << std::numeric_limits<double>::infinity() << "+infinity";
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << "-infinity";
    }
    void nonFiniteDecimalsAreNotWritten()
    {
        QFETCH(double, value);
        QFETCH(QString, named);
        Amostra a;
        a.valor = value;
        try {
            a.toJson();
            QFAIL("written");
        } catch (const vorda::records::RecordValueError &e) {
            QCOMPARE(QString::fromStdString(e.key()), QStringLiteral("valor"));
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Amostra.valor")), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(named), e.what());
        }
    }

    // Single values outside a record follow the records' rules and name the key.
    void singleValues()
    {
        // The record name and key do not affect the result; they only serve to identify the value
        // in an error.
        QCOMPARE(vorda::records::readField<qint64>(Json(7.9), "Keys", "total"), std::optional<qint64>(7));
        QVERIFY(!vorda::records::readField<qint64>(Json(), "Keys", "total"));
        QVERIFY(vorda::records::writeField(std::optional<QString>(QStringLiteral("Pão"))) == Json("Pão"));
        QVERIFY(vorda::records::writeField(std::optional<qint64>()).is_null());
        try {
            vorda::records::readField<qint64>(Json("7"), "Keys", "total");
            QFAIL("read");
        } catch (const RecordTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), QStringLiteral("total"));
            QCOMPARE(QString::fromStdString(e.record()), QStringLiteral("Keys"));
        }
    }

    // wholeNumber follows other rules than a record's integer field: it accepts digits in text and
    // gives an empty optional for 10.5, where a field would refuse the text and cut the fraction.
    // Unusable input gives an empty result, not an exception.
    void wholeNumbers_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("integer") << Json(12) << std::optional<qint64>(12);
        QTest::newRow("negative") << Json(-5) << std::optional<qint64>(-5);
        QTest::newRow("whole decimal") << Json(10.0) << std::optional<qint64>(10);
        QTest::newRow("fraction") << Json(10.5) << none;
        QTest::newRow("text") << Json("42") << std::optional<qint64>(42);
        QTest::newRow("text with blanks") << Json(" 42 ") << std::optional<qint64>(42);
        QTest::newRow("text with a fraction") << Json("4.2") << none;
        QTest::newRow("letters") << Json("abc") << none;
        QTest::newRow("absent") << Json() << none;
        QTest::newRow("boolean") << Json(true) << none;
        // The value is 2^63, one past the largest qint64, and the cast keeps it in unsigned form.
        QTest::newRow("unsigned past the range") << Json(std::uint64_t(9223372036854775808ULL)) << none;
        QTest::newRow("largest") << Json::parse("9223372036854775807")
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        // 1.0e19 has no fraction, but it exceeds the qint64 maximum of about 9.22e18.
        QTest::newRow("decimal past the range") << Json(1.0e19) << none;
        QTest::newRow("not finite") << Json(std::numeric_limits<double>::infinity()) << none;
    }
    void wholeNumbers()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(vorda::records::wholeNumber(value), expected);
    }
};

// Runs without a GUI, so no display is needed. The .moc include after it is required because a
// Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestJsonRecord)
#include "tst_json_record.moc"
