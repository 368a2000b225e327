#include "records/json_record.h"

#include <QTest>

#include <limits>

using vorda::records::Json;
using vorda::records::RecordTypeError;

namespace fixtures {

struct Linha {
#define LINHA_FIELDS(X) X(numero, qint64, "numero")
    LINHA_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Linha)
};
VORDA_DEFINE_RECORD_JSON(Linha, LINHA_FIELDS)

struct Amostra {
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
        const auto a = Amostra::fromJson(Json::parse(R"({
            "id": 7.9, "valor": 3, "nome": "Pão de queijo", "ativo": false,
            "extra": {"b": 1, "a": [2]}, "entregaUf": "XX", "entregaUF": "MG",
            "linhas": [{"numero": -2.7}, {}], "principal": {"numero": 1}, "outro": true, "codigos": ["A", "B"]})"));
        QCOMPARE(*a.codigos, (std::vector<QString>{"A", "B"}));
        QCOMPARE(*a.id, 7);
        QCOMPARE(*a.valor, 3.0);
        QCOMPARE(*a.nome, QStringLiteral("Pão de queijo"));
        QCOMPARE(*a.ativo, false);
        QCOMPARE(a.extra->dump(), std::string(R"({"b":1,"a":[2]})"));
        QCOMPARE(*a.entregaUf, QStringLiteral("MG"));
        QCOMPARE(a.linhas->size(), size_t(2));
        QCOMPARE(*(*a.linhas)[0].numero, -2);
        QVERIFY(!(*a.linhas)[1].numero);
        QCOMPARE(*a.principal->numero, 1);
    }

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
        const auto high = Amostra::fromJson(Json::parse(R"({"id": 9223372036854775807})"));
        QCOMPARE(*high.id, std::numeric_limits<qint64>::max());
        const auto low = Amostra::fromJson(Json::parse(R"({"id": -9223372036854775808})"));
        QCOMPARE(*low.id, std::numeric_limits<qint64>::min());
    }

    void nullAndAbsentGiveAbsent()
    {
        const auto a = Amostra::fromJson(Json::parse(R"({"id": null, "extra": null})"));
        QVERIFY(!a.id);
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
        QTest::newRow("nested wrong") << R"({"linhas": [{"numero": "x"}]})" << "numero";
        QTest::newRow("null in text list") << R"({"codigos": ["a", null]})" << "codigos";
        QTest::newRow("huge decimal in integer") << R"({"id": 1e300})" << "id";
        QTest::newRow("2^63 in integer") << R"({"id": 9223372036854775808})" << "id";
        QTest::newRow("2^64-1 in integer") << R"({"id": 18446744073709551615})" << "id";
        QTest::newRow("2^63 as decimal in integer") << R"({"id": 9.223372036854775808e18})" << "id";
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
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonRecord)
#include "tst_json_record.moc"
