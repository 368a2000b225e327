#include "app/data/products/product_pricing.h"

#include <QTest>

using namespace vorda;
using records::Json;

class TestProductPricing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void companyDefaultPriceKind_data()
    {
        QTest::addColumn<QByteArray>("kind"); // the JSON of "tipoPrecoPadrao"; "" absent
        QTest::addColumn<bool>("wholesale");
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("number 1.0") << QByteArray("1.0") << true;
        QTest::newRow("atacado") << QByteArray(R"("atacado")") << true;
        QTest::newRow("ATACADO") << QByteArray(R"("ATACADO")") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("varejo") << QByteArray(R"("varejo")") << false;
        QTest::newRow("number 2") << QByteArray("2") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void companyDefaultPriceKind()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, wholesale);
        Json json{{"id", 10 + QTest::currentDataTag()[0]}, {"nomeFantasia", QTest::currentDataTag()}};
        if (!kind.isEmpty())
            json["tipoPrecoPadrao"] = Json::parse(kind.toStdString());
        const Empresa company = ProductPricing::companyFromJson(json);
        QCOMPARE(company.nomeFantasia, std::optional<QString>(QString::fromLatin1(QTest::currentDataTag())));
        // A copy of the record finds the same note.
        const Empresa copy = company;
        QCOMPARE(ProductPricing::companyWholesaleByDefault(copy), wholesale);
        ProductPricing::configure(Json::object(), copy);
        QCOMPARE(ProductPricing::wholesaleByDefault(), wholesale);
        QVERIFY(!ProductPricing::wholesaleDisabled());
    }

    void configure_data()
    {
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<bool>("withCompany");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("byDefault");
        QTest::newRow("empty, no company") << QByteArray("{}") << false << false << false;
        QTest::newRow("disabled") << QByteArray(R"({"desabilitarPrecoAtacado":true})") << true << true << true;
        QTest::newRow("not disabled") << QByteArray(R"({"desabilitarPrecoAtacado":false})") << true << false << true;
        QTest::newRow("text true is not true") << QByteArray(R"({"desabilitarPrecoAtacado":"true"})") << false << false << false;
        QTest::newRow("company never read") << QByteArray("{}") << true << false << false;
    }
    void configure()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(bool, withCompany);
        QFETCH(bool, disabled);
        QFETCH(bool, byDefault);
        const Empresa wholesaler = ProductPricing::companyFromJson(Json{{"id", 77}, {"tipoPrecoPadrao", 1}});
        std::optional<Empresa> company;
        if (withCompany)
            company = QTest::currentDataTag() == QByteArray("company never read") ? Empresa{.id = 78} : wholesaler;
        ProductPricing::configure(Json::parse(configuration.toStdString()), company);
        QCOMPARE(ProductPricing::wholesaleDisabled(), disabled);
        QCOMPARE(ProductPricing::wholesaleByDefault(), byDefault);
    }

    void readerTypeErrorsPassThrough()
    {
        QVERIFY_THROWS_EXCEPTION(records::RecordTypeError,
                                 ProductPricing::companyFromJson(Json{{"id", "sete"}, {"tipoPrecoPadrao", 1}}));
    }
};

QTEST_GUILESS_MAIN(TestProductPricing)
#include "tst_product_pricing.moc"
